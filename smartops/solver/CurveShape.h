#pragma once

#include "dsp/core/Modes.h"
#include "smartops/solver/SolverTypes.h"

// Small shapes of curves the solver reads: peak positions between points, band types, and the
// frequency limits every fitted value stays within.
namespace smartops
{
inline constexpr double lowestFitFrequency = 10.0;     // Hz
inline constexpr double highestFitFrequency = 40000.0; // Hz
inline constexpr double solverRate = 192000.0;         // the rate the solver's bank runs at

// log10 of the fit's frequency limits.
double lowestLogFrequency() noexcept;
double highestLogFrequency() noexcept;

// The vertex of the parabola through three levels at consecutive points, in points relative to
// the middle one: 0.5 (a - c) / (a - 2b + c). Levels on a line (no vertex) give 0.
double parabolicPeakOffset (double a, double b, double c) noexcept;

// log10 of the frequency at offset t from the middle point, interpolated in log frequency
// towards the left neighbour (t < 0) or the right one. A neighbour at a frequency that has no
// logarithm (0 Hz) leaves the middle frequency. The middle frequency must be positive.
double interpolateLogFrequency (double t, double left, double middle, double right) noexcept;

// A bell, or a shelf: "Low S" below 2000 Hz, "High S" from there on.
BandType chooseBandType (BandKind kind, double logFrequency) noexcept;

// "Low S", "Bell", "High S".
const char* bandTypeName (BandType type) noexcept;

// The mean level of the curve's points (0 for an empty curve).
double meanLevel (const Curve& curve) noexcept;

// The points whose frequency is a positive finite number and whose level is finite: only they
// have a place on a logarithmic axis.
Curve positiveFrequencyPoints (const Curve& curve);

// dB and back.
double decibelsToLinear (double decibels) noexcept;
double linearToDecibels (double gain) noexcept; // -inf for 0, NaN below
} // namespace smartops
