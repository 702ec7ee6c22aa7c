#include "smartops/solver/SolverBank.h"

#include "smartops/solver/CurveShape.h"

namespace smartops
{
namespace
{
// The quality mode whose filter shapes every mode but "Eco" shares.
constexpr int solverQualityMode = 1;
} // namespace

void prepareSolverBank (MonoBandBank& bank)
{
    bank.prepare (solverRate, solverQualityMode, 1.0);
}

void setSolverBand (MonoBandBank& bank, int slot, const SolverBand& band) noexcept
{
    const double x = band.frequency / solverRate;
    bank.setBandParameters (slot, x, band.q, band.type, band.gain, x, band.q, band.sidechainUnlinked, 1.0,
                            ! band.withSidechain);
}

void setSolverBandActive (MonoBandBank& bank, int slot, bool active) noexcept
{
    bank.setBandMode (slot, active, MonoBandBank::dynamicsOff, false);
}

void setSolverBandDynamic (MonoBandBank& bank, int slot, bool split) noexcept
{
    bank.setBandMode (slot, true, MonoBandBank::dynamicsOn, split);
}

void setSolverWideGain (MonoBandBank& bank, double gain) noexcept
{
    bank.setWideBand (gain, 1.0);
}
} // namespace smartops
