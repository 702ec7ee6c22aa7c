#pragma once

#include "smartops/solver/OperationSettings.h"
#include "smartops/solver/SolverTypes.h"
#include "smartops/writers/FragmentText.h"

namespace smartops
{
// The cut-filter writer's attributes: for each cut-filter target its state, slope and frequency
// from the cut fit of the curve, "Off" for the other.
void writeCutFilters (FragmentText& text, const Curve& curve, const OperationSettings& settings, bool gentle);

// The Match operations' cut filters: the cut-filter writer on the reference's gated levels
// (gentle below an amount of 0.9) when either filter is a target, else both filters "Off".
void writeMatchCutFilters (FragmentText& text, const BandRecords& records, const OperationSettings& settings);
} // namespace smartops
