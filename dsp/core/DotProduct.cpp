#include "dsp/core/DotProduct.h"

#include "dsp/core/DotProductAvx2.h"

#include <algorithm>

using dotProductDetail::loadPair;

double dotProduct (const double* a, const double* b, int count) noexcept
{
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

    return (s0 + s1) + (s2 + s3);
}

namespace
{
// Whole groups straight into the output; a last part group into scratch, so that every output
// comes from the same lane arithmetic whatever the count.
template <typename Frame>
void slidingSymmetric ([[maybe_unused]] const Frame* window, [[maybe_unused]] const double* halfTaps,
                       [[maybe_unused]] int tapCount, [[maybe_unused]] Frame* out, [[maybe_unused]] int count) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    constexpr int group = wideSlidingGroup<Frame>;
    const int whole = count / group * group;

    if (whole > 0)
        dotProductAvx2::slidingSymmetric (window, halfTaps, tapCount, out, whole);

    if (whole < count)
    {
        Frame last[group];
        dotProductAvx2::slidingSymmetric (window - whole, halfTaps, tapCount, last, group);
        std::copy_n (last, count - whole, out + whole);
    }
#endif
}
} // namespace

void wideSlidingSymmetricDotProducts (const StereoFrame* window, const double* halfTaps, int tapCount, StereoFrame* out,
                                      int count) noexcept
{
    slidingSymmetric (window, halfTaps, tapCount, out, count);
}

void wideSlidingSymmetricDotProducts (const double* window, const double* halfTaps, int tapCount, double* out,
                                      int count) noexcept
{
    slidingSymmetric (window, halfTaps, tapCount, out, count);
}
