#pragma once

#include "smartops/solver/OperationSettings.h"
#include "smartops/solver/SolverTypes.h"

#include <vector>

namespace smartops
{
// The peaks of a level curve that stand out from their neighbouring peaks and dips, most
// prominent and narrow first, one per enabled band target among I-VI and within the settings'
// frequency range, given to the enabled slots in ascending frequency with the cut (gain and Q)
// the settings' amount asks for. records holds one record per curve point (their frequencies
// decide the range). A peak whose neighbours lie at its own frequency has no width and is
// passed over; so are points at frequencies without a logarithm.
std::vector<ResonanceBand> findResonances (const Curve& curve, const OperationSettings& settings,
                                           const BandRecords& records);
} // namespace smartops
