#include "dsp/dynamics/GainComputer.h"
#include "smartops/solver/CurveShape.h"
#include "smartops/solver/ResonanceSearch.h"
#include "smartops/solver/SolverBank.h"
#include "smartops/writers/FragmentText.h"
#include "smartops/writers/ResultWriters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace smartops
{
namespace
{
constexpr double audibleGain = 0.05; // dB

bool isAudible (const ResonanceBand& band) noexcept
{
    return std::abs (band.gain) >= audibleGain;
}

// The ratio of a dynamic deresonation: compression up to 11:1 for positive amounts, expansion
// down to 1:2 for negative ones.
double deresonateRatio (double amount) noexcept
{
    return amount >= 0.0 ? 10.0 * amount + 1.0 : 1.0 / (1.0 - amount);
}

// Each audible resonance's threshold (dB): where the curve of the ratio gives the band's cut at
// the geometric mean N of the band's gated and percentile levels. 0 dB where there is none.
void setDynamicThresholds (std::vector<ResonanceBand>& bands, const BandRecords& records, double ratio)
{
    auto bank = std::make_unique<MonoBandBank>();
    prepareSolverBank (*bank);

    for (int slot = 0; slot < 6; ++slot)
        setSolverBandActive (*bank, slot, false);

    for (const auto& band : bands)
    {
        if (! isAudible (band))
            continue;

        SolverBand settings;
        settings.frequency = std::pow (10.0, band.logFrequency);
        settings.q = band.q;
        settings.type = BandType::bell;
        settings.gain = 1.0;
        settings.sidechainLink = SidechainLink::unlinked;
        setSolverBand (*bank, band.slot, settings);
        setSolverBandDynamic (*bank, band.slot, true);
    }

    std::vector<std::pair<double, double>> gated, percentile;

    for (const auto& record : records)
    {
        gated.push_back ({ record.frequency, decibelsToLinear (record.learnedGated) });
        percentile.push_back ({ record.frequency, decibelsToLinear (record.learnedPercentile) });
    }

    double g[7], p[7];
    bank->bandWeightedLevels (gated, g);
    bank->bandWeightedLevels (percentile, p);

    const GainComputer computer (ratio, false);

    for (auto& band : bands)
    {
        if (! isAudible (band))
            continue;

        const double n = std::sqrt (p[band.slot] * g[band.slot]);
        const double x = computer.inputForGain (decibelsToLinear (band.gain));
        const double threshold = x > n ? linearToDecibels (n / x) : 0.0;
        band.threshold = std::isfinite (threshold) ? threshold : 0.0;
    }
}
} // namespace

juce::String writeDeresonate (const BandRecords& input, bool dynamic, const OperationSettings& inputSettings)
{
    const auto settings = sanitised (inputSettings);
    const auto records = usableRecords (input);

    if (records.size() < 2)
        return {};

    Curve curve;
    curve.reserve (records.size());

    for (const auto& record : records)
        curve.push_back ({ record.frequency, record.learnedPercentile });

    auto bands = findResonances (curve, settings, records);
    const double ratio = deresonateRatio (settings.amount);

    if (dynamic)
        setDynamicThresholds (bands, records, ratio);

    FragmentText text;

    for (int slot = 0; slot < 6; ++slot)
    {
        const auto band =
            std::find_if (bands.begin(), bands.end(), [slot] (const ResonanceBand& b) { return b.slot == slot; });

        if (! isTarget (settings, slot) || band == bands.end())
        {
            text.add (bandId ("bandActive", slot), "Off");
            continue;
        }

        const double frequency = std::pow (10.0, band->logFrequency);
        text.add (bandId ("bandActive", slot), isAudible (*band) ? "On" : "Off");
        text.addNumber (bandId ("bandQ", slot), band->q);
        text.addNumber (bandId ("bandFreq", slot), frequency);
        text.add (bandId ("bandType", slot), "Bell");

        if (dynamic)
        {
            // A lower threshold widens the detector so that it hears the whole resonance.
            const double sidechainQ = band->q * std::sqrt (1.0 / (2.0 * decibelsToLinear (band->threshold)));
            const double attack = std::clamp (1.0 / frequency, 0.0001, 0.5);

            text.add (bandId ("bandGain", slot), "0.0");
            text.addNumber (bandId ("bandSCQ", slot), sidechainQ);
            text.addNumber (bandId ("bandSCFreq", slot), frequency);
            text.add (bandId ("bandSCType", slot), "Unlinked");
            text.addNumber (bandId ("bandDynThreshold", slot), band->threshold);
            text.addNumber (bandId ("bandDynRatio", slot), ratio);
            text.add (bandId ("bandDynSplit", slot), "On");
            text.add (bandId ("bandDynDirection", slot), "Above T");
            text.addNumber (bandId ("bandDynAttack", slot), attack * 1000.0);
            text.add (bandId ("bandDynActive", slot), "On");
        }
        else
        {
            text.addNumber (bandId ("bandGain", slot), band->gain);
            text.add (bandId ("bandDynActive", slot), "Off");
        }
    }

    text.add ("bandDynActive_wide", "Off");
    text.add ("bandGain_wide", "0.0");
    text.add ("gain_master", "0.0");
    text.add ("dryMix_master", "0.0");
    text.add ("eqAutoGainParam", "On");

    if (dynamic)
    {
        text.add ("sidechainModeParam", "Int SC (Flat)");
        text.add ("filterModeParam", "Musical");
    }

    return text.toString();
}
} // namespace smartops
