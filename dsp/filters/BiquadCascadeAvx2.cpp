#include "dsp/filters/BiquadCascadeAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"
#include "dsp/core/LanesAvx2.h"

#include <immintrin.h>

namespace biquadCascadeAvx2
{
namespace
{
using lanesAvx2::highHalf;
using lanesAvx2::join;
using lanesAvx2::lowHalf;

// How many frames the second section of a pair runs behind the first. Its input is the first's
// output from that many steps before, read back from the block, so that the path from one
// section's output to the other's through memory and the section's sum spans that many steps
// and the pair advances at the pace of one recursion (one fused multiply-add per frame).
constexpr int lag = 7;

struct Coefficients
{
    __m128d b0, b1, b2, A1, A2;
};

struct State
{
    __m128d x1, x2, y1, y2;
};

KZV_AVX2_FMA inline Coefficients coefficientsOf (const BiquadSection<StereoFrame>& s) noexcept
{
    return { _mm_set1_pd (s.b0), _mm_set1_pd (s.b1), _mm_set1_pd (s.b2), _mm_set1_pd (s.A1), _mm_set1_pd (s.A2) };
}

KZV_AVX2_FMA inline State stateOf (const BiquadSection<StereoFrame>& s) noexcept
{
    return { (__m128d) s.x1, (__m128d) s.x2, (__m128d) s.y1, (__m128d) s.y2 };
}

KZV_AVX2_FMA inline void store (const State& state, BiquadSection<StereoFrame>& s) noexcept
{
    s.x1 = (StereoFrame) state.x1;
    s.x2 = (StereoFrame) state.x2;
    s.y1 = (StereoFrame) state.y1;
    s.y2 = (StereoFrame) state.y2;
}

// b0 u + b1 x1 + b2 x2 + A2 y2 + A1 y1 in that order, y1 last: the same operations in both widths.
KZV_AVX2_FMA inline __m128d output (const Coefficients& c, __m128d u, const State& s) noexcept
{
    const __m128d inputs = _mm_fmadd_pd (c.b2, s.x2, _mm_fmadd_pd (c.b1, s.x1, _mm_mul_pd (c.b0, u)));
    return _mm_fmadd_pd (c.A1, s.y1, _mm_fmadd_pd (c.A2, s.y2, inputs));
}

// One section over frames first .. last - 1 in place.
KZV_AVX2_FMA void runSingle (const Coefficients& c, State& s, StereoFrame* frames, int first, int last) noexcept
{
    for (int k = first; k < last; ++k)
    {
        const __m128d u = (__m128d) frames[k];
        const __m128d y = output (c, u, s);
        s.x2 = s.x1;
        s.x1 = u;
        s.y2 = s.y1;
        s.y1 = y;
        frames[k] = (StereoFrame) y;
    }
}

// Sections a and b (b after a) over n frames in place: a alone over the first lag frames, then a
// at frame k beside b at frame k - lag, then b alone over the last lag frames.
KZV_AVX2_FMA void runPair (BiquadSection<StereoFrame>& a, BiquadSection<StereoFrame>& b, StereoFrame* frames,
                           int n) noexcept
{
    const Coefficients ca = coefficientsOf (a), cb = coefficientsOf (b);
    State sa = stateOf (a), sb = stateOf (b);

    if (n <= lag)
    {
        runSingle (ca, sa, frames, 0, n);
        runSingle (cb, sb, frames, 0, n);
        store (sa, a);
        store (sb, b);
        return;
    }

    runSingle (ca, sa, frames, 0, lag);

    const __m256d b0 = join (ca.b0, cb.b0), b1 = join (ca.b1, cb.b1), b2 = join (ca.b2, cb.b2);
    const __m256d A1 = join (ca.A1, cb.A1), A2 = join (ca.A2, cb.A2);
    __m256d x1 = join (sa.x1, sb.x1), x2 = join (sa.x2, sb.x2), y1 = join (sa.y1, sb.y1), y2 = join (sa.y2, sb.y2);

    for (int k = lag; k < n; ++k)
    {
        const __m256d u = join ((__m128d) frames[k], (__m128d) frames[k - lag]);
        const __m256d inputs = _mm256_fmadd_pd (b2, x2, _mm256_fmadd_pd (b1, x1, _mm256_mul_pd (b0, u)));
        const __m256d y = _mm256_fmadd_pd (A1, y1, _mm256_fmadd_pd (A2, y2, inputs));
        x2 = x1;
        x1 = u;
        y2 = y1;
        y1 = y;
        frames[k] = (StereoFrame) lowHalf (y);
        frames[k - lag] = (StereoFrame) highHalf (y);
    }

    sa = { lowHalf (x1), lowHalf (x2), lowHalf (y1), lowHalf (y2) };
    sb = { highHalf (x1), highHalf (x2), highHalf (y1), highHalf (y2) };
    runSingle (cb, sb, frames, n - lag, n);
    store (sa, a);
    store (sb, b);
}

// The mono form: a pair's two sections are the two lanes of one 128-bit vector, and a single
// section runs in both lanes of one.
KZV_AVX2_FMA inline Coefficients pairCoefficients (const BiquadSection<MonoFrame>& a,
                                                   const BiquadSection<MonoFrame>& b) noexcept
{
    return { _mm_set_pd (b.b0, a.b0), _mm_set_pd (b.b1, a.b1), _mm_set_pd (b.b2, a.b2), _mm_set_pd (b.A1, a.A1),
             _mm_set_pd (b.A2, a.A2) };
}

KZV_AVX2_FMA inline State pairState (const BiquadSection<MonoFrame>& a, const BiquadSection<MonoFrame>& b) noexcept
{
    return { _mm_set_pd (b.x1, a.x1), _mm_set_pd (b.x2, a.x2), _mm_set_pd (b.y1, a.y1), _mm_set_pd (b.y2, a.y2) };
}

KZV_AVX2_FMA inline void storeLane (const State& state, BiquadSection<MonoFrame>& s, int lane) noexcept
{
    alignas (16) double x1[2], x2[2], y1[2], y2[2];
    _mm_store_pd (x1, state.x1);
    _mm_store_pd (x2, state.x2);
    _mm_store_pd (y1, state.y1);
    _mm_store_pd (y2, state.y2);
    s.x1 = x1[lane];
    s.x2 = x2[lane];
    s.y1 = y1[lane];
    s.y2 = y2[lane];
}

// One section (in both lanes) over frames first .. last - 1 in place.
KZV_AVX2_FMA void runSingle (const Coefficients& c, State& s, double* frames, int first, int last) noexcept
{
    for (int k = first; k < last; ++k)
    {
        const __m128d u = _mm_set1_pd (frames[k]);
        const __m128d y = output (c, u, s);
        s.x2 = s.x1;
        s.x1 = u;
        s.y2 = s.y1;
        s.y1 = y;
        _mm_store_sd (frames + k, y);
    }
}

KZV_AVX2_FMA void runPair (BiquadSection<MonoFrame>& a, BiquadSection<MonoFrame>& b, double* frames, int n) noexcept
{
    const Coefficients ca = pairCoefficients (a, a), cb = pairCoefficients (b, b);
    State sa = pairState (a, a), sb = pairState (b, b);

    if (n <= lag)
    {
        runSingle (ca, sa, frames, 0, n);
        runSingle (cb, sb, frames, 0, n);
        storeLane (sa, a, 0);
        storeLane (sb, b, 0);
        return;
    }

    runSingle (ca, sa, frames, 0, lag);

    // Lane 0 runs a at frame k, lane 1 b at frame k - lag.
    const Coefficients c = pairCoefficients (a, b);
    State s { _mm_move_sd (sb.x1, sa.x1), _mm_move_sd (sb.x2, sa.x2), _mm_move_sd (sb.y1, sa.y1),
              _mm_move_sd (sb.y2, sa.y2) };

    for (int k = lag; k < n; ++k)
    {
        const __m128d u = _mm_loadh_pd (_mm_load_sd (frames + k), frames + k - lag);
        const __m128d y = output (c, u, s);
        s.x2 = s.x1;
        s.x1 = u;
        s.y2 = s.y1;
        s.y1 = y;
        _mm_store_sd (frames + k, y);
        _mm_storeh_pd (frames + k - lag, y);
    }

    sa = { _mm_unpacklo_pd (s.x1, s.x1), _mm_unpacklo_pd (s.x2, s.x2), _mm_unpacklo_pd (s.y1, s.y1),
           _mm_unpacklo_pd (s.y2, s.y2) };
    sb = { _mm_unpackhi_pd (s.x1, s.x1), _mm_unpackhi_pd (s.x2, s.x2), _mm_unpackhi_pd (s.y1, s.y1),
           _mm_unpackhi_pd (s.y2, s.y2) };
    runSingle (cb, sb, frames, n - lag, n);
    storeLane (sa, a, 0);
    storeLane (sb, b, 0);
}
} // namespace

void process (BiquadSection<StereoFrame>* sections, int count, StereoFrame* frames, int n) noexcept
{
    if (n <= 0)
        return;

    int i = 0;

    for (; i + 2 <= count; i += 2)
        runPair (sections[i], sections[i + 1], frames, n);

    if (i < count)
    {
        const Coefficients c = coefficientsOf (sections[i]);
        State s = stateOf (sections[i]);
        runSingle (c, s, frames, 0, n);
        store (s, sections[i]);
    }
}

void process (BiquadSection<MonoFrame>* sections, int count, double* frames, int n) noexcept
{
    if (n <= 0)
        return;

    int i = 0;

    for (; i + 2 <= count; i += 2)
        runPair (sections[i], sections[i + 1], frames, n);

    if (i < count)
    {
        const Coefficients c = pairCoefficients (sections[i], sections[i]);
        State s = pairState (sections[i], sections[i]);
        runSingle (c, s, frames, 0, n);
        storeLane (s, sections[i], 0);
    }
}
} // namespace biquadCascadeAvx2
#else
namespace biquadCascadeAvx2
{
void process (BiquadSection<StereoFrame>*, int, StereoFrame*, int) noexcept {}
void process (BiquadSection<MonoFrame>*, int, double*, int) noexcept {}
} // namespace biquadCascadeAvx2
#endif
