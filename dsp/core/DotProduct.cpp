#include "dsp/core/DotProduct.h"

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
