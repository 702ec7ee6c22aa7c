#pragma once

#include "dsp/core/Modes.h"
#include "smartops/OperationData.h"

#include <array>
#include <vector>

// The values the smart-operation solver works on. Frequencies are in hertz, levels and gains in
// dB; "log" of a frequency is its log10, and Q values are searched as their natural logarithm.
namespace smartops
{
// Curves run in ascending frequency; their levels are in dB, unlike the engine's linear curves.
using Curve = std::vector<CurvePoint>;
using BandRecords = std::vector<BandRecord>;

// The fit's targets: the six parametric bands, then the wide band (bandSlotCount in all).
using FitTargets = std::array<bool, bandSlotCount>;

// What shape a fitted band takes: a bell, or a shelf whose side follows from its frequency.
enum class BandKind
{
    bell,
    shelf
};

// One band of a fit.
struct FittedBand
{
    double logFrequency = 0.0;
    double gain = 0.0;
    double lnQ = 0.0;
    BandKind kind = BandKind::bell;

    bool operator== (const FittedBand& other) const noexcept
    {
        return logFrequency == other.logFrequency && gain == other.gain && lnQ == other.lnQ && kind == other.kind;
    }

    bool operator!= (const FittedBand& other) const noexcept { return ! (*this == other); }
};

// The fit's free values: a level offset of the model, six bands and the wide band's gain.
struct FitParameters
{
    double offset = 0.0;
    std::array<FittedBand, bandCount> bands {};
    double wideGain = 0.0;
};

// A peak of a level curve: the index of its point, how far it stands out and its width as Q.
struct ResonanceItem
{
    int index = 0;
    double prominence = 0.0;
    double q = 1.0;
};

// A resonance given to a band slot (0 to 5), with the cut that tames it.
struct ResonanceBand
{
    int slot = 0;
    double logFrequency = 0.0;
    double gain = 0.0;
    double q = 1.0;
    double threshold = 0.0;
};

struct FrequencyRange
{
    double low = 0.0;
    double high = 0.0;
};
} // namespace smartops
