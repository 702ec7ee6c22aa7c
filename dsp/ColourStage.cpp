/*
 * Colours the signal in place: a boosted low-pass is added as pre-emphasis, each lane passes
 * through a hysteresis curve with its own memory, and a high-pass and a trim restore the balance.
 * prepare must set the coefficients before process runs, and reset clears both the filters and the
 * hysteresis memory.
 */
#include "dsp/ColourStage.h"

#include "dsp/FilterDesigns.h"

#include <algorithm>
#include <iterator>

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

    // Rates are matched exactly, so 192000 Hz gets the last trim.
    if (rate == 44100.0 || rate == 88200.0)
        outputTrim = decibelsToGain (0.43);
    else if (rate == 48000.0 || rate == 96000.0)
        outputTrim = decibelsToGain (0.325);
    else
        outputTrim = decibelsToGain (0.1);
}

template <typename Frame>
double ColourStage<Frame>::hysteresis (double d, int lane) noexcept
{
    static const double r = gainPlus6Db / gainPlus38Db;

    double& p = previousClipped[lane];
    double& q = accumulator[lane];

    const double f = r * d;
    // Clipping to 0.999 keeps 1 - p * m below at 0.001 or more, so the division cannot reach zero.
    const double v = std::min (std::max (f / scale, -0.999), 0.999);
    const double m = v > p ? 1.0 : (v < p ? -1.0 : 0.0);

    // Needs the former p. From rest, v = 0.5 gives (0 - 0.5) * (1 - 0.5) = -0.25; an unchanged v
    // has m = 0 and leaves q alone.
    q = (q / (1.0 - p * m) - (v - p)) * (1.0 - m * v);
    p = v;
    return (2.0 * f + q * scale) / r;
}

template <typename Frame>
void ColourStage<Frame>::process (Frame* frames, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        Frame d = frames[i];
        d += lowPass.processSample (d) * preEmphasisGain;

        for (int lane = 0; lane < lanes; ++lane)
            setFrameLane (d, lane, hysteresis (frameLane (d, lane), lane));

        frames[i] = deEmphasis.processSample (d) * outputTrim;
    }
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
