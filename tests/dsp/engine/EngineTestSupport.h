#pragma once

#include "dsp/engine/EngineFront.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Shared set-up and drivers for the engine and engine-front tests.

inline constexpr double engineTestRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

// A front whose banks leave the signal exactly as it is: no band, no cut filter, wide band at
// unity, "Surgical" (so no output saturation), no fixed-latency delay unless asked for.
inline void makeTransparent (EngineFront& front, bool fixedLatency = false)
{
    front.setFilterMode (FilterMode::surgical);
    front.setFixedLatency (fixedLatency);
    front.setOutputGainAndDryMix (1.0, 0.0);
    front.setWideBand (1.0, 1.0);
    front.setHighPass (0.001, false, 12);
    front.setLowPass (0.4, false, 12);

    for (int band = 0; band < bandCount; ++band)
        front.setBandMode (band, { false, DynamicsMode::off, false, false });

    front.setBandMode (wideBand, { true, DynamicsMode::off, true, false });
}

inline void prepareFront (EngineFront& front, double rate, QualityMode qualityMode)
{
    front.setQualityMode (qualityMode);
    front.prepare (rate);
    front.reset();
}

// Runs a stereo signal through the front in consecutive sub-blocks whose sizes repeat `sizes`.
// The side chain is `sidechain` when given, else the main signal.
inline std::vector<StereoFrame> runFront (EngineFront& front, const std::vector<StereoFrame>& input,
                                          const std::vector<int>& sizes = { 32 },
                                          ChannelMode channelMode = ChannelMode::stereo,
                                          const std::vector<StereoFrame>* sidechain = nullptr,
                                          AnalyserMode analyserSource = AnalyserMode::off, bool hostBypass = false)
{
    std::vector<StereoFrame> output (input.size());

    for (size_t start = 0, k = 0; start < input.size(); ++k)
    {
        const int n = (int) std::min ((size_t) sizes[k % sizes.size()], input.size() - start);
        StereoBlock block, side;
        block.count = side.count = n;

        for (int i = 0; i < n; ++i)
        {
            block[i] = input[start + (size_t) i];
            side[i] = sidechain != nullptr ? (*sidechain)[start + (size_t) i] : block[i];
        }

        front.processBlock (block, side, hostBypass, analyserSource, channelMode);

        for (int i = 0; i < n; ++i)
            output[start + (size_t) i] = block[i];

        start += (size_t) n;
    }

    return output;
}

inline std::vector<StereoFrame> stereoNoise (int length, unsigned seed, double amplitude = 0.5)
{
    std::vector<StereoFrame> signal ((size_t) length);
    unsigned state = seed * 2654435761u + 1u;

    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / (double) (1u << 24) * 2.0 - 1.0;
    };

    for (auto& frame : signal)
    {
        const double left = next();
        frame = StereoFrame { amplitude * left, amplitude * next() };
    }

    return signal;
}

// The largest lane difference between output[i] and input[i - delay] (input before 0 is zero).
inline double largestDelayError (const std::vector<StereoFrame>& input, const std::vector<StereoFrame>& output,
                                 int delay)
{
    double largest = 0.0;

    for (size_t i = 0; i < output.size(); ++i)
    {
        const StereoFrame expected = (int) i >= delay ? input[i - (size_t) delay] : StereoFrame {};
        largest = std::max ({ largest, std::abs (output[i][0] - expected[0]), std::abs (output[i][1] - expected[1]) });
    }

    return largest;
}
