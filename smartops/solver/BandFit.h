#pragma once

#include "dsp/bank/BandBank.h"
#include "smartops/solver/OperationSettings.h"
#include "smartops/solver/SolverTypes.h"

#include <vector>

// Fits the six bands and the wide band to a target curve: a greedy search over band gains,
// frequencies, Qs and kinds that scores each candidate by the squared level error of the band
// bank's own response at the curve's points.
namespace smartops
{
// A point of the loudness comparison: reference and learned level (dB) at a frequency (Hz).
struct LoudnessPoint
{
    double referenceLevel = 0.0;
    double learnedLevel = 0.0;
    double frequency = 0.0;
};

struct BandFitOptions
{
    bool dynamic = false;   // the bands will run dynamics: only bands I and VI may become shelves
    bool zeroGains = false; // the result is used for its frequencies, Qs and types only
    bool keepApart = false; // bands keep 1/32 of the frequency range from each other
    std::vector<LoudnessPoint> loudnessPoints;
    bool matchLoudness = false;
    FitTargets targets {}; // bands I-VI, the wide band
    double amount = 1.0;   // -1..1: how much of the target to apply; negative inverts
    StopCheck shouldStop;  // asked between passes
};

enum class FitOutcome
{
    fitted,
    tooFewPoints, // fewer than two points with a positive frequency
    stopped       // the stop query said so
};

struct BandFitResult
{
    FitOutcome outcome = FitOutcome::tooFewPoints;
    FitParameters parameters;
    double loudnessGain = 0.0; // dB, 0 unless the loudness is matched

    bool isFitted() const noexcept { return outcome == FitOutcome::fitted; }
};

// The band fit. A bank passed in is prepared and left with the fitted bands (side chains
// linked), the wide-band gain and its auto gain refreshed. Points at frequencies without a
// logarithm are left out. The search is bounded (10000 passes per stage, and each pass must
// improve) and greedy: it can stop in a local minimum.
BandFitResult fitBandsToCurve (const Curve& target, const BandFitOptions& options,
                               MonoBandBank* bankToConfigure = nullptr);

// The closest two fitted bands may lie to each other with keep-apart, in decades.
double keepApartDistance() noexcept;
} // namespace smartops
