#include "dsp/bank/ColourStage.h"

#include "dsp/bank/ColourStageAvx2.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace
{
// The bilinear one-pole low-pass at f, or a pass-through at and above half the rate.
FirstOrderSection<MonoFrame> lowPassOrPassThrough (double f) noexcept
{
    return f < 0.5 ? designLowPass1 (f) : FirstOrderSection<MonoFrame> {};
}
} // namespace

template <typename Frame>
void ColourStage<Frame>::prepare (double rate) noexcept
{
    lowPass.copyCoefficientsFrom (lowPassOrPassThrough (5.5 / rate));

    // The pre-emphasis gain times 5.5 Hz is the de-emphasis corner, so the pair is nearly flat.
    const bool highRate = rate > 48000.0;
    preEmphasisGain = highRate ? 2000.0 : 1000.0;
    deEmphasis.copyCoefficientsFrom (designHighPass1 ((highRate ? 11000.0 : 5500.0) / rate));

    if (rate == 44100.0 || rate == 88200.0)
        outputTrim = decibelsToGain (0.43);
    else if (rate == 48000.0 || rate == 96000.0)
        outputTrim = decibelsToGain (0.325);
    else
        outputTrim = decibelsToGain (0.1);
}

template <typename Frame>
void ColourStage<Frame>::process (Frame* frames, int count) noexcept
{
    if constexpr (std::is_same_v<Frame, StereoFrame>)
    {
        if (kzv::dsp::cpuHasAvx2Fma())
        {
            colourStageAvx2::process (*this, frames, count);
            return;
        }
    }

    processFrameByFrame (frames, count);
}

// Written once for both frame types: on a stereo frame every operation below, the clamping and
// the choice of m included, acts lane by lane exactly as on one double, with one vector
// instruction (and one division instead of two) for both lanes.
template <typename Frame>
void ColourStage<Frame>::processFrameByFrame (Frame* frames, int count) noexcept
{
    static const double r = gainPlus6Db / gainPlus38Db;
    const Frame one = broadcastFrame<Frame> (1.0);
    const Frame zero {};

    // Local copies for the pass, so that the recursions' states stay in registers rather than
    // going through memory at every frame.
    auto low = lowPass, high = deEmphasis;
    const double e = scale, gain = preEmphasisGain, trim = outputTrim;
    Frame p, q;
    std::memcpy (&p, previousClipped, sizeof (Frame));
    std::memcpy (&q, accumulator, sizeof (Frame));

    for (int i = 0; i < count; ++i)
    {
        Frame d = frames[i];
        d += low.processSample (d) * gain;

        // v = min (max (f / scale, -0.999), 0.999), with std::max's and std::min's choices.
        const Frame f = r * d;
        const Frame scaled = f / e;
        const Frame floored = scaled < -0.999 ? broadcastFrame<Frame> (-0.999) : scaled;
        const Frame v = 0.999 < floored ? broadcastFrame<Frame> (0.999) : floored;
        const Frame m = v > p ? one : (v < p ? -one : zero);

        q = (q / (1.0 - p * m) - (v - p)) * (1.0 - m * v);
        p = v;
        frames[i] = high.processSample ((2.0 * f + q * e) / r) * trim;
    }

    lowPass = low;
    deEmphasis = high;
    std::memcpy (previousClipped, &p, sizeof (Frame));
    std::memcpy (accumulator, &q, sizeof (Frame));
}

template <typename Frame>
void ColourStage<Frame>::reset() noexcept
{
    std::fill (std::begin (previousClipped), std::end (previousClipped), 0.0);
    std::fill (std::begin (accumulator), std::end (accumulator), 0.0);
    lowPass.reset();
    deEmphasis.reset();
}

template struct ColourStage<MonoFrame>;
template struct ColourStage<StereoFrame>;
