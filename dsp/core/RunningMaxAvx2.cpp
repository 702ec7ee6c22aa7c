#include "dsp/core/RunningMaxAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"
#include "dsp/core/LanesAvx2.h"

#include <immintrin.h>
#include <limits>

namespace runningMaxAvx2
{
namespace
{
// Frames j and j + 1 from base upward.
KZV_AVX2 inline __m256d twoFrames (const StereoFrame* base, int j) noexcept
{
    return _mm256_loadu_pd (reinterpret_cast<const double*> (base + j));
}

// Neighbouring entries folded: (max (e (j), e (j + 1)), max (e (j + 1), e (j + 2))).
KZV_AVX2 inline __m256d neighbours (const StereoFrame* entries, int j) noexcept
{
    return _mm256_max_pd (twoFrames (entries, j), twoFrames (entries, j + 1));
}

KZV_AVX2 inline __m256d unordered (__m256d a, __m256d b) noexcept
{
    return _mm256_cmp_pd (a, b, _CMP_UNORD_Q);
}
} // namespace

// The 128-bit form's suffix (j) folds the old entries after j and then the groups above, from the
// last down. On numbers it is max (max (e (j + 1), e (j + 2)), suffix (j + 2)), so that each pair
// (j, j + 1) follows from the pair two above in one step; the pair (6, 7) takes a NaN for the
// missing entry 8, which max () passes over to the groups above. The written frames fold one by
// one as there, and each push's maximum is max (lower, max (written, suffix)) in both. The check
// also takes in the first entry (never part of a maximum), which at worst sends a group to the
// exact one-by-one pushes.
KZV_AVX2 int pushWholeGroups (StereoFrame* entries, const StereoFrame* frames, StereoFrame* maxima, int groups,
                              const StereoFrame* later, StereoFrame* groupMaxima, StereoFrame& lower) noexcept
{
    const StereoFrame none = broadcastFrame<StereoFrame> (std::numeric_limits<double>::quiet_NaN());
    StereoFrame below = lower;
    int g = 0;

    for (; g < groups; ++g)
    {
        StereoFrame* e = entries + 8 * g;
        const StereoFrame* f = frames + 8 * g;
        StereoFrame* m = maxima + 8 * g;

        const __m256d f01 = twoFrames (f, 0), f23 = twoFrames (f, 2), f45 = twoFrames (f, 4), f67 = twoFrames (f, 6);
        const __m256d check =
            _mm256_or_pd (_mm256_or_pd (unordered (f01, twoFrames (e, 0)), unordered (f23, twoFrames (e, 2))),
                          _mm256_or_pd (unordered (f45, twoFrames (e, 4)), unordered (f67, twoFrames (e, 6))));

        if (_mm256_movemask_pd (check) != 0)
            break;

        const StereoFrame above = later[g];
        const __m256d suffix67 = _mm256_max_pd (lanesAvx2::join (e[7], none), lanesAvx2::join (above, above));
        const __m256d suffix45 = _mm256_max_pd (neighbours (e, 5), suffix67);
        const __m256d suffix23 = _mm256_max_pd (neighbours (e, 3), suffix45);
        const __m256d suffix01 = _mm256_max_pd (neighbours (e, 1), suffix23);

        StereoFrame written[8];
        written[0] = f[0];

        for (int j = 1; j < 8; ++j)
            written[j] = frameMax (written[j - 1], f[j]);

        double* stored = reinterpret_cast<double*> (e);
        _mm256_storeu_pd (stored, f01);
        _mm256_storeu_pd (stored + 4, f23);
        _mm256_storeu_pd (stored + 8, f45);
        _mm256_storeu_pd (stored + 12, f67);

        const __m256d lowest = lanesAvx2::join (below, below);
        const __m256d suffixes[4] { suffix01, suffix23, suffix45, suffix67 };
        double* out = reinterpret_cast<double*> (m);

        for (int p = 0; p < 4; ++p)
        {
            const __m256d w = lanesAvx2::join (written[2 * p], written[2 * p + 1]);
            _mm256_storeu_pd (out + 4 * p, _mm256_max_pd (lowest, _mm256_max_pd (w, suffixes[p])));
        }

        groupMaxima[g] = written[7];
        below = frameMax (below, written[7]);
    }

    lower = below;
    return g;
}
} // namespace runningMaxAvx2
#else
namespace runningMaxAvx2
{
int pushWholeGroups (StereoFrame*, const StereoFrame*, StereoFrame*, int, const StereoFrame*, StereoFrame*,
                     StereoFrame&) noexcept
{
    return 0;
}
} // namespace runningMaxAvx2
#endif
