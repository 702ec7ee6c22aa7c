#include "smartops/writers/BandSectionWriter.h"

#include "smartops/solver/CurveShape.h"

#include <algorithm>
#include <cmath>

namespace smartops
{
namespace
{
// A gain smaller than this leaves a band off.
constexpr double audibleGain = 0.05; // dB
} // namespace

BandTiming bandTimingOf (double frequency, double q) noexcept
{
    const double bandwidth = frequency / q;
    const double attack = 1.0 / std::min (bandwidth / 2.0, frequency);
    const double release = 1.0 / std::min (bandwidth / 4.0, frequency / std::sqrt (bandwidth));
    return { std::clamp (attack, 0.0001, 0.5), std::clamp (release, 0.01, 3.0), attack, release };
}

void writeBandSection (FragmentText& text, const BandFitResult& fit, const BandFitOptions& options)
{
    const auto& parameters = fit.parameters;
    const bool wideBandOn =
        options.zeroGains != options.targets[wideBand] && std::abs (parameters.wideGain) >= audibleGain;

    for (int slot = 0; slot < bandCount; ++slot)
    {
        if (! options.targets[(size_t) slot])
        {
            text.add (bandId ("bandActive", slot), "Off");
            continue;
        }

        const auto& band = parameters.bands[(size_t) slot];
        const double frequency = std::pow (10.0, band.logFrequency);
        const double q = std::exp (band.lnQ);
        const bool active = std::abs (band.gain) >= audibleGain || options.dynamic || options.zeroGains || wideBandOn;

        text.add (bandId ("bandActive", slot), active ? "On" : "Off");
        text.addNumber (bandId ("bandGain", slot), options.zeroGains ? 0.0 : band.gain);
        text.addNumber (bandId ("bandQ", slot), q);
        text.addNumber (bandId ("bandFreq", slot), frequency);
        text.add (bandId ("bandType", slot), bandTypeName (chooseBandType (band.kind, band.logFrequency)));

        if (options.dynamic)
        {
            const auto timing = bandTimingOf (frequency, q);
            text.addNumber (bandId ("bandDynAttack", slot), timing.attack * 1000.0);
            text.addNumber (bandId ("bandDynRelease", slot), timing.release * 1000.0);

            if (slot == 0)
            {
                text.addNumber ("bandDynAttack_wide", timing.unclampedAttack * 1000.0);
                text.addNumber ("bandDynRelease_wide", timing.unclampedRelease * 1000.0);
            }
        }
        else
        {
            text.add (bandId ("bandDynActive", slot), "Off");
        }
    }

    if (! options.dynamic)
        text.add ("bandDynActive_wide", "Off");

    text.addNumber ("bandGain_wide", options.zeroGains ? 0.0 : parameters.wideGain);
    text.add ("dryMix_master", "0.0");
    text.add ("eqAutoGainParam", "On");
    text.addNumber ("gain_master", fit.loudnessGain);
}
} // namespace smartops
