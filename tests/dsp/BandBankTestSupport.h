#pragma once

#include "dsp/bank/BandBank.h"
#include "dsp/core/FrameLanes.h"

#include <cmath>
#include <vector>

// Shared set-up and measurement for the band bank's tests.

// A prepared and reset bank at rate whose output is the equaliser alone: the EQ auto-gain and
// the fixed-latency delay are off.
template <typename Frame>
void prepareBareBank (BandBank<Frame>& bank, double rate, QualityMode qualityMode = QualityMode::preciseMinus,
                      double cutRateRatio = 1.0)
{
    bank.prepare (rate, qualityMode, cutRateRatio);
    bank.setAutoGainOn (false);
    bank.getDynamics().setFixedLatency (false);
    bank.reset();
}

// Runs input through processBlock in blocks of blockSize frames. The detectors hear sidechain
// when given (it must be as long as input), else the block itself.
template <typename Frame>
std::vector<Frame> processThrough (BandBank<Frame>& bank, const std::vector<Frame>& input,
                                   const std::vector<Frame>* sidechain = nullptr, int blockSize = 32)
{
    std::vector<Frame> output (input.size());

    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        SampleBlock<Frame> block, side;
        block.count = side.count = n;

        for (int i = 0; i < n; ++i)
        {
            block[i] = input[start + (size_t) i];
            side[i] = sidechain != nullptr ? (*sidechain)[start + (size_t) i] : Frame {};
        }

        bank.processBlock (block, sidechain != nullptr ? side : block);

        for (int i = 0; i < n; ++i)
            output[start + (size_t) i] = block[i];
    }

    return output;
}

// One lane of a signal.
template <typename Frame>
std::vector<double> laneOf (const std::vector<Frame>& signal, int lane)
{
    std::vector<double> values (signal.size());

    for (size_t i = 0; i < signal.size(); ++i)
        values[i] = frameLane (signal[i], lane);

    return values;
}

// The discrete-time Fourier transform of h at normalised frequency x: sum of h[n] exp (-j 2 pi x n).
inline Complex dtft (const std::vector<double>& h, double x)
{
    // The phasor recurrence, renormalised now and then, keeps the sum accurate over long responses.
    const Complex step = phasorAt (x);
    Complex z { 1.0, 0.0 }, sum { 0.0, 0.0 };

    for (size_t n = 0; n < h.size(); ++n)
    {
        sum += h[n] * z;
        z *= step;

        if ((n & 1023) == 1023)
            z /= std::abs (z);
    }

    return sum;
}

inline double decibels (Complex h)
{
    return 20.0 * std::log10 (std::abs (h));
}
