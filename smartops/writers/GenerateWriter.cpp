#include "dsp/dynamics/GainComputer.h"
#include "smartops/solver/BandFit.h"
#include "smartops/solver/CurveShape.h"
#include "smartops/solver/CutFilterFit.h"
#include "smartops/solver/SolverBank.h"
#include "smartops/solver/TargetTrim.h"
#include "smartops/writers/BandSectionWriter.h"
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
constexpr double generatedRatio = 2.0;

// The level at which a 2:1 band just starts to act: its gain there is -0.1 dB.
constexpr double onsetGain = -0.1; // dB

// Thresholds that put each band's onset at its gated level: dB (g / S), S the relative level of
// the onset; 0 dB, the threshold's top, where that would not lie below it or has no level.
void writeThresholds (FragmentText& text, MonoBandBank& bank, const BandRecords& records, const BandFitOptions& options,
                      bool multiband)
{
    std::vector<std::pair<double, double>> gated;

    for (const auto& record : records)
        gated.push_back ({ record.frequency, decibelsToLinear (record.learnedGated) });

    double g[bandSlotCount];
    bank.bandWeightedLevels (gated, g);

    const GainComputer computer (generatedRatio, false);
    const double onset = computer.inputForGain (decibelsToLinear (onsetGain));
    const auto thresholdOf = [&] (int slot) {
        const double threshold = linearToDecibels (g[slot] / onset);
        return threshold < 0.0 && std::isfinite (threshold) ? threshold : 0.0;
    };

    const char* const state = multiband ? "On" : "Off";

    for (int slot = 0; slot < bandCount; ++slot)
    {
        if (! options.targets[(size_t) slot])
            continue;

        text.addNumber (bandId ("bandDynRatio", slot), generatedRatio);
        text.add (bandId ("bandDynSplit", slot), "On");
        text.addNumber (bandId ("bandDynThreshold", slot), thresholdOf (slot));
        text.add (bandId ("bandSCType", slot), "Linked");
        text.add (bandId ("bandDynDirection", slot), "Above T");
        text.add (bandId ("bandDynActive", slot), state);
    }

    if (options.targets[wideBand])
    {
        text.addNumber ("bandDynRatio_wide", generatedRatio);
        text.addNumber ("bandDynThreshold_wide", thresholdOf (wideBand));
        text.add ("bandDynActive_wide", state);
    }
    else
    {
        text.add ("bandDynActive_wide", "Off");
    }
}

// Cut filters an octave outside the gated levels' roll-off, for the cut-filter targets only.
void writeGentleCutFilters (FragmentText& text, const BandRecords& records, const OperationSettings& settings)
{
    Curve gated;

    for (const auto& record : records)
        gated.push_back ({ record.frequency, record.learnedGated });

    const auto fit = fitCutFilters (gated, false);

    if (isTarget (settings, targetHighPass))
    {
        text.add ("hpActive_master", "On");
        text.add ("hpType_master", cutSlopeName (fit.highPassSlope));
        text.addNumber ("hpFreq_master", std::max (fit.highPassFrequency * 0.5, lowestFitFrequency));
    }

    if (isTarget (settings, targetLowPass))
    {
        text.add ("lpActive_master", "On");
        text.add ("lpType_master", cutSlopeName (fit.lowPassSlope));
        text.addNumber ("lpFreq_master", std::min (fit.lowPassFrequency * 2.0, highestFitFrequency));
    }
}
} // namespace

juce::String writeGenerate (const BandRecords& input, const OperationSettings& inputSettings, bool multiband,
                            const StopCheck& shouldStop)
{
    const auto settings = sanitised (inputSettings);
    const auto records = usableRecords (input);

    if (records.size() < 2)
        return {};

    Curve curve;

    for (const auto& record : records)
        curve.push_back ({ record.frequency, record.learnedPercentile });

    const auto averaging = usableRangeOfCurve (curve);
    trimTargetCurve (curve, settings.lowestFrequency, settings.highestFrequency, averaging.low, averaging.high);

    BandFitOptions options;
    options.dynamic = true;
    options.zeroGains = true;
    options.keepApart = true;
    options.amount = 1.0;
    options.shouldStop = shouldStop;

    for (int target = 0; target < bandSlotCount; ++target)
        options.targets[(size_t) target] = isTarget (settings, target);

    auto bank = std::make_unique<MonoBandBank>();
    const auto fit = fitBandsToCurve (curve, options, bank.get());

    if (! fit.isFitted())
        return {};

    FragmentText text;
    writeBandSection (text, fit, options);

    for (int slot = 0; slot < bandSlotCount; ++slot)
        if (options.targets[(size_t) slot])
            setSolverBandDynamic (*bank, slot, true);

    writeThresholds (text, *bank, records, options, multiband);
    text.add ("sidechainModeParam", "Int SC (Flat)");
    text.add ("filterModeParam", "Musical");
    writeGentleCutFilters (text, records, settings);
    return text.toString();
}
} // namespace smartops
