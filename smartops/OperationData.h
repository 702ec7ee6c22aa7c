#pragma once

#include <array>

// What the learn controller hands to the solver and the result writers for one run.
namespace smartops
{
// A point of a curve: frequency in Hz, level in dB. Curves ascend in frequency.
struct CurvePoint
{
    double frequency = 0.0;
    double level = 0.0;
};

// One analysis point: its frequency (Hz) and the learned and reference statistics (dB) there.
// For a fine learned spectrum the three learned values are the spectrum's value and the
// reference values are 0.
struct BandRecord
{
    double frequency = 0.0;
    double learnedGated = 0.0;
    double learnedAverage = 0.0;
    double learnedPercentile = 0.0;
    double referenceGated = 0.0;
    double referenceAverage = 0.0;
    double referencePercentile = 0.0;
};

// The targets in request order.
enum TargetIndex : int
{
    targetBand1 = 0, // bands I to VI are targetBand1 + 0 to 5
    targetWideBand = 6,
    targetHighPass = 7,
    targetLowPass = 8,
    operationTargetCount = 9
};

// The user's choices for one run, from the request.
struct OperationSettings
{
    double lowestFrequency = 10.0; // Hz
    double highestFrequency = 40000.0;
    double amount = 0.0; // -1 to 1
    bool matchLoudness = false;
    std::array<bool, operationTargetCount> targets {};
    bool extendedSlopes = false; // the cut-filter fit tries all seven slopes
};
} // namespace smartops
