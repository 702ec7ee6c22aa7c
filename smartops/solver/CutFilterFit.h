#pragma once

#include "smartops/solver/SolverTypes.h"

#include <vector>

// Where a level curve rolls off at either end: the high-pass and low-pass cut filters (cutoff
// and slope) whose straight-line roll-off fits the curve's ends best.
namespace smartops
{
// The slopes the fit chooses from, in dB/oct, by cut-filter type index; the first four unless
// the extended slopes are asked for.
inline constexpr int cutSlopeCount = 7;
inline constexpr int gentleCutSlopeCount = 4;
double cutSlopeDbPerOctave (int slopeIndex) noexcept;

// "6dB/oct" ... "96dB/oct".
const char* cutSlopeName (int slopeIndex) noexcept;

enum class CutSide
{
    highPass,
    lowPass
};

struct LogLevelPoint
{
    double logFrequency = 0.0;
    double level = 0.0;
};

// Squared error of the roll-off model: flat at the mean level of the pass band near the cutoff
// (above it up to 600 Hz for the high-pass, below it down to 4 kHz for the low-pass), falling
// by slope dB per octave beyond the cutoff.
double cutFilterFitError (double logCutoff, double slope, CutSide side,
                          const std::vector<LogLevelPoint>& points) noexcept;

struct CutFilterFit
{
    double highPassFrequency = 10.0;   // Hz
    int highPassSlope = 0;             // slope index
    double lowPassFrequency = 40000.0; // Hz
    int lowPassSlope = 0;
};

// A greedy search per slope on a grid of 1/128 of the range 10 Hz to 40 kHz, from 20 Hz (high-
// pass, within 10-250 Hz) and 20 kHz (low-pass, within 6-40 kHz); the best slope wins and the
// cutoff is moved 3/slope octaves outward. Points below -60 dB at the top are ignored. Like any
// greedy search it may stop in a local minimum near its start.
CutFilterFit fitCutFilters (const Curve& curve, bool extendedSlopes);

// The high-pass and low-pass frequency of the four-slope cut fit.
FrequencyRange usableRangeOfCurve (const Curve& curve);

// The narrower of the usable ranges of the learned and the reference gated levels.
FrequencyRange usableRangeOfRecords (const BandRecords& records);
} // namespace smartops
