#pragma once

#include "dsp/core/Frame.h"

#include <cstring>
#include <type_traits>

// Dot products. The plain ones run in fixed steps with no tail loop, so callers pad their tap
// tables with zeros and keep the data side readable up to the rounded count.

// The sum of a[i] * b[i], reading count rounded up to a multiple of 8 elements of both arrays.
// Either array may be unaligned.
double dotProduct (const double* a, const double* b, int count) noexcept;

// The lane-wise sum of taps[i] * frames[i], reading count rounded up to a multiple of 4.
StereoFrame dotProductFrames (const StereoFrame* frames, const double* taps, int count) noexcept;

namespace dotProductDetail
{
inline StereoFrame loadPair (const double* source) noexcept
{
    StereoFrame pair;
    std::memcpy (&pair, source, sizeof (pair));
    return pair;
}

// The bodies of the symmetric dot products, for a count given at run time or as a constant.
template <typename Count>
double symmetricSum (const double* halfTaps, const double* data, Count count) noexcept
{
    const int half = count / 2;
    const double* mirror = data + count - 2;
    StereoFrame s0 {}, s1 {};
    int k = 0;

    // Two taps per vector: data k, k + 1 pair with their mirrors count - 1 - k, count - 2 - k.
    for (; k + 4 <= half; k += 4)
    {
        s0 += loadPair (halfTaps + k) * (loadPair (data + k) + swapLanes (loadPair (mirror - k)));
        s1 += loadPair (halfTaps + k + 2) * (loadPair (data + k + 2) + swapLanes (loadPair (mirror - k - 2)));
    }

    for (; k + 2 <= half; k += 2)
        s0 += loadPair (halfTaps + k) * (loadPair (data + k) + swapLanes (loadPair (mirror - k)));

    const StereoFrame sum = s0 + s1;
    double result = sum[0] + sum[1];

    if (k < half)
        result += halfTaps[k] * (data[k] + data[count - 1 - k]);

    return result;
}

template <typename Count>
StereoFrame symmetricSum (const StereoFrame* frames, const StereoFrame* halfTaps, Count count) noexcept
{
    const int half = count / 2;
    const StereoFrame* mirror = frames + count - 1;
    StereoFrame s0 {}, s1 {}, s2 {}, s3 {};
    int k = 0;

    for (; k + 4 <= half; k += 4)
    {
        s0 += halfTaps[k] * (frames[k] + mirror[-k]);
        s1 += halfTaps[k + 1] * (frames[k + 1] + mirror[-k - 1]);
        s2 += halfTaps[k + 2] * (frames[k + 2] + mirror[-k - 2]);
        s3 += halfTaps[k + 3] * (frames[k + 3] + mirror[-k - 3]);
    }

    for (; k < half; ++k)
        s0 += halfTaps[k] * (frames[k] + mirror[-k]);

    return (s0 + s1) + (s2 + s3);
}

// The short halfband stages (23 and 51 taps: 12 and 26 off-centre taps) run their dot products
// with the count as a constant, so that the loops unroll completely; the sums are the same.
template <int count>
using Constant = std::integral_constant<int, count>;
} // namespace dotProductDetail

// Dot products with a symmetric tap set (t[i] == t[count - 1 - i], count even), given by its first
// count / 2 taps: each tap multiplies the sum of its two data values, which halves the
// multiplications. They read exactly count data values and count / 2 taps, and differ from the
// plain sum only by rounding. Inline, so that the halfband stages' loops around them carry no
// call.
inline double symmetricDotProduct (const double* halfTaps, const double* data, int count) noexcept
{
    using namespace dotProductDetail;

    switch (count)
    {
        case 12:
            return symmetricSum (halfTaps, data, Constant<12> {});
        case 26:
            return symmetricSum (halfTaps, data, Constant<26> {});
        default:
            return symmetricSum (halfTaps, data, count);
    }
}

// The same for stereo frames, with the taps given as frames (the tap in both lanes).
inline StereoFrame symmetricDotProductFrames (const StereoFrame* frames, const StereoFrame* halfTaps,
                                              int count) noexcept
{
    using namespace dotProductDetail;

    switch (count)
    {
        case 12:
            return symmetricSum (frames, halfTaps, Constant<12> {});
        case 26:
            return symmetricSum (frames, halfTaps, Constant<26> {});
        default:
            return symmetricSum (frames, halfTaps, count);
    }
}

// Symmetric dot products of count windows that each start one frame below the one before:
// out[j] is the symmetric dot product of the tapCount frames (or values) from window - j upward,
// the first tapCount / 2 taps given as plain values. Built for AVX2 with FMA: call them only
// where kzv::dsp::cpuHasAvx2Fma() says so. Neighbouring windows share each wide load and run as
// lanes of one vector; the results differ from the single forms' only by rounding, and each
// output is the same whatever the count. Reads the tapCount frames of the windows of count
// rounded up to wideSlidingGroup outputs. For tap counts of at least wideShiftedCopyTaps the
// stereo form runs faster given a second copy of the frames, shiftedWindow standing for window
// there (null where there is none): the copies' addresses differ by 16 bytes modulo 32, so that
// every two-frame load can come from the copy where it is aligned. Where the processor has
// AVX-512F, that form runs eight outputs at a time and the mono form sixteen, in 512-bit vectors
// with the same results.
template <typename Frame>
inline constexpr int wideSlidingGroup = 8;

template <>
inline constexpr int wideSlidingGroup<StereoFrame> = 4;

inline constexpr int wideShiftedCopyTaps = 64;

void wideSlidingSymmetricDotProducts (const StereoFrame* window, const StereoFrame* shiftedWindow,
                                      const double* halfTaps, int tapCount, StereoFrame* out, int count) noexcept;
void wideSlidingSymmetricDotProducts (const double* window, const double* halfTaps, int tapCount, double* out,
                                      int count) noexcept;
