/*
 * Copies sub-blocks between the host's separate channels and interleaved or mono double-precision
 * frames. Where SSE2 is available, the loadQuads and storeQuads overloads take as many whole
 * groups as fit and return how many frames they handled; a scalar loop then finishes the rest, or
 * does everything on other targets. While loading, one running mask or flag gathers the verdict on
 * the samples, and finishLoading acts on it once at the end. Storing makes no such check.
 */
#include "product/BlockLoading.h"

#include "dsp/core/BlockSanitiser.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Zeroes the frames after the count, or every frame when a loaded sample was not sane.
template <typename Frame>
void finishLoading (SampleBlock<Frame>& block, int loaded, bool sane) noexcept
{
    // With 20 sane frames loaded, clearing starts at frame 20. If even one sample failed, it
    // starts at frame 0 and wipes what was just loaded.
    std::fill (block.frames + (sane ? loaded : 0), block.frames + SampleBlock<Frame>::capacity, Frame {});
}

#if defined(__SSE2__)
// All ones in a lane whose magnitude is below the limit, zero otherwise (NaN included). The limit
// is exact in single precision, and widening is exact, so both widths decide as isSaneSample().
inline __m128 saneLanes (__m128 x) noexcept
{
    // Clearing the sign bit gives the magnitude, so one comparison covers both signs. The
    // comparison is an ordered one: NaN fails it, and infinity is not below the limit.
    const __m128 magnitude = _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
    return _mm_cmplt_ps (magnitude, _mm_set1_ps ((float) largestSaneSample));
}

using sanitiser_detail::saneLanes;

inline bool allLanes (__m128 mask) noexcept
{
    // movemask collects the top bit of each lane: 0xf means all four passed, 0x7 that the last one
    // failed.
    return _mm_movemask_ps (mask) == 0xf;
}

inline bool allLanes (__m128d mask) noexcept
{
    return _mm_movemask_pd (mask) == 0x3;
}

// The starting value for a mask that is narrowed by AND. The argument's value is unused; its type
// picks the vector width.
inline __m128 allOnes (float) noexcept
{
    return _mm_castsi128_ps (_mm_set1_epi32 (-1));
}

inline __m128d allOnes (double) noexcept
{
    return _mm_castsi128_pd (_mm_set1_epi32 (-1));
}

// Four frames from four samples of each channel.
inline int loadQuads (StereoFrame* frames, const float* left, const float* right, int n, __m128& sane) noexcept
{
    // The count returned is the largest multiple of four not above n: for n = 10 it is 8, and the
    // caller handles frames 8 and 9.
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        const __m128 l = _mm_loadu_ps (left + i), r = _mm_loadu_ps (right + i);
        // The verdict is accumulated and not tested here, so the loop has no branch on the data. A
        // lane that has once gone to zero stays zero.
        sane = _mm_and_ps (sane, _mm_and_ps (saneLanes (l), saneLanes (r)));
        // Interleaving gives low = l0 r0 l1 r1 and high = l2 r2 l3 r3. The widening conversion
        // reads only the lower two lanes, so movehl first brings the upper pair down for the
        // second and fourth frames.
        const __m128 low = _mm_unpacklo_ps (l, r), high = _mm_unpackhi_ps (l, r);
        frames[i] = (StereoFrame) _mm_cvtps_pd (low);
        frames[i + 1] = (StereoFrame) _mm_cvtps_pd (_mm_movehl_ps (low, low));
        frames[i + 2] = (StereoFrame) _mm_cvtps_pd (high);
        frames[i + 3] = (StereoFrame) _mm_cvtps_pd (_mm_movehl_ps (high, high));
    }

    return i;
}

inline int loadQuads (StereoFrame* frames, const double* left, const double* right, int n, __m128d& sane) noexcept
{
    int i = 0;

    for (; i + 2 <= n; i += 2)
    {
        const __m128d l = _mm_loadu_pd (left + i), r = _mm_loadu_pd (right + i);
        sane = _mm_and_pd (sane, _mm_and_pd (saneLanes (l), saneLanes (r)));
        // Doubles need no widening: the low halves make frame l0 r0, the high halves l1 r1.
        frames[i] = (StereoFrame) _mm_unpacklo_pd (l, r);
        frames[i + 1] = (StereoFrame) _mm_unpackhi_pd (l, r);
    }

    return i;
}

inline int loadQuads (MonoFrame* frames, const float* samples, int n, __m128& sane) noexcept
{
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (samples + i);
        sane = _mm_and_ps (sane, saneLanes (x));
        // The aligned store needs a 16-byte boundary. Since i advances by four doubles, each
        // address here is as aligned as the start of the block's frames. The host's samples carry
        // no such promise and are read with the unaligned load.
        _mm_store_pd (frames + i, _mm_cvtps_pd (x));
        _mm_store_pd (frames + i + 2, _mm_cvtps_pd (_mm_movehl_ps (x, x)));
    }

    return i;
}

inline int loadQuads (MonoFrame* frames, const double* samples, int n, __m128d& sane) noexcept
{
    int i = 0;

    for (; i + 2 <= n; i += 2)
    {
        const __m128d x = _mm_loadu_pd (samples + i);
        sane = _mm_and_pd (sane, saneLanes (x));
        _mm_store_pd (frames + i, x);
    }

    return i;
}

inline int storeQuads (const StereoFrame* frames, float* left, float* right, int n) noexcept
{
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        // Narrowing leaves its two results in the lower lanes, and movelh joins two frames into l0
        // r0 l1 r1; second holds l2 r2 l3 r3 in the same way.
        const __m128 first = _mm_movelh_ps (_mm_cvtpd_ps ((__m128d) frames[i]), _mm_cvtpd_ps ((__m128d) frames[i + 1]));
        const __m128 second =
            _mm_movelh_ps (_mm_cvtpd_ps ((__m128d) frames[i + 2]), _mm_cvtpd_ps ((__m128d) frames[i + 3]));
        // Lanes 0 and 2 of both halves are the left samples, l0 l1 l2 l3; the right channel takes
        // lanes 1 and 3.
        _mm_storeu_ps (left + i, _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0)));

        if (right != nullptr)
            _mm_storeu_ps (right + i, _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1)));
    }

    return i;
}

inline int storeQuads (const StereoFrame* frames, double* left, double* right, int n) noexcept
{
    int i = 0;

    for (; i + 2 <= n; i += 2)
    {
        const __m128d first = (__m128d) frames[i], second = (__m128d) frames[i + 1];
        _mm_storeu_pd (left + i, _mm_unpacklo_pd (first, second));

        if (right != nullptr)
            _mm_storeu_pd (right + i, _mm_unpackhi_pd (first, second));
    }

    return i;
}

inline int storeQuads (const MonoFrame* frames, float* samples, int n) noexcept
{
    int i = 0;

    // Two pairs of doubles are narrowed and joined into one write of four floats.
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (samples + i, _mm_movelh_ps (_mm_cvtpd_ps (_mm_load_pd (frames + i)),
                                                   _mm_cvtpd_ps (_mm_load_pd (frames + i + 2))));

    return i;
}

inline int storeQuads (const MonoFrame* frames, double* samples, int n) noexcept
{
    int i = 0;

    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd (samples + i, _mm_load_pd (frames + i));

    return i;
}
#endif
} // namespace

template <typename Sample>
void loadFrames (StereoBlock& block, const Sample* left, const Sample* right) noexcept
{
    const int n = block.usedFrames();
    int i = 0;
    bool sane = true;

#if defined(__SSE2__)
    // The empty sample selects the mask type, four lanes for float and two for double, and with it
    // the loadQuads overload below.
    auto saneSoFar = allOnes (Sample {});
    i = loadQuads (block.frames, left, right, n, saneSoFar);
    sane = allLanes (saneSoFar);
#endif

    // Takes over where the vector loop stopped: for 30 float frames that is 28, leaving two. The
    // flag continues from the vector verdict, so a bad sample in either part silences the block.
    for (; i < n; ++i)
    {
        block[i] = StereoFrame { (double) left[i], (double) right[i] };
        sane = sane && isSaneFrame (block[i]);
    }

    // Called for a full block as well, since an insane sample must still clear it.
    finishLoading (block, n, sane);
}

template <typename Sample>
void loadFrames (MonoBlock& block, const Sample* samples) noexcept
{
    const int n = block.usedFrames();
    int i = 0;
    bool sane = true;

#if defined(__SSE2__)
    auto saneSoFar = allOnes (Sample {});
    i = loadQuads (block.frames, samples, n, saneSoFar);
    sane = allLanes (saneSoFar);
#endif

    for (; i < n; ++i)
    {
        // A bad sample is written to the block first and removed by finishLoading, so the block
        // must not be used before that call.
        block[i] = (double) samples[i];
        sane = sane && isSaneFrame (block[i]);
    }

    finishLoading (block, n, sane);
}

template <typename Sample>
void storeFrames (const StereoBlock& block, Sample* left, Sample* right) noexcept
{
    const int n = block.usedFrames();
    int i = 0;

#if defined(__SSE2__)
    i = storeQuads (block.frames, left, right, n);
#endif

    // Finishes the frames storeQuads left, with the same test for a missing right channel.
    for (; i < n; ++i)
    {
        left[i] = (Sample) block[i][0];

        if (right != nullptr)
            right[i] = (Sample) block[i][1];
    }
}

template <typename Sample>
void storeFrames (const MonoBlock& block, Sample* samples) noexcept
{
    const int n = block.usedFrames();
    int i = 0;

#if defined(__SSE2__)
    i = storeQuads (block.frames, samples, n);
#endif

    for (; i < n; ++i)
        samples[i] = (Sample) block[i];
}

// The header only declares the templates, so these instantiations are what other sources link
// against. Another sample type would need its own lines here.
template void loadFrames (StereoBlock&, const float*, const float*) noexcept;
template void loadFrames (StereoBlock&, const double*, const double*) noexcept;
template void loadFrames (MonoBlock&, const float*) noexcept;
template void loadFrames (MonoBlock&, const double*) noexcept;
template void storeFrames (const StereoBlock&, float*, float*) noexcept;
template void storeFrames (const StereoBlock&, double*, double*) noexcept;
template void storeFrames (const MonoBlock&, float*) noexcept;
template void storeFrames (const MonoBlock&, double*) noexcept;
