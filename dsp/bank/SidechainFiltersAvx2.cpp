#include "dsp/bank/SidechainFiltersAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"
#include "dsp/filters/BiquadStepAvx2.h"

#include "dsp/core/LanesAvx2.h"

#include <immintrin.h>

#include <array>
#include <utility>

namespace sidechainFiltersAvx2
{
namespace
{
using lanesAvx2::halves;
using lanesAvx2::highHalf;
using lanesAvx2::join;
using lanesAvx2::lowHalf;

using biquadStepAvx2::sectionOutput;

// Every tap filters the same input, so after a pass's first two frames each tap's input history
// (x1, x2) is the input's last two frames: the tap loops read them from the input instead of keeping
// them per tap, which leaves enough registers for three pairs of taps.

// Two stereo taps in the halves of 256-bit vectors: coefficients, output factor and output state.
struct TapPair
{
    __m256d b0, b1, b2, A1, A2, scale;
    __m256d y1, y2;
};

// One stereo tap, or one section of a chain, in a 128-bit vector.
struct Tap
{
    __m128d b0, b1, b2, A1, A2, scale;
    __m128d y1, y2;
};

// Four mono taps in the lanes of 256-bit vectors; lanes without a tap run a section of zeros.
using TapQuad = TapPair;

// One frame of the taps t.
template <typename Taps, typename Vector>
KZV_AVX2 inline Vector step (Taps& t, Vector u, Vector x1, Vector x2) noexcept
{
    const Vector y = sectionOutput (t.b0, t.b1, t.b2, t.A1, t.A2, u, x1, x2, t.y1, t.y2);
    t.y2 = t.y1;
    t.y1 = y;
    return y;
}

KZV_AVX2 inline Tap tapOf (const BiquadSection<StereoFrame>& s, double scale) noexcept
{
    return { _mm_set1_pd (s.b0), _mm_set1_pd (s.b1),  _mm_set1_pd (s.b2), _mm_set1_pd (s.A1),
             _mm_set1_pd (s.A2), _mm_set1_pd (scale), (__m128d) s.y1,     (__m128d) s.y2 };
}

// A section of zeros: it outputs zeros whatever its input.
KZV_AVX2 inline Tap zeroTap() noexcept
{
    const __m128d zero = _mm_setzero_pd();
    return { zero, zero, zero, zero, zero, zero, zero, zero };
}

KZV_AVX2 inline __m256d broadcastFrame (const StereoFrame* frame) noexcept
{
    return _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (frame));
}

KZV_AVX2 inline void writePair (StereoFrame* const* out, int p, int k, __m256d y) noexcept
{
    out[2 * p][k] = lowHalf (y);
    out[2 * p + 1][k] = highHalf (y);
}

// The taps over the band input: two at a time in 256-bit vectors (tap 2p in the low half), one more
// in a 128-bit vector for an odd count.
template <int taps>
KZV_AVX2 void filterTaps (const SidechainPass<StereoFrame>& pass) noexcept
{
    constexpr int pairs = taps / 2;
    constexpr bool single = taps % 2 == 1;
    constexpr int slots = pairs > 0 ? pairs : 1;
    const int n = pass.frames;
    const StereoFrame* in = pass.bandInput;

    TapPair pair[slots];
    __m256d x1[slots], x2[slots];
    StereoFrame* out[taps > 0 ? taps : 1];

    _Pragma ("GCC unroll 4") for (int p = 0; p < pairs; ++p)
    {
        const SidechainTap<StereoFrame>& low = pass.taps[2 * p];
        const SidechainTap<StereoFrame>& high = pass.taps[2 * p + 1];
        const BiquadSection<StereoFrame>& a = *low.section;
        const BiquadSection<StereoFrame>& b = *high.section;
        pair[p] = { halves (a.b0, b.b0), halves (a.b1, b.b1), halves (a.b2, b.b2),
                    halves (a.A1, b.A1), halves (a.A2, b.A2), halves (low.scale, high.scale),
                    join (a.y1, b.y1),   join (a.y2, b.y2) };
        x1[p] = join (a.x1, b.x1);
        x2[p] = join (a.x2, b.x2);
    }

    for (int t = 0; t < taps; ++t)
        out[t] = pass.taps[t].out;

    Tap last {};
    __m128d lastX1 {}, lastX2 {};

    if constexpr (single)
    {
        const SidechainTap<StereoFrame>& tap = pass.taps[taps - 1];
        last = tapOf (*tap.section, tap.scale);
        lastX1 = (__m128d) tap.section->x1;
        lastX2 = (__m128d) tap.section->x2;
    }

    // The first two frames with each tap's own history.
    for (int k = 0; k < n && k < 2; ++k)
    {
        const __m256d u = broadcastFrame (in + k);

        _Pragma ("GCC unroll 4") for (int p = 0; p < pairs; ++p)
        {
            writePair (out, p, k, _mm256_mul_pd (step (pair[p], u, x1[p], x2[p]), pair[p].scale));
            x2[p] = x1[p];
            x1[p] = u;
        }

        if constexpr (single)
        {
            const __m128d v = (__m128d) in[k];
            out[taps - 1][k] = (StereoFrame) _mm_mul_pd (step (last, v, lastX1, lastX2), last.scale);
            lastX2 = lastX1;
            lastX1 = v;
        }
    }

    for (int k = 2; k < n; ++k)
    {
        const __m256d u = broadcastFrame (in + k), p1 = broadcastFrame (in + k - 1), p2 = broadcastFrame (in + k - 2);

        _Pragma ("GCC unroll 4") for (int p = 0; p < pairs; ++p)
            writePair (out, p, k, _mm256_mul_pd (step (pair[p], u, p1, p2), pair[p].scale));

        if constexpr (single)
            out[taps - 1][k] = (StereoFrame) _mm_mul_pd (
                step (last, (__m128d) in[k], (__m128d) in[k - 1], (__m128d) in[k - 2]), last.scale);
    }

    if (n > 2)
    {
        _Pragma ("GCC unroll 4") for (int p = 0; p < pairs; ++p)
        {
            x1[p] = broadcastFrame (in + n - 1);
            x2[p] = broadcastFrame (in + n - 2);
        }

        lastX1 = (__m128d) in[n - 1];
        lastX2 = (__m128d) in[n - 2];
    }

    _Pragma ("GCC unroll 4") for (int p = 0; p < pairs; ++p)
    {
        BiquadSection<StereoFrame>& a = *pass.taps[2 * p].section;
        BiquadSection<StereoFrame>& b = *pass.taps[2 * p + 1].section;
        a.x1 = lowHalf (x1[p]);
        a.x2 = lowHalf (x2[p]);
        a.y1 = lowHalf (pair[p].y1);
        a.y2 = lowHalf (pair[p].y2);
        b.x1 = highHalf (x1[p]);
        b.x2 = highHalf (x2[p]);
        b.y1 = highHalf (pair[p].y1);
        b.y2 = highHalf (pair[p].y2);
    }

    if constexpr (single)
    {
        BiquadSection<StereoFrame>& s = *pass.taps[taps - 1].section;
        s.x1 = (StereoFrame) lastX1;
        s.x2 = (StereoFrame) lastX2;
        s.y1 = (StereoFrame) last.y1;
        s.y2 = (StereoFrame) last.y2;
    }
}

// One chained section from in to out, then times scale.
KZV_AVX2 void filterSection (BiquadSection<StereoFrame>& section, const StereoFrame* in, StereoFrame* out, int n,
                             double scale) noexcept
{
    Tap s = tapOf (section, scale);
    __m128d x1 = (__m128d) section.x1, x2 = (__m128d) section.x2;

    for (int k = 0; k < n; ++k)
    {
        const __m128d u = (__m128d) in[k];
        out[k] = (StereoFrame) _mm_mul_pd (step (s, u, x1, x2), s.scale);
        x2 = x1;
        x1 = u;
    }

    section.x1 = (StereoFrame) x1;
    section.x2 = (StereoFrame) x2;
    section.y1 = (StereoFrame) s.y1;
    section.y2 = (StereoFrame) s.y2;
}

// How many frames the second half of a split chain runs behind the first: it reads the first
// half's output from the block that many steps after it was written, so that the first half's
// chain of sections lies off the loop's critical path.
constexpr int chainLag = 4;

// count chained sections (2 to 6) from in to out, then times scale: the first half of the
// sections (the larger for an odd count) in the low halves of 256-bit vectors at frame k, the second
// half in the high halves at frame k - chainLag; the first half alone over the first chainLag frames
// and the second half alone over the last ones. The odd count's spare high lane runs zeros.
template <int count>
KZV_AVX2 void filterSplitChain (BiquadSection<StereoFrame>* const* sections, const StereoFrame* in, StereoFrame* out,
                                int n, double scale) noexcept
{
    constexpr int first = (count + 1) / 2, second = count / 2;
    const __m128d factor = _mm_set1_pd (scale);
    Tap a[first], b[first];
    __m128d ax1[first], ax2[first], bx1[first], bx2[first];

    _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j)
    {
        a[j] = tapOf (*sections[j], 1.0);
        ax1[j] = (__m128d) sections[j]->x1;
        ax2[j] = (__m128d) sections[j]->x2;
        b[j] = zeroTap();
        bx1[j] = bx2[j] = _mm_setzero_pd();

        if (j < second)
        {
            b[j] = tapOf (*sections[first + j], 1.0);
            bx1[j] = (__m128d) sections[first + j]->x1;
            bx2[j] = (__m128d) sections[first + j]->x2;
        }
    }

    const int head = n < chainLag ? n : chainLag;

    for (int k = 0; k < head; ++k)
    {
        __m128d v = (__m128d) in[k];

        _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j)
        {
            const __m128d y = step (a[j], v, ax1[j], ax2[j]);
            ax2[j] = ax1[j];
            ax1[j] = v;
            v = y;
        }

        out[k] = (StereoFrame) v;
    }

    if (n > chainLag)
    {
        TapPair c[first];
        __m256d x1[first], x2[first];

        _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j)
        {
            c[j] = {
                join (a[j].b0, b[j].b0), join (a[j].b1, b[j].b1), join (a[j].b2, b[j].b2), join (a[j].A1, b[j].A1),
                join (a[j].A2, b[j].A2), _mm256_setzero_pd(),     join (a[j].y1, b[j].y1), join (a[j].y2, b[j].y2)
            };
            x1[j] = join (ax1[j], bx1[j]);
            x2[j] = join (ax2[j], bx2[j]);
        }

        for (int k = chainLag; k < n; ++k)
        {
            __m256d v = join ((__m128d) in[k], (__m128d) out[k - chainLag]), last = v;

            _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j)
            {
                const __m256d y = step (c[j], v, x1[j], x2[j]);
                x2[j] = x1[j];
                x1[j] = v;
                v = y;

                if (j == second - 1)
                    last = y;
            }

            out[k] = lowHalf (v);
            out[k - chainLag] = (StereoFrame) _mm_mul_pd ((__m128d) highHalf (last), factor);
        }

        _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j)
        {
            a[j].y1 = (__m128d) lowHalf (c[j].y1);
            a[j].y2 = (__m128d) lowHalf (c[j].y2);
            ax1[j] = (__m128d) lowHalf (x1[j]);
            ax2[j] = (__m128d) lowHalf (x2[j]);
            b[j].y1 = (__m128d) highHalf (c[j].y1);
            b[j].y2 = (__m128d) highHalf (c[j].y2);
            bx1[j] = (__m128d) highHalf (x1[j]);
            bx2[j] = (__m128d) highHalf (x2[j]);
        }
    }

    for (int k = n - head; k < n; ++k)
    {
        __m128d v = (__m128d) out[k];

        _Pragma ("GCC unroll 4") for (int j = 0; j < second; ++j)
        {
            const __m128d y = step (b[j], v, bx1[j], bx2[j]);
            bx2[j] = bx1[j];
            bx1[j] = v;
            v = y;
        }

        out[k] = (StereoFrame) _mm_mul_pd (v, factor);
    }

    _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j)
    {
        BiquadSection<StereoFrame>& s = *sections[j];
        s.x1 = (StereoFrame) ax1[j];
        s.x2 = (StereoFrame) ax2[j];
        s.y1 = (StereoFrame) a[j].y1;
        s.y2 = (StereoFrame) a[j].y2;

        if (j < second)
        {
            BiquadSection<StereoFrame>& t = *sections[first + j];
            t.x1 = (StereoFrame) bx1[j];
            t.x2 = (StereoFrame) bx2[j];
            t.y1 = (StereoFrame) b[j].y1;
            t.y2 = (StereoFrame) b[j].y2;
        }
    }
}

// One value of four taps' sections (0 where there is no tap) as the lanes of a vector.
template <typename Member>
KZV_AVX2 inline __m256d quadOf (const SidechainTap<MonoFrame>* const (&lanes)[4], Member member) noexcept
{
    double v[4];

    for (int i = 0; i < 4; ++i)
        v[i] = lanes[i] != nullptr ? lanes[i]->section->*member : 0.0;

    return _mm256_set_pd (v[3], v[2], v[1], v[0]);
}

KZV_AVX2 inline __m256d scalesOf (const SidechainTap<MonoFrame>* const (&lanes)[4]) noexcept
{
    double v[4];

    for (int i = 0; i < 4; ++i)
        v[i] = lanes[i] != nullptr ? lanes[i]->scale : 0.0;

    return _mm256_set_pd (v[3], v[2], v[1], v[0]);
}

// Lanes of tap 4q + i go to out[4q + i][k] for the taps that exist.
template <int taps>
KZV_AVX2 inline void writeQuad (double* const* out, int q, int k, __m256d y) noexcept
{
    const __m128d low = _mm256_castpd256_pd128 (y), high = _mm256_extractf128_pd (y, 1);
    _mm_store_sd (out[4 * q] + k, low);

    if (4 * q + 1 < taps)
        _mm_storeh_pd (out[4 * q + 1] + k, low);

    if (4 * q + 2 < taps)
        _mm_store_sd (out[4 * q + 2] + k, high);

    if (4 * q + 3 < taps)
        _mm_storeh_pd (out[4 * q + 3] + k, high);
}

template <int taps>
KZV_AVX2 void filterTaps (const SidechainPass<MonoFrame>& pass) noexcept
{
    constexpr int quads = (taps + 3) / 4;
    constexpr int slots = quads > 0 ? quads : 1;
    const int n = pass.frames;
    const double* in = pass.bandInput;

    TapQuad quad[slots];
    __m256d x1[slots], x2[slots];
    double* out[taps > 0 ? taps : 1];

    _Pragma ("GCC unroll 4") for (int q = 0; q < quads; ++q)
    {
        // Built from scalars, not through memory, which would stall the vector loads.
        const SidechainTap<MonoFrame>* lanes[4] {};

        for (int i = 0; i < 4 && 4 * q + i < taps; ++i)
            lanes[i] = &pass.taps[4 * q + i];

        quad[q] = { quadOf (lanes, &BiquadSection<MonoFrame>::b0), quadOf (lanes, &BiquadSection<MonoFrame>::b1),
                    quadOf (lanes, &BiquadSection<MonoFrame>::b2), quadOf (lanes, &BiquadSection<MonoFrame>::A1),
                    quadOf (lanes, &BiquadSection<MonoFrame>::A2), scalesOf (lanes),
                    quadOf (lanes, &BiquadSection<MonoFrame>::y1), quadOf (lanes, &BiquadSection<MonoFrame>::y2) };
        x1[q] = quadOf (lanes, &BiquadSection<MonoFrame>::x1);
        x2[q] = quadOf (lanes, &BiquadSection<MonoFrame>::x2);
    }

    for (int t = 0; t < taps; ++t)
        out[t] = pass.taps[t].out;

    // The first two frames with each tap's own history.
    for (int k = 0; k < n && k < 2; ++k)
    {
        const __m256d u = _mm256_broadcast_sd (in + k);

        _Pragma ("GCC unroll 4") for (int q = 0; q < quads; ++q)
        {
            writeQuad<taps> (out, q, k, _mm256_mul_pd (step (quad[q], u, x1[q], x2[q]), quad[q].scale));
            x2[q] = x1[q];
            x1[q] = u;
        }
    }

    for (int k = 2; k < n; ++k)
    {
        const __m256d u = _mm256_broadcast_sd (in + k), p1 = _mm256_broadcast_sd (in + k - 1),
                      p2 = _mm256_broadcast_sd (in + k - 2);

        _Pragma ("GCC unroll 4") for (int q = 0; q < quads; ++q)
            writeQuad<taps> (out, q, k, _mm256_mul_pd (step (quad[q], u, p1, p2), quad[q].scale));
    }

    _Pragma ("GCC unroll 4") for (int q = 0; q < quads; ++q)
    {
        alignas (32) double values[4][4];
        _mm256_store_pd (values[0], n > 2 ? _mm256_broadcast_sd (in + n - 1) : x1[q]);
        _mm256_store_pd (values[1], n > 2 ? _mm256_broadcast_sd (in + n - 2) : x2[q]);
        _mm256_store_pd (values[2], quad[q].y1);
        _mm256_store_pd (values[3], quad[q].y2);

        for (int i = 0; i < 4 && 4 * q + i < taps; ++i)
        {
            BiquadSection<MonoFrame>& s = *pass.taps[4 * q + i].section;
            s.x1 = values[0][i];
            s.x2 = values[1][i];
            s.y1 = values[2][i];
            s.y2 = values[3][i];
        }
    }
}

// One mono section on plain doubles.
struct MonoSection
{
    double b0, b1, b2, A1, A2;
    double x1, x2, y1, y2;

    KZV_AVX2 double step (double u) noexcept
    {
        const double y = b0 * u + b1 * x1 + b2 * x2 + A2 * y2 + A1 * y1;
        x2 = x1;
        x1 = u;
        y2 = y1;
        y1 = y;
        return y;
    }
};

KZV_AVX2 inline MonoSection monoSectionOf (const BiquadSection<MonoFrame>& s) noexcept
{
    return { s.b0, s.b1, s.b2, s.A1, s.A2, s.x1, s.x2, s.y1, s.y2 };
}

KZV_AVX2 inline void storeMonoSection (const MonoSection& m, BiquadSection<MonoFrame>& s) noexcept
{
    s.x1 = m.x1;
    s.x2 = m.x2;
    s.y1 = m.y1;
    s.y2 = m.y2;
}

// One chained section from in to out, then times scale.
KZV_AVX2 void filterSection (BiquadSection<MonoFrame>& section, const double* in, double* out, int n,
                             double scale) noexcept
{
    MonoSection s = monoSectionOf (section);

    for (int k = 0; k < n; ++k)
        out[k] = s.step (in[k]) * scale;

    storeMonoSection (s, section);
}

// The mono form of filterSplitChain: the two halves of the chain in the two lanes of 128-bit
// vectors.
template <int count>
KZV_AVX2 void filterSplitChain (BiquadSection<MonoFrame>* const* sections, const double* in, double* out, int n,
                                double scale) noexcept
{
    constexpr int first = (count + 1) / 2, second = count / 2;
    MonoSection a[first], b[first];

    _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j)
    {
        a[j] = monoSectionOf (*sections[j]);
        b[j] = j < second ? monoSectionOf (*sections[first + j]) : MonoSection {};
    }

    const int head = n < chainLag ? n : chainLag;

    for (int k = 0; k < head; ++k)
    {
        double v = in[k];

        _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j) v = a[j].step (v);

        out[k] = v;
    }

    if (n > chainLag)
    {
        Tap c[first];
        __m128d x1[first], x2[first];

        _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j)
        {
            c[j] = { _mm_set_pd (b[j].b0, a[j].b0), _mm_set_pd (b[j].b1, a[j].b1), _mm_set_pd (b[j].b2, a[j].b2),
                     _mm_set_pd (b[j].A1, a[j].A1), _mm_set_pd (b[j].A2, a[j].A2), _mm_setzero_pd(),
                     _mm_set_pd (b[j].y1, a[j].y1), _mm_set_pd (b[j].y2, a[j].y2) };
            x1[j] = _mm_set_pd (b[j].x1, a[j].x1);
            x2[j] = _mm_set_pd (b[j].x2, a[j].x2);
        }

        const __m128d factor = _mm_set1_pd (scale);

        for (int k = chainLag; k < n; ++k)
        {
            __m128d v = _mm_loadh_pd (_mm_load_sd (in + k), out + k - chainLag), last = v;

            _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j)
            {
                const __m128d y = step (c[j], v, x1[j], x2[j]);
                x2[j] = x1[j];
                x1[j] = v;
                v = y;

                if (j == second - 1)
                    last = y;
            }

            _mm_store_sd (out + k, v);
            _mm_storeh_pd (out + k - chainLag, _mm_mul_pd (last, factor));
        }

        _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j)
        {
            alignas (16) double values[4][2];
            _mm_store_pd (values[0], x1[j]);
            _mm_store_pd (values[1], x2[j]);
            _mm_store_pd (values[2], c[j].y1);
            _mm_store_pd (values[3], c[j].y2);
            a[j].x1 = values[0][0];
            a[j].x2 = values[1][0];
            a[j].y1 = values[2][0];
            a[j].y2 = values[3][0];
            b[j].x1 = values[0][1];
            b[j].x2 = values[1][1];
            b[j].y1 = values[2][1];
            b[j].y2 = values[3][1];
        }
    }

    for (int k = n - head; k < n; ++k)
    {
        double v = out[k];

        _Pragma ("GCC unroll 4") for (int j = 0; j < second; ++j) v = b[j].step (v);

        out[k] = v * scale;
    }

    _Pragma ("GCC unroll 4") for (int j = 0; j < first; ++j)
    {
        storeMonoSection (a[j], *sections[j]);

        if (j < second)
            storeMonoSection (b[j], *sections[first + j]);
    }
}

// A pass of either frame type: its taps, then the wide band's chain.
template <int taps, typename Frame>
KZV_AVX2 void filterPass (const SidechainPass<Frame>& pass) noexcept
{
    filterTaps<taps> (pass);

    if (pass.wideOutput == nullptr)
        return;

    const int n = pass.frames;
    const Frame* in = pass.wideInput;
    Frame* out = pass.wideOutput;
    BiquadSection<Frame>* const* chain = pass.chain;
    const double scale = pass.wideScale;

    switch (pass.chainCount)
    {
        case 0:
            for (int k = 0; k < n; ++k)
                out[k] = in[k] * scale;
            break;
        case 1:
            filterSection (*chain[0], in, out, n, scale);
            break;
        case 2:
            filterSplitChain<2> (chain, in, out, n, scale);
            break;
        case 3:
            filterSplitChain<3> (chain, in, out, n, scale);
            break;
        case 4:
            filterSplitChain<4> (chain, in, out, n, scale);
            break;
        case 5:
            filterSplitChain<5> (chain, in, out, n, scale);
            break;
        case 6:
            filterSplitChain<6> (chain, in, out, n, scale);
            break;
        default:
            break;
    }
}

// One kernel per tap count (0 to 6), so that every loop above has a fixed length and every state
// stays in a register.
template <typename Frame>
using Kernel = void (*) (const SidechainPass<Frame>&) noexcept;

constexpr int maximumCount = 6;

template <typename Frame, int... taps>
constexpr std::array<Kernel<Frame>, sizeof...(taps)> kernelTable (std::integer_sequence<int, taps...>) noexcept
{
    return { &filterPass<taps, Frame>... };
}

template <typename Frame>
void dispatch (const SidechainPass<Frame>& pass) noexcept
{
    static constexpr auto table = kernelTable<Frame> (std::make_integer_sequence<int, maximumCount + 1>());

    if (pass.frames <= 0 || pass.tapCount < 0 || pass.tapCount > maximumCount || pass.chainCount < 0
        || pass.chainCount > maximumCount)
        return;

    table[(size_t) pass.tapCount](pass);
}
} // namespace

void run (const SidechainPass<StereoFrame>& pass) noexcept
{
    dispatch (pass);
}

void run (const SidechainPass<MonoFrame>& pass) noexcept
{
    dispatch (pass);
}
} // namespace sidechainFiltersAvx2
#else
namespace sidechainFiltersAvx2
{
void run (const SidechainPass<StereoFrame>&) noexcept {}
void run (const SidechainPass<MonoFrame>&) noexcept {}
} // namespace sidechainFiltersAvx2
#endif
