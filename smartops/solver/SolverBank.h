#pragma once

#include "dsp/bank/BandBank.h"

// How the solver and the writers drive their private band banks: always at the solver's rate
// with the engine's own filter shapes, frequencies in hertz, gains linear.
namespace smartops
{
// Prepares the bank at 192 kHz, without oversampling, the cut filters at the bank's rate.
void prepareSolverBank (MonoBandBank& bank);

// A band's shape. The side-chain filter follows the band unless unlinked; withSidechain false
// leaves the side chain alone, which a bank used only for responses does not need.
struct SolverBand
{
    double frequency = 1000.0; // Hz
    double q = 1.0;
    BandType type = BandType::bell;
    double gain = 1.0; // linear
    SidechainLink sidechainLink = SidechainLink::linked;
    bool withSidechain = true;
};

void setSolverBand (MonoBandBank& bank, int slot, const SolverBand& band) noexcept;

// Switches band 0..5 in or out, without dynamics.
void setSolverBandActive (MonoBandBank& bank, int slot, bool active) noexcept;

// Switches band 0..5, or the wide band (6), on with dynamics; split gives a band its own detector.
void setSolverBandDynamic (MonoBandBank& bank, int slot, bool split) noexcept;

// The wide band's linear gain (its threshold at unity).
void setSolverWideGain (MonoBandBank& bank, double gain) noexcept;
} // namespace smartops
