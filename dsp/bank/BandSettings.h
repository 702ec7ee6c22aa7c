#pragma once

#include "dsp/core/Modes.h"

// The settings a band takes together, as the band bank and the engines receive them.

// A parametric band's filter, its side-chain filter and its threshold. Frequencies are
// normalised to the rate of whoever receives them; gain and threshold are linear.
struct BandSettings
{
    double frequency = 0.01;
    double q = 1.0;
    BandType type = BandType::bell;
    double gain = 1.0;
    double sidechainFrequency = 0.01;
    double sidechainQ = 1.0;
    SidechainLink sidechainLink = SidechainLink::linked;
    double threshold = 1.0;
};

// How a band takes part: whether it is active, its dynamics, whether it has its own detector
// ("Split") or uses the one shared with the wide band, and whether its detector looks ahead. The
// wide band takes only its dynamics ("Off" or "On") and lookahead.
struct BandMode
{
    bool active = false;
    DynamicsMode dynamics = DynamicsMode::off;
    bool split = true;
    bool lookahead = false;
};

// A band's detector: ratio (infinite at the top of its range), attack and release in ms, the
// release type and the direction.
struct DynamicsSettings
{
    double ratio = 2.0;
    bool ratioInfinite = false;
    double attackMs = 10.0;
    double releaseMs = 80.0;
    ReleaseType releaseType = ReleaseType::dynamicRelease;
    Direction direction = Direction::above;
};
