#pragma once

#include "smartops/solver/SolverTypes.h"

namespace smartops
{
// Limits a target curve to the frequency range [low, high]: beyond the first and the last point
// in range whose level lies within 18 dB of the mean over [averageLow, averageHigh], the curve
// holds that point's level (outliers at the ends are flattened), then the points outside the
// range are removed. Without a point to average over, the curve stays as it is.
void trimTargetCurve (Curve& curve, double low, double high, double averageLow, double averageHigh);
} // namespace smartops
