#include "dsp/dynamics/GainComputer.h"
#include "smartops/solver/BandFit.h"
#include "smartops/solver/CurveShape.h"
#include "smartops/solver/CutFilterFit.h"
#include "smartops/solver/SolverBank.h"
#include "smartops/solver/TargetTrim.h"
#include "smartops/writers/BandSectionWriter.h"
#include "smartops/writers/CutFilterWriter.h"
#include "smartops/writers/ResultWriters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace smartops
{
namespace
{
// Every statistic of every band of the pink-noise reference.
constexpr double pinkNoiseLevel = -16.317; // dB

// Distances between loud and average level assumed when the learned input shows none.
constexpr double defaultGatedDistance = 3.0;       // dB
constexpr double defaultPercentileDistance = 12.0; // dB

constexpr double lowestRatio = 0.5;
constexpr double highestRatio = 10.9;

bool inRange (const BandRecord& record, const FrequencyRange& range) noexcept
{
    return range.low <= record.frequency && record.frequency <= range.high;
}

// The mean of value over the records in range; 0 when none is.
template <typename Value>
double meanInRange (const BandRecords& records, const FrequencyRange& range, Value value)
{
    double sum = 0.0;
    int count = 0;

    for (const auto& record : records)
    {
        if (inRange (record, range))
        {
            sum += value (record);
            ++count;
        }
    }

    return count > 0 ? sum / count : 0.0;
}

// What the Match writers share: the usable range, the target curve (how much the level must
// change so that the learned shape matches the reference's), trimmed to the settings' range,
// and the loudness points.
struct MatchTarget
{
    FrequencyRange usable;
    Curve curve;
    std::vector<LoudnessPoint> loudness;
};

MatchTarget matchTargetOf (const BandRecords& records, const FrequencyRange& usable, const OperationSettings& settings)
{
    MatchTarget target;
    target.usable = usable;

    const double learnedMean =
        meanInRange (records, target.usable, [] (const BandRecord& r) { return r.learnedGated; });
    const double referenceMean =
        meanInRange (records, target.usable, [] (const BandRecord& r) { return r.referenceGated; });

    for (const auto& record : records)
    {
        target.curve.push_back (
            { record.frequency, (record.referenceGated - referenceMean) - (record.learnedGated - learnedMean) });
        target.loudness.push_back ({ record.referenceGated, record.learnedGated, record.frequency });
    }

    trimTargetCurve (target.curve, settings.lowestFrequency, settings.highestFrequency, target.usable.low,
                     target.usable.high);
    return target;
}

BandFitOptions matchFitOptions (const OperationSettings& settings, std::vector<LoudnessPoint> loudness, bool dynamic,
                                const StopCheck& shouldStop)
{
    BandFitOptions options;
    options.dynamic = dynamic;
    options.loudnessPoints = std::move (loudness);
    options.matchLoudness = settings.matchLoudness;
    options.amount = settings.amount;
    options.shouldStop = shouldStop;

    for (int target = 0; target < bandSlotCount; ++target)
        options.targets[(size_t) target] = isTarget (settings, target);

    return options;
}

// Against pink noise the reference takes the learned input's own distances between gated,
// average and percentile level, as measured over the usable range.
void usePinkNoiseDistances (BandRecords& records, const FrequencyRange& usable)
{
    double gated =
        meanInRange (records, usable, [] (const BandRecord& r) { return r.learnedGated - r.learnedAverage; });
    double percentile =
        meanInRange (records, usable, [] (const BandRecord& r) { return r.learnedPercentile - r.learnedAverage; });

    if (gated == 0.0)
        gated = defaultGatedDistance;

    if (percentile == 0.0)
        percentile = defaultPercentileDistance;

    for (auto& record : records)
    {
        record.referenceGated = gated + pinkNoiseLevel;
        record.referenceAverage = pinkNoiseLevel;
        record.referencePercentile = percentile + pinkNoiseLevel;
    }
}

// A dynamic band's ratio and threshold (linear); ratio 1 at threshold 1 (0 dB) where the levels
// give none.
struct MatchDynamics
{
    double ratio = 1.0;
    double threshold = 1.0;
};

// The ratio that moves the band's loud level g towards the wanted one f, relative to its
// average level e, and the threshold at which the curve of that ratio gives the gain f / g.
MatchDynamics matchDynamicsOf (double g, double f, double e)
{
    MatchDynamics dynamics;
    const bool usable = g > 0.0 && f > 0.0 && e > 0.0 && std::isfinite (g) && std::isfinite (f) && std::isfinite (e);
    const double ratio = (linearToDecibels (g) - linearToDecibels (e)) / (linearToDecibels (f) - linearToDecibels (e));

    if (! usable || ! std::isfinite (ratio))
        return dynamics;

    dynamics.ratio = ratio;

    // Ratios next to 1 do too little to be worth a detector.
    if (dynamics.ratio > 1.0 && dynamics.ratio < 1.1)
        dynamics.ratio = 1.1;
    else if (dynamics.ratio > 0.9 && dynamics.ratio < 1.0)
        dynamics.ratio = 0.9;

    dynamics.ratio = std::clamp (dynamics.ratio, lowestRatio, highestRatio);

    const GainComputer computer (dynamics.ratio, false);
    const double x = computer.inputForGain (f / g);
    const double threshold = x > 1.0 ? e / x : e;

    if (threshold > 0.0 && std::isfinite (threshold))
        dynamics.threshold = threshold;

    return dynamics;
}

// dB of a linear threshold, never above 0 dB; 0 dB where it has none.
double thresholdDecibels (double threshold)
{
    const double decibels = linearToDecibels (threshold);
    return std::isfinite (decibels) ? std::min (0.0, decibels) : 0.0;
}

using LevelPoints = std::vector<std::pair<double, double>>;

template <typename Level>
LevelPoints levelPointsOf (const BandRecords& records, Level level)
{
    LevelPoints points;
    points.reserve (records.size());

    for (const auto& record : records)
        points.push_back ({ record.frequency, decibelsToLinear (level (record)) });

    return points;
}
} // namespace

BandRecords usableRecords (const BandRecords& records)
{
    BandRecords usable;
    usable.reserve (records.size());

    for (const auto& r : records)
    {
        const bool finite = std::isfinite (r.learnedGated) && std::isfinite (r.learnedAverage)
                            && std::isfinite (r.learnedPercentile) && std::isfinite (r.referenceGated)
                            && std::isfinite (r.referenceAverage) && std::isfinite (r.referencePercentile);

        if (r.frequency > 0.0 && std::isfinite (r.frequency) && finite)
            usable.push_back (r);
    }

    return usable;
}

void reshapeAboveUsableRange (BandRecords& records, double high)
{
    const BandRecord* last = nullptr;

    for (const auto& record : records)
        if (record.frequency <= high)
            last = &record;

    if (last == nullptr)
        return;

    const BandRecord anchor = *last;
    const double octaveRise = 6.0;

    for (auto& record : records)
    {
        if (! (record.frequency > high))
            continue;

        const double rise = (std::log (record.frequency) - std::log (anchor.frequency)) / std::log (2.0) * octaveRise;
        record.learnedGated = anchor.learnedGated + rise;
        record.learnedAverage = anchor.learnedAverage + rise;
        record.learnedPercentile = anchor.learnedPercentile + rise;
    }
}

juce::String writeStaticMatch (const BandRecords& input, const OperationSettings& inputSettings,
                               bool referenceIsPinkNoise, const StopCheck& shouldStop)
{
    const auto settings = sanitised (inputSettings);
    auto records = usableRecords (input);

    if (records.size() < 2)
        return {};

    const auto usable = usableRangeOfRecords (records);

    if (referenceIsPinkNoise)
        reshapeAboveUsableRange (records, usable.high);

    const auto target = matchTargetOf (records, usable, settings);
    const auto options = matchFitOptions (settings, target.loudness, false, shouldStop);
    const auto fit = fitBandsToCurve (target.curve, options);

    if (! fit.isFitted())
        return {};

    FragmentText text;
    writeBandSection (text, fit, options);
    writeMatchCutFilters (text, records, settings);
    return text.toString();
}

juce::String writeDynamicMatch (const BandRecords& input, const OperationSettings& inputSettings,
                                bool referenceIsPinkNoise, const StopCheck& shouldStop)
{
    const auto settings = sanitised (inputSettings);
    auto records = usableRecords (input);

    if (records.size() < 2)
        return {};

    const auto usable = usableRangeOfRecords (records);

    if (referenceIsPinkNoise)
    {
        reshapeAboveUsableRange (records, usable.high);
        usePinkNoiseDistances (records, usable);
    }

    const auto target = matchTargetOf (records, usable, settings);
    const auto options = matchFitOptions (settings, target.loudness, true, shouldStop);
    auto bank = std::make_unique<MonoBandBank>();
    const auto fit = fitBandsToCurve (target.curve, options, bank.get());

    if (! fit.isFitted())
        return {};

    FragmentText text;
    writeBandSection (text, fit, options);

    for (int slot = 0; slot < bandSlotCount; ++slot)
        if (options.targets[(size_t) slot])
            setSolverBandDynamic (*bank, slot, true);

    bank->setAutoGainOn (true);

    // The loud (gated), wanted and average level per band.
    const double amount = settings.amount;
    const auto loud = levelPointsOf (records, [] (const BandRecord& r) { return r.learnedGated; });
    const auto wanted = levelPointsOf (records, [amount] (const BandRecord& r) {
        return r.learnedGated
               + amount * ((r.referenceGated - r.referenceAverage) - (r.learnedGated - r.learnedAverage));
    });
    const auto average = levelPointsOf (records, [] (const BandRecord& r) { return r.learnedAverage; });

    double g[bandSlotCount], f[bandSlotCount], e[bandSlotCount];
    const double loudTotal = bank->bandWeightedLevels (loud, g);
    const double wantedTotal = bank->bandWeightedLevels (wanted, f);
    bank->bandWeightedLevels (average, e);

    MatchDynamics dynamics[bandSlotCount];

    for (int slot = 0; slot < bandSlotCount; ++slot)
        if (options.targets[(size_t) slot])
            dynamics[slot] = matchDynamicsOf (g[slot], f[slot], e[slot]);

    const double totalChange = linearToDecibels (loudTotal / wantedTotal);
    text.addNumber ("gain_master", fit.loudnessGain + (std::isfinite (totalChange) ? totalChange : 0.0));

    for (int slot = 0; slot < bandCount; ++slot)
    {
        if (! options.targets[(size_t) slot])
            continue;

        text.add (bandId ("bandDynActive", slot), "On");
        text.addNumber (bandId ("bandDynThreshold", slot), thresholdDecibels (dynamics[slot].threshold));
        text.addNumber (bandId ("bandDynRatio", slot), dynamics[slot].ratio);
        text.add (bandId ("bandDynSplit", slot), "On");
        text.add (bandId ("bandSCType", slot), "Linked");
        text.add (bandId ("bandDynDirection", slot), "Above T");
    }

    if (options.targets[wideBand])
    {
        text.add ("bandDynActive_wide", "On");
        text.addNumber ("bandDynThreshold_wide", thresholdDecibels (dynamics[wideBand].threshold));
        text.addNumber ("bandDynRatio_wide", dynamics[wideBand].ratio);
    }
    else
    {
        text.add ("bandDynActive_wide", "Off");
    }

    text.add ("sidechainModeParam", "Int SC (Flat)");
    text.add ("filterModeParam", "Surgical");
    writeMatchCutFilters (text, records, settings);
    return text.toString();
}
} // namespace smartops
