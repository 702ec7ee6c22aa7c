/*
 * Computes the static bands' two passes with AVX2 and fused multiply-adds: parallel bands summed
 * onto the scaled input, and cut bands solved as a feedback loop. Both entry points turn the
 * run-time band count into a template argument, so the loops over bands have fixed lengths. Each
 * pass loads the bands' states, keeps them in local vectors over the frames and writes them back
 * at the end, so consecutive blocks join up. For other processors the entry points are empty.
 */
#include "dsp/bank/StaticBandsAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"
#include "dsp/core/LanesAvx2.h"
#include "dsp/filters/SectionPairsAvx2.h"

#include <immintrin.h>

namespace staticBandsAvx2
{
namespace
{
using lanesAvx2::halves;
using lanesAvx2::highHalf;
using lanesAvx2::lowHalf;

// A direct-form section step: b0 u + b1 x1 + b2 x2 + A2 y2 + A1 y1, with y1 entering last so that
// the recursion's path is one fused multiply-add.
KZV_AVX2_FMA inline __m256d sectionOutput (__m256d b0, __m256d b1, __m256d b2, __m256d A1, __m256d A2, __m256d u,
                                           __m256d x1, __m256d x2, __m256d y1, __m256d y2) noexcept
{
    const __m256d inputs = _mm256_fmadd_pd (b2, x2, _mm256_fmadd_pd (b1, x1, _mm256_mul_pd (b0, u)));
    return _mm256_fmadd_pd (A1, y1, _mm256_fmadd_pd (A2, y2, inputs));
}

KZV_AVX2_FMA inline __m128d sectionOutput (__m128d b0, __m128d b1, __m128d b2, __m128d A1, __m128d A2, __m128d u,
                                           __m128d x1, __m128d x2, __m128d y1, __m128d y2) noexcept
{
    const __m128d inputs = _mm_fmadd_pd (b2, x2, _mm_fmadd_pd (b1, x1, _mm_mul_pd (b0, u)));
    return _mm_fmadd_pd (A1, y1, _mm_fmadd_pd (A2, y2, inputs));
}

// pairs bands two at a time in 256-bit vectors (band 2p in the low half), then one more band in a
// 128-bit vector when single is set. Every state stays in a register for the pass.
template <int pairs, bool single>
KZV_AVX2_FMA void shares (const StereoFrame* x, StereoFrame* out, int n, double wideGain,
                          const StaticBand<StereoFrame>* bands) noexcept
{
    // An array cannot have length zero, so f keeps one unused slot when there are no pairs.
    constexpr int slots = pairs > 0 ? pairs : 1;
    const auto coefficientsOf = [bands] (int i) -> const StaticBand<StereoFrame>& { return bands[i]; };
    const auto stateOf = [bands] (int i) -> BiquadState<StereoFrame>& { return *bands[i].state; };
    SectionPairsAvx2<pairs, single> s;
    s.load (coefficientsOf, stateOf);
    __m256d f[slots];

    for (int p = 0; p < pairs; ++p)
        f[p] = halves (bands[2 * p].factor, bands[2 * p + 1].factor);

    // The band after the pairs is read only when single is set; otherwise that index would lie
    // past the last band.
    const __m128d sf = single ? _mm_set1_pd (bands[2 * pairs].factor) : _mm_setzero_pd();
    const __m128d a = _mm_set1_pd (wideGain);

    for (int k = 0; k < n; ++k)
    {
        const __m128d input = (__m128d) x[k];
        __m128d acc = _mm_mul_pd (a, input);

        if constexpr (pairs > 0)
        {
            // The same stereo frame goes into both halves, one for each band of the pair. It is
            // read before out[k] is written, which lets out be x.
            const __m256d both = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (x + k));
            __m256d sum = _mm256_setzero_pd();

            for (int p = 0; p < pairs; ++p)
            {
                const __m256d u = _mm256_mul_pd (f[p], both);
                const __m256d y =
                    sectionOutput (s.b0[p], s.b1[p], s.b2[p], s.A1[p], s.A2[p], u, s.x1[p], s.x2[p], s.y1[p], s.y2[p]);
                // The older value moves on before the newer one replaces it. The stored inputs are
                // already scaled by the band's factor, so the state matches that of a section fed
                // the scaled signal.
                s.x2[p] = s.x1[p];
                s.x1[p] = u;
                s.y2[p] = s.y1[p];
                s.y1[p] = y;
                sum = p == 0 ? y : _mm256_add_pd (sum, y);
            }

            // The low half holds the sum of the even bands and the high half that of the odd ones.
            // With 5 bands that is 0 + 2 and 1 + 3; band 4 is added below.
            acc = _mm_add_pd (acc, _mm_add_pd ((__m128d) lowHalf (sum), (__m128d) highHalf (sum)));
        }

        if constexpr (single)
        {
            const __m128d u = _mm_mul_pd (sf, input);
            const __m128d y = sectionOutput (s.sb0, s.sb1, s.sb2, s.sA1, s.sA2, u, s.sx1, s.sx2, s.sy1, s.sy2);
            s.sx2 = s.sx1;
            s.sx1 = u;
            s.sy2 = s.sy1;
            s.sy1 = y;
            acc = _mm_add_pd (acc, y);
        }

        out[k] = (StereoFrame) acc;
    }

    s.store (stateOf);
}

// The sum of count terms as a balanced tree, so that its latency grows with the logarithm of
// the count.
template <int count>
KZV_AVX2_FMA inline __m128d treeSum (const __m128d* terms) noexcept
{
    // Five terms split into 2 and 3, giving (t0 + t1) + (t2 + (t3 + t4)): three additions deep
    // instead of four in a row.
    if constexpr (count == 1)
        return terms[0];
    else
        return _mm_add_pd (treeSum<count / 2> (terms), treeSum<count - count / 2> (terms + count / 2));
}

// The loop in the form the baseline's solveCuts describes (BandBankKernels.cpp), with fused
// multiply-adds: per band the two states s1, s2 scaled by 1 / onePlusC, and
// y_k = (acc_k / onePlusC - K y_(k-1)) - R_(k-1).
template <int count>
KZV_AVX2_FMA void cutLoop (StereoFrame* acc, int n, const StaticBand<StereoFrame>* cuts, double onePlusC) noexcept
{
    // The state update at the end reads acc[n - 1], so an empty block must leave here with the
    // states untouched.
    if (n <= 0)
        return;

    // Dividing by onePlusC resolves the loop without a delay. With one band of factor 1 and b0 1
    // and no history, onePlusC is 2, and an acc of 4 gives y = 2, which is 4 less the band's own
    // output of 2.
    const double scale = 1.0 / onePlusC;
    StereoFrame initial[count];
    __m128d s1[count], s2[count], K1[count], K2[count], A1[count], A2[count];
    double slope = 0.0;

    for (int j = 0; j < count; ++j)
    {
        const StaticBand<StereoFrame>& c = cuts[j];
        const BiquadState<StereoFrame>& state = *c.state;
        // The history is the part of the band's next output that its past alone decides; b0 times
        // the next input is still to come.
        initial[j] = c.b1 * state.x1 + c.b2 * state.x2 + c.A2 * state.y2 + c.A1 * state.y1;
        s1[j] = (__m128d) (scale * initial[j]);
        s2[j] = (__m128d) (scale * (c.b2 * state.x1 + c.A2 * state.y1));
        // The next history holds b1 u + A1 (b0 u + h) with u = factor y, so y enters it with the
        // weight factor (b1 + A1 b0). The same step gives K2 from b2 and A2.
        const double k1 = scale * (c.factor * (c.b1 + c.A1 * c.b0));
        K1[j] = _mm_set1_pd (k1);
        K2[j] = _mm_set1_pd (scale * (c.factor * (c.b2 + c.A2 * c.b0)));
        A1[j] = _mm_set1_pd (c.A1);
        A2[j] = _mm_set1_pd (c.A2);
        // All bands see the same y, so their K1 terms fold into one slope and the output needs a
        // single multiply-add for them.
        slope += k1;
    }

    const __m128d inputScale = _mm_set1_pd (scale), negativeSlope = _mm_set1_pd (-slope);
    // The first frame has no previous output in this form: its whole history is in s1, so previous
    // starts at zero.
    __m128d rest = treeSum<count> (s1), previous = _mm_setzero_pd();

    // The scaled histories of the last two frames, from which the direct-form states are made.
    __m128d histories[2][count];

    for (int k = 0; k < n; ++k)
    {
        // Taken before the update, s1 is still this frame's own history. Frame n - 1 goes to index
        // 0 and frame n - 2 to index 1.
        if (k >= n - 2)
            for (int j = 0; j < count; ++j)
                histories[n - k - 1][j] = s1[j];

        const __m128d scaled = _mm_mul_pd (inputScale, (__m128d) acc[k]);
        // Only the slope term depends on the frame just before; rest was formed from states older
        // than that output, so the tree sum has a frame's time to finish.
        const __m128d y = _mm_sub_pd (_mm_fmadd_pd (negativeSlope, previous, scaled), rest);
        __m128d rests[count];

        for (int j = 0; j < count; ++j)
        {
            // The order matters: rests needs the old s1 and s2, s2 needs the old s1, and s1 is
            // replaced last.
            rests[j] = _mm_fmadd_pd (A1[j], s1[j], s2[j]);
            s2[j] = _mm_fmadd_pd (K2[j], y, _mm_mul_pd (A2[j], s1[j]));
            s1[j] = _mm_fmadd_pd (K1[j], y, rests[j]);
        }

        rest = treeSum<count> (rests);
        previous = y;
        acc[k] = (StereoFrame) y;
    }

    // histories[0] is frame n - 1's, histories[1] frame n - 2's (when n > 1); the first frame's
    // is taken unscaled, as the baseline does.
    for (int j = 0; j < count; ++j)
    {
        const StaticBand<StereoFrame>& c = cuts[j];
        BiquadState<StereoFrame>& state = *c.state;

        if (n > 1)
        {
            state.x2 = c.factor * acc[n - 2];
            // The band's output is rebuilt as b0 times its input plus its history, with onePlusC
            // undoing the scaling of s1.
            state.y2 = c.b0 * state.x2 + (n == 2 ? initial[j] : onePlusC * (StereoFrame) histories[1][j]);
        }
        else
        {
            // With a single frame the former newest values become the older ones, so this must
            // come before x1 and y1 are overwritten.
            state.x2 = state.x1;
            state.y2 = state.y1;
        }

        state.x1 = c.factor * acc[n - 1];
        state.y1 = c.b0 * state.x1 + (n == 1 ? initial[j] : onePlusC * (StereoFrame) histories[0][j]);
    }
}
} // namespace

void addParallelShares (const StereoFrame* x, StereoFrame* out, int n, double wideGain,
                        const StaticBand<StereoFrame>* bands, int count) noexcept
{
    // The count splits into pairs and a remainder: 5 is two pairs and a single. A count of 0 still
    // writes the input times wideGain.
    switch (count)
    {
        case 0:
            shares<0, false> (x, out, n, wideGain, bands);
            break;
        case 1:
            shares<0, true> (x, out, n, wideGain, bands);
            break;
        case 2:
            shares<1, false> (x, out, n, wideGain, bands);
            break;
        case 3:
            shares<1, true> (x, out, n, wideGain, bands);
            break;
        case 4:
            shares<2, false> (x, out, n, wideGain, bands);
            break;
        case 5:
            shares<2, true> (x, out, n, wideGain, bands);
            break;
        case 6:
            shares<3, false> (x, out, n, wideGain, bands);
            break;
        // A count outside 0 to 6 leaves out unwritten.
        default:
            break;
    }
}

void solveCuts (StereoFrame* acc, int n, const StaticBand<StereoFrame>* cuts, int count, double onePlusC) noexcept
{
    switch (count)
    {
        case 1:
            cutLoop<1> (acc, n, cuts, onePlusC);
            break;
        case 2:
            cutLoop<2> (acc, n, cuts, onePlusC);
            break;
        case 3:
            cutLoop<3> (acc, n, cuts, onePlusC);
            break;
        case 4:
            cutLoop<4> (acc, n, cuts, onePlusC);
            break;
        case 5:
            cutLoop<5> (acc, n, cuts, onePlusC);
            break;
        case 6:
            cutLoop<6> (acc, n, cuts, onePlusC);
            break;
        // Without cuts onePlusC would be 1 and y equal to acc, so a count of 0 rightly changes
        // nothing.
        default:
            break;
    }
}
} // namespace staticBandsAvx2
#else
namespace staticBandsAvx2
{
// These only satisfy the linker: cpuHasAvx2Fma() is false on such processors, so callers that ask
// it first do not come here.
void addParallelShares (const StereoFrame*, StereoFrame*, int, double, const StaticBand<StereoFrame>*, int) noexcept {}
void solveCuts (StereoFrame*, int, const StaticBand<StereoFrame>*, int, double) noexcept {}
} // namespace staticBandsAvx2
#endif
