#pragma once

#include "dsp/Frame.h"

// Dot products of the halfband stages. Both run in fixed steps with no tail loop, so callers
// pad their tap tables with zeros and keep the data side readable up to the rounded count.

// The sum of a[i] * b[i], reading count rounded up to a multiple of 8 elements of both arrays.
// Either array may be unaligned.
double dotProduct (const double* a, const double* b, int count) noexcept;

// The lane-wise sum of taps[i] * frames[i], reading count rounded up to a multiple of 4.
StereoFrame dotProductFrames (const StereoFrame* frames, const double* taps, int count) noexcept;

// Dot products with a symmetric tap set (t[i] == t[count - 1 - i], count even), given by its first
// count / 2 taps: each tap multiplies the sum of its two data values, which halves the
// multiplications. They read exactly count data values and count / 2 taps, and differ from the
// plain sum only by rounding.
double symmetricDotProduct (const double* halfTaps, const double* data, int count) noexcept;

// The same for stereo frames, with the taps given as frames (the tap in both lanes).
StereoFrame symmetricDotProductFrames (const StereoFrame* frames, const StereoFrame* halfTaps, int count) noexcept;
