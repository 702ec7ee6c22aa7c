#pragma once

#include "dsp/core/Decibels.h"

// The window functions of the analyser and of the halfband design, and the fixed level
// constants shared by the whole engine (with the decibel conversions they come from).

// Window `type` at relative position x in [0, 1] (x = i / (N - 1) for sample i of N):
// 1 four-term Blackman-Harris, 2 seven-term cosine sum, 3 Hann, 4 sinc, anything else rectangular.
double windowValue (double x, int type) noexcept;

// sqrt (N * sum of squared window values), accumulated in single precision.
float windowEnergyNorm (int size, const float* window) noexcept;

// sqrt (sum of window values / N), accumulated in single precision.
float windowMeanRoot (int size, const float* window) noexcept;

// Defined through the conversion rather than as literals so they match it to the last digit.
inline const double gainMinus120Db = decibelsToGain (-120.0);
inline const double gainMinus200Db = decibelsToGain (-200.0);
inline const double gainMinus60Db = decibelsToGain (-60.0);
inline const double gainPlus6Db = decibelsToGain (6.0);
inline const double gainPlus38Db = decibelsToGain (38.0);
inline const double gainPlus10Db = decibelsToGain (10.0);
inline const double gainPlus10DbSquared = gainPlus10Db * gainPlus10Db;
