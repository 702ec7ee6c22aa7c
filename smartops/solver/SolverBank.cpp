#include "smartops/solver/SolverBank.h"

#include "smartops/solver/CurveShape.h"

namespace smartops
{
namespace
{
// The quality mode whose filter shapes every mode but "Eco" shares.
constexpr QualityMode solverQualityMode = QualityMode::precise;
} // namespace

void prepareSolverBank (MonoBandBank& bank)
{
    bank.prepare (solverRate, solverQualityMode, 1.0);
}

void setSolverBand (MonoBandBank& bank, int slot, const SolverBand& band) noexcept
{
    BandSettings settings;
    settings.frequency = band.frequency / solverRate;
    settings.q = band.q;
    settings.type = band.type;
    settings.gain = band.gain;
    settings.sidechainFrequency = settings.frequency;
    settings.sidechainQ = band.q;
    settings.sidechainLink = band.sidechainLink;
    settings.threshold = 1.0;
    bank.setBandParameters (slot, settings, ! band.withSidechain);
}

void setSolverBandActive (MonoBandBank& bank, int slot, bool active) noexcept
{
    bank.setBandMode (slot, { active, DynamicsMode::off, false, false });
}

void setSolverBandDynamic (MonoBandBank& bank, int slot, bool split) noexcept
{
    bank.setBandMode (slot, { true, DynamicsMode::on, split, false });
}

void setSolverWideGain (MonoBandBank& bank, double gain) noexcept
{
    bank.setWideBand (gain, 1.0);
}
} // namespace smartops
