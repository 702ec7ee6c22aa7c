#include "smartops/solver/BandFit.h"

#include "dsp/dynamics/LoudnessWeighting.h"
#include "smartops/solver/CurveShape.h"
#include "smartops/solver/SolverBank.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace smartops
{
namespace
{
constexpr double gainLimit = 18.0;   // dB, either way
constexpr int maximumPasses = 10000; // per stage
constexpr int candidateCount = 77;
constexpr double loudnessGainLimit = 20.0;

const double lnQLow = std::log (0.3);
const double lnQHigh = std::log (3.0);
const double lnQShelfHigh = std::log (1.1);
const double lnQStart = (std::log (1.1) + std::log (0.3)) / 2.0;
// A boost does not get narrower than this.
const double lnQBoostHigh = (std::log (3.0) + std::log (0.3)) / 2.0;

struct StepSet
{
    double logFrequency;
    double lnQ;
    double gain;

    StepSet scaled (double factor) const noexcept { return { logFrequency * factor, lnQ * factor, gain * factor }; }
};

constexpr StepSet coarseSteps { 0.09375, 0.03125, 0.5 };
constexpr StepSet fineSteps { 0.046875, 0.015625, 0.25 };

// Which moves a stage offers: the first stage lets a band change its kind, later ones keep it.
enum class StageKind
{
    choosingKinds,
    keepingKinds
};

SolverBand solverBandOf (const FittedBand& band, bool withSidechain)
{
    SolverBand settings;
    settings.frequency = std::pow (10.0, band.logFrequency);
    settings.q = std::exp (band.lnQ);
    settings.type = chooseBandType (band.kind, band.logFrequency);
    settings.gain = decibelsToLinear (band.gain);
    settings.withSidechain = withSidechain;
    return settings;
}

// The bank the fit hands back (and measures loudness with): the final bands with linked side
// chains, switched on when they are targets, and the wide band's gain.
void configureBank (MonoBandBank& bank, const FitParameters& parameters, const FitTargets& targets)
{
    prepareSolverBank (bank);

    for (int slot = 0; slot < bandCount; ++slot)
    {
        const bool enabled = targets[(size_t) slot];

        if (enabled)
            setSolverBand (bank, slot, solverBandOf (parameters.bands[(size_t) slot], true));

        setSolverBandActive (bank, slot, enabled);
    }

    setSolverWideGain (bank, targets[wideBand] ? decibelsToLinear (parameters.wideGain) : 1.0);
    bank.updateAutoGain();
}

// 20 log10 (r / l) of the weighted levels of the reference and of the learned input through the
// fitted bank with its auto gain; 0 when either level is empty.
double loudnessGainOf (const std::vector<LoudnessPoint>& points, MonoBandBank& bank)
{
    const bool wasOn = bank.isAutoGainOn();
    bank.setAutoGainOn (true);
    bank.updateAutoGain();
    const double autoGain = bank.getAutoGainFactor();

    // The engine's curves hold linear magnitudes.
    std::vector<::CurvePoint> learned, reference;

    for (const auto& point : points)
    {
        if (! (point.frequency > 0.0) || ! std::isfinite (point.frequency))
            continue;

        const double h = std::abs (bank.responseAt (point.frequency / solverRate));
        learned.push_back ({ point.frequency, decibelsToLinear (point.learnedLevel) * h * autoGain });
        reference.push_back ({ point.frequency, decibelsToLinear (point.referenceLevel) });
    }

    bank.setAutoGainOn (wasOn);

    const double l = weightedCurveLevel (learned);
    const double r = weightedCurveLevel (reference);
    const double gain = linearToDecibels (r / l);

    if (! (l > 0.0) || ! (r > 0.0) || ! std::isfinite (gain))
        return 0.0;

    return std::clamp (gain, -loudnessGainLimit, loudnessGainLimit);
}

// The greedy search: holds the target, the evaluation grid and a bank that mirrors the last
// candidate scored, so that a candidate redesigns only the bands it changes.
class BandSearch
{
public:
    BandSearch (const Curve& curveToFit, const BandFitOptions& fitOptions)
        : curve (curveToFit), options (fitOptions), curveMean (meanLevel (curveToFit))
    {
        std::vector<double> frequencies;

        for (const auto& point : curve)
            frequencies.push_back (point.frequency);

        grid.build (frequencies.data(), (int) frequencies.size(), solverRate);
        bank = std::make_unique<MonoBandBank>();
        prepareSolverBank (*bank);
        bank->setAutoGainOn (false); // the model needs no auto gain; spare its update per candidate
    }

    double getCurveMean() const noexcept { return curveMean; }

    void load (const FitParameters& start)
    {
        for (int slot = 0; slot < bandCount; ++slot)
        {
            const bool enabled = isEnabled (slot);

            if (enabled)
                setSolverBand (*bank, slot, solverBandOf (start.bands[(size_t) slot], false));

            setSolverBandActive (*bank, slot, enabled);
        }

        setSolverWideGain (*bank, decibelsToLinear (start.wideGain));
        inBank = start;
    }

    // One stage: passes of candidates until a pass finds nothing better. False when stopped.
    bool runStage (FitParameters& current, const StepSet& steps, StageKind stageKind, double targetScale)
    {
        std::optional<double> bestError;

        for (int pass = 0; pass < maximumPasses; ++pass)
        {
            if (options.shouldStop && options.shouldStop())
                return false;

            int bestCandidate = -1;
            FitParameters best;

            for (int n = 0; n < candidateCount; ++n)
            {
                FitParameters candidate = current;

                if (! makeCandidate (n, candidate, steps, stageKind))
                    continue;

                const bool bankChanged = moveBankTo (candidate);

                // The unchanged start of a stage's first pass has no score yet to beat.
                if (! bankChanged && candidate.offset == curveMean)
                    continue;

                const double error = errorOf (candidate.offset, targetScale);

                if (! bestError.has_value() || error < *bestError)
                {
                    bestError = error;
                    bestCandidate = n;
                    best = candidate;
                }
            }

            if (bestCandidate <= 0)
                break;

            current = best;
        }

        return true;
    }

private:
    bool isEnabled (int slot) const noexcept { return options.targets[(size_t) slot]; }

    bool isTooClose (int slot, double logFrequency, const FitParameters& parameters) const noexcept
    {
        for (int other = 0; other < bandCount; ++other)
            if (other != slot && isEnabled (other)
                && std::abs (logFrequency - parameters.bands[(size_t) other].logFrequency) < keepApartDistance())
                return true;

        return false;
    }

    // Candidate n of a pass: 0 the current values, 1-2 the offset, 3-74 a move of one band (12 per
    // band: six moves for each kind), 75-76 the wide band. False when the move is not offered.
    bool makeCandidate (int n, FitParameters& candidate, const StepSet& steps, StageKind stageKind) const
    {
        if (n == 0)
            return true;

        if (n == 1 || n == 2)
        {
            candidate.offset += n == 1 ? steps.gain : -steps.gain;
            return true;
        }

        if (n >= 75)
        {
            if (! isEnabled (wideBand))
                return false;

            double& gain = candidate.wideGain;

            if (n == 75 ? gain >= gainLimit : gain <= -gainLimit)
                return false;

            gain = n == 75 ? std::min (gain + steps.gain, gainLimit) : std::max (gain - steps.gain, -gainLimit);
            return true;
        }

        const int slot = (n - 3) / 12;
        const auto kind = ((n - 3) % 12) / 6 == 0 ? BandKind::bell : BandKind::shelf;
        const int move = (n - 3) % 6;

        if (! isEnabled (slot))
            return false;

        // Dynamic shelves only at the ends of the band order.
        if (options.dynamic && kind == BandKind::shelf && slot != 0 && slot != bandCount - 1)
            return false;

        FittedBand& band = candidate.bands[(size_t) slot];

        if (stageKind == StageKind::choosingKinds)
            band.kind = kind;
        else if (band.kind != kind)
            return false;

        if (move >= 2 && band.gain == 0.0)
            return false;

        switch (move)
        {
            case 0:
                if (band.gain >= gainLimit)
                    return false;
                band.gain = std::min (band.gain + steps.gain, gainLimit);
                return true;

            case 1:
                if (band.gain <= -gainLimit)
                    return false;
                band.gain = std::max (band.gain - steps.gain, -gainLimit);
                return true;

            case 2:
            case 3:
            {
                const bool up = move == 2;

                if (up ? band.logFrequency >= highestLogFrequency() : band.logFrequency <= lowestLogFrequency())
                    return false;

                const double moved = up ? std::min (band.logFrequency + steps.logFrequency, highestLogFrequency())
                                        : std::max (band.logFrequency - steps.logFrequency, lowestLogFrequency());

                if (options.keepApart && isTooClose (slot, moved, candidate))
                    return false;

                band.logFrequency = moved;
                return true;
            }

            case 4:
            {
                const bool shelf = band.kind == BandKind::shelf;

                if (band.lnQ >= lnQHigh || (band.gain > 0.0 && band.lnQ >= lnQBoostHigh)
                    || (shelf && band.lnQ >= lnQShelfHigh))
                    return false;

                band.lnQ = std::min (band.lnQ + steps.lnQ, shelf ? lnQShelfHigh : lnQHigh);
                return true;
            }

            default:
                if (band.lnQ <= lnQLow)
                    return false;
                band.lnQ = std::max (band.lnQ - steps.lnQ, lnQLow);
                return true;
        }
    }

    // Gives the bank the candidate's bands; true when any band or the wide band changed.
    bool moveBankTo (const FitParameters& candidate)
    {
        bool changed = false;

        for (int slot = 0; slot < bandCount; ++slot)
        {
            const auto& band = candidate.bands[(size_t) slot];

            if (! isEnabled (slot) || band == inBank.bands[(size_t) slot])
                continue;

            setSolverBand (*bank, slot, solverBandOf (band, false));
            inBank.bands[(size_t) slot] = band;
            changed = true;
        }

        if (candidate.wideGain != inBank.wideGain)
        {
            setSolverWideGain (*bank, decibelsToLinear (candidate.wideGain));
            inBank.wideGain = candidate.wideGain;
            changed = true;
        }

        return changed;
    }

    // Sum over the points of (offset + 10 log10 |H|^2 - scale x target)^2.
    double errorOf (double offset, double targetScale)
    {
        bank->computeResponse (grid, response);
        double error = 0.0;

        for (size_t k = 0; k < curve.size(); ++k)
        {
            // A response of exactly zero would have no level: hold it at -300 dB.
            const double power = std::max (std::norm (response[k]), 1e-30);
            const double difference = offset + 10.0 * std::log10 (power) - targetScale * curve[k].level;
            error += difference * difference;
        }

        return error;
    }

    const Curve& curve;
    const BandFitOptions& options;
    const double curveMean;
    FrequencyGrid grid;
    std::vector<Complex> response;
    std::unique_ptr<MonoBandBank> bank;
    FitParameters inBank; // what the bank holds now
};

struct StartPoint
{
    double frequency;
    double level;
};

// Each enabled band starts in its share of the curve: at the share's geometric centre and mean
// level, or at the peak or dip inside it that stands out most from that mean.
std::vector<StartPoint> startPointsOf (const Curve& curve, int bandTargets)
{
    const int n = (int) curve.size();
    std::vector<StartPoint> extrema;

    for (int i = 1; i + 1 < n; ++i)
    {
        const double a = curve[(size_t) i - 1].level, b = curve[(size_t) i].level, c = curve[(size_t) i + 1].level;

        if ((b - a) * (c - b) < 0.0)
        {
            const double logFrequency =
                interpolateLogFrequency (parabolicPeakOffset (a, b, c), curve[(size_t) i - 1].frequency,
                                         curve[(size_t) i].frequency, curve[(size_t) i + 1].frequency);
            extrema.push_back ({ std::pow (10.0, logFrequency), b });
        }
    }

    std::vector<StartPoint> starts;

    for (int k = 0; k < bandTargets; ++k)
    {
        int begin = n * k / bandTargets;
        int end = n * (k + 1) / bandTargets;

        // A curve shorter than the band count leaves some shares empty: they take one point.
        if (end <= begin)
        {
            begin = std::min (begin, n - 1);
            end = begin + 1;
        }

        const double first = curve[(size_t) begin].frequency;
        const double last = curve[(size_t) end - 1].frequency;
        double sum = 0.0;

        for (int i = begin; i < end; ++i)
            sum += curve[(size_t) i].level;

        const double shareMean = sum / (end - begin);
        StartPoint start { std::sqrt (first * last), shareMean };
        double distance = 0.0;

        for (const auto& extremum : extrema)
        {
            if (first <= extremum.frequency && extremum.frequency < last
                && std::abs (extremum.level - shareMean) > distance)
            {
                distance = std::abs (extremum.level - shareMean);
                start = extremum;
            }
        }

        starts.push_back (start);
    }

    return starts;
}

// Spreads ascending log frequencies to at least the keep-apart distance, upwards first and then
// down from the top of the range where the upward spread ran out of room.
void spreadApart (std::vector<double>& logFrequencies)
{
    const double distance = keepApartDistance();

    for (size_t k = 1; k < logFrequencies.size(); ++k)
        logFrequencies[k] = std::max (logFrequencies[k], logFrequencies[k - 1] + distance);

    if (logFrequencies.empty() || logFrequencies.back() <= highestLogFrequency())
        return;

    logFrequencies.back() = highestLogFrequency();

    for (size_t k = logFrequencies.size() - 1; k-- > 0;)
        logFrequencies[k] = std::min (logFrequencies[k], logFrequencies[k + 1] - distance);
}

FitParameters startParameters (const Curve& curve, const BandFitOptions& options)
{
    int bandTargets = 0;

    for (int slot = 0; slot < bandCount; ++slot)
        bandTargets += options.targets[(size_t) slot] ? 1 : 0;

    const auto starts = startPointsOf (curve, bandTargets);
    std::vector<double> logFrequencies;

    // Starts stay inside the limits the moves keep.
    for (const auto& start : starts)
        logFrequencies.push_back (
            std::clamp (std::log10 (start.frequency), lowestLogFrequency(), highestLogFrequency()));

    if (options.keepApart)
        spreadApart (logFrequencies);

    FitParameters parameters;
    parameters.offset = meanLevel (curve);
    size_t k = 0;

    for (int slot = 0; slot < bandCount; ++slot)
    {
        auto& band = parameters.bands[(size_t) slot];
        band.lnQ = lnQStart;

        if (! options.targets[(size_t) slot])
            continue;

        band.logFrequency = logFrequencies[k];
        band.gain = std::clamp (starts[k].level, -gainLimit, gainLimit);
        ++k;
    }

    return parameters;
}

// Scales the fit to a partial amount: gains by |amount|, a bell wider and a shelf further out as
// its gain shrinks, so the shape's area follows the gain.
void scaleToAmount (FitParameters& parameters, const FitTargets& targets, double amount)
{
    const double scale = std::abs (amount);

    for (int slot = 0; slot < bandCount; ++slot)
    {
        if (! targets[(size_t) slot])
            continue;

        auto& band = parameters.bands[(size_t) slot];
        const double oldGain = band.gain;
        band.gain = oldGain * scale;

        const double oldLinear = decibelsToLinear (oldGain);
        const double newLinear = decibelsToLinear (band.gain);
        const double r = oldGain > 0.0 ? newLinear / oldLinear : oldLinear / newLinear;
        const auto type = chooseBandType (band.kind, band.logFrequency);

        if (type == BandType::bell)
            band.lnQ = std::log (std::clamp (std::exp (band.lnQ) * std::sqrt (r), 0.3, 3.0));
        else if (type == BandType::lowShelf)
            band.logFrequency += 0.25 * std::log10 (r);
        else
            band.logFrequency -= 0.25 * std::log10 (r);

        band.logFrequency = std::clamp (band.logFrequency, lowestLogFrequency(), highestLogFrequency());
    }

    if (targets[wideBand])
        parameters.wideGain *= scale;
}

// Band numbers follow frequency: the enabled bands' values are sorted over the enabled slots.
void sortByFrequency (FitParameters& parameters, const FitTargets& targets)
{
    std::vector<FittedBand> bands;

    for (int slot = 0; slot < bandCount; ++slot)
        if (targets[(size_t) slot])
            bands.push_back (parameters.bands[(size_t) slot]);

    std::stable_sort (bands.begin(), bands.end(),
                      [] (const FittedBand& a, const FittedBand& b) { return a.logFrequency < b.logFrequency; });

    size_t k = 0;

    for (int slot = 0; slot < bandCount; ++slot)
        if (targets[(size_t) slot])
            parameters.bands[(size_t) slot] = bands[k++];
}
} // namespace

double keepApartDistance() noexcept
{
    return (highestLogFrequency() - lowestLogFrequency()) * 0.03125;
}

BandFitResult fitBandsToCurve (const Curve& target, const BandFitOptions& options, MonoBandBank* bankToConfigure)
{
    BandFitResult result;
    const Curve curve = positiveFrequencyPoints (target);

    if (curve.size() < 2)
        return result;

    FitParameters current = startParameters (curve, options);
    BandSearch search (curve, options);
    search.load (current);

    const double scale = std::abs (options.amount);
    const bool partial = scale != 1.0;

    const bool finished = search.runStage (current, coarseSteps, StageKind::choosingKinds, 1.0)
                          && search.runStage (current, fineSteps, StageKind::keepingKinds, 1.0);

    bool partialFinished = true;

    if (finished && partial)
    {
        scaleToAmount (current, options.targets, options.amount);
        const double stepScale = std::max (scale, 0.1);
        partialFinished = search.runStage (current, coarseSteps.scaled (stepScale), StageKind::keepingKinds, scale)
                          && search.runStage (current, fineSteps.scaled (stepScale), StageKind::keepingKinds, scale);
    }

    if (! finished || ! partialFinished)
    {
        result.outcome = FitOutcome::stopped;
        return result;
    }

    if (options.amount < 0.0)
    {
        for (int slot = 0; slot < bandCount; ++slot)
            if (options.targets[(size_t) slot])
                current.bands[(size_t) slot].gain = -current.bands[(size_t) slot].gain;

        if (options.targets[wideBand])
            current.wideGain = -current.wideGain;
    }

    sortByFrequency (current, options.targets);

    result.outcome = FitOutcome::fitted;
    result.parameters = current;

    const bool wantsLoudness = options.matchLoudness && ! options.loudnessPoints.empty();

    if (bankToConfigure != nullptr || wantsLoudness)
    {
        std::unique_ptr<MonoBandBank> ownBank;
        MonoBandBank* bank = bankToConfigure;

        if (bank == nullptr)
        {
            ownBank = std::make_unique<MonoBandBank>();
            bank = ownBank.get();
        }

        configureBank (*bank, current, options.targets);

        if (wantsLoudness)
            result.loudnessGain = loudnessGainOf (options.loudnessPoints, *bank);
    }

    return result;
}
} // namespace smartops
