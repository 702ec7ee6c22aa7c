/*
 * Computes plain dot products in portable two-lane vectors and hands the sliding symmetric ones to
 * the AVX2 and AVX-512 kernels. A sliding call is first split into whole groups and a padded last
 * group; each piece then goes to the widest kernel its size, tap count and processor allow.
 * Outside x86 the sliding functions have empty bodies and leave out untouched.
 */
#include "dsp/core/DotProduct.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/DotProductAvx2.h"
#include "dsp/core/DotProductAvx512.h"

#include <algorithm>

using dotProductDetail::loadPair;

double dotProduct (const double* a, const double* b, int count) noexcept
{
    // Four separate sums let the multiply-adds overlap instead of each waiting for the one before.
    // Element i goes to the sum and lane given by i mod 8; a count of 10 takes two passes and
    // reads 16 elements.
    StereoFrame s0 {}, s1 {}, s2 {}, s3 {};

    for (int i = 0; i < count; i += 8)
    {
        s0 += loadPair (a + i) * loadPair (b + i);
        s1 += loadPair (a + i + 2) * loadPair (b + i + 2);
        s2 += loadPair (a + i + 4) * loadPair (b + i + 4);
        s3 += loadPair (a + i + 6) * loadPair (b + i + 6);
    }

    const StereoFrame sum = (s0 + s1) + (s2 + s3);
    return sum[0] + sum[1];
}

StereoFrame dotProductFrames (const StereoFrame* frames, const double* taps, int count) noexcept
{
    StereoFrame s0 {}, s1 {}, s2 {}, s3 {};

    for (int i = 0; i < count; i += 4)
    {
        s0 += taps[i] * frames[i];
        s1 += taps[i + 1] * frames[i + 1];
        s2 += taps[i + 2] * frames[i + 2];
        s3 += taps[i + 3] * frames[i + 3];
    }

    // Added pairwise in a fixed order; the lanes stay apart, one total per channel.
    return (s0 + s1) + (s2 + s3);
}

namespace
{
// Whole groups straight into the output; a last part group into scratch, so that every output
// comes from the same lane arithmetic whatever the count. wide (offset, to, n) fills n outputs
// from the window offset frames below the first.
template <typename Frame, typename Wide>
void inWholeGroups (Frame* out, int count, Wide&& wide) noexcept
{
    constexpr int group = wideSlidingGroup<Frame>;
    // For stereo, a count of 11 gives whole = 8: eight outputs go straight to out, then a group of
    // four runs in scratch and three are copied. A count of 0 or less calls nothing.
    const int whole = count / group * group;

    if (whole > 0)
        wide (0, out, whole);

    if (whole < count)
    {
        // The kernels write full groups, so the surplus outputs land here and not past the end of
        // out.
        Frame last[group];
        wide (whole, last, group);
        std::copy_n (last, count - whole, out + whole);
    }
}
} // namespace

void wideSlidingSymmetricDotProducts ([[maybe_unused]] const StereoFrame* window,
                                      [[maybe_unused]] const StereoFrame* shiftedWindow,
                                      [[maybe_unused]] const double* halfTaps, [[maybe_unused]] int tapCount,
                                      [[maybe_unused]] StereoFrame* out, [[maybe_unused]] int count) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // Short tap sets, or calls without a second copy, take the unaligned AVX2 kernel even where
    // AVX-512 is present.
    if (shiftedWindow != nullptr && tapCount >= wideShiftedCopyTaps)
        inWholeGroups (out, count, [=] (int offset, StereoFrame* to, int n) {
            // Pairs of groups in 512-bit vectors where the processor has them.
            const int paired = kzv::dsp::cpuHasAvx512() ? n / 8 * 8 : 0;

            if (paired > 0)
                dotProductAvx512::slidingSymmetric (window - offset, halfTaps, tapCount, to, paired);

            // Finishes what the 512-bit kernel left: n = 12 splits into 8 and 4. Both copies move
            // down by a multiple of four frames, 64 bytes, so their alignment modulo 32 holds.
            if (paired < n)
                dotProductAvx2::slidingSymmetricAligned (window - offset - paired, shiftedWindow - offset - paired,
                                                         halfTaps, tapCount, to + paired, n - paired);
        });
    else
        inWholeGroups (out, count, [=] (int offset, StereoFrame* to, int n) {
            dotProductAvx2::slidingSymmetric (window - offset, halfTaps, tapCount, to, n);
        });
#endif
}

void wideSlidingSymmetricDotProducts ([[maybe_unused]] const double* window, [[maybe_unused]] const double* halfTaps,
                                      [[maybe_unused]] int tapCount, [[maybe_unused]] double* out,
                                      [[maybe_unused]] int count) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    inWholeGroups (out, count, [=] (int offset, double* to, int n) {
        // Pairs of groups in 512-bit vectors where the processor has them.
        const int paired = kzv::dsp::cpuHasAvx512() ? n / 16 * 16 : 0;

        if (paired > 0)
            dotProductAvx512::slidingSymmetric (window - offset, halfTaps, tapCount, to, paired);

        if (paired < n)
            dotProductAvx2::slidingSymmetric (window - offset - paired, halfTaps, tapCount, to + paired, n - paired);
    });
#endif
}
