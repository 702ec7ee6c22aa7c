/*
 * Does arithmetic on rows of stereo gains with 256-bit instructions, two frames per step: scaling,
 * comparing against a row a, and making the cut factors a / g - 1 along with their per-lane
 * ranges. The exported functions at the end pass their arguments to the row helpers above them.
 * factors() first tries one division shared by all gains of a frame and falls back to a division
 * per value when that attempt is rejected. Nothing here tests the processor, so the caller must
 * have made sure of AVX2 and FMA. On other architectures the same functions exist but compute
 * nothing.
 */
#include "dsp/bank/BankRowsAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"
#include "dsp/core/LanesAvx2.h"

#include <immintrin.h>

#include <limits>

namespace bankRowsAvx2
{
namespace
{
using lanesAvx2::highHalf;
using lanesAvx2::join;
using lanesAvx2::lowHalf;

// Frames k and k + 1, or frame k in both halves when it is the last (so that what is made from
// it counts the same in either half).
KZV_AVX2_FMA inline __m256d framesAt (const StereoFrame* row, int k, int n) noexcept
{
    // The last frame of an odd row is doubled instead of loading past the end of the row. The load
    // is unaligned, as a row need not start on a 32-byte boundary.
    return k + 1 < n ? _mm256_loadu_pd ((const double*) (row + k)) : join (row[k], row[k]);
}

KZV_AVX2_FMA inline void storeFrames (StereoFrame* row, int k, int n, __m256d v) noexcept
{
    // For a doubled last frame only the low half is stored, so nothing is written beyond row[n -
    // 1].
    if (k + 1 < n)
        _mm256_storeu_pd ((double*) (row + k), v);
    else
        row[k] = lowHalf (v);
}

KZV_AVX2_FMA void scaleRow (StereoFrame* row, int n, double factor) noexcept
{
    const __m256d v = _mm256_set1_pd (factor);
    int k = 0;

    for (; k + 1 < n; k += 2)
        _mm256_storeu_pd ((double*) (row + k), _mm256_mul_pd (_mm256_loadu_pd ((const double*) (row + k)), v));

    // An odd row leaves one frame over: with n = 5 the loop handles frames 0 to 3 and this line
    // frame 4.
    if (k < n)
        row[k] = (StereoFrame) _mm_mul_pd ((__m128d) row[k], _mm256_castpd256_pd128 (v));
}

// Scales the row and in the same pass finds the lanes that end up at or above a in every frame.
// Bit 0 of the result stands for the first lane and bit 1 for the second, so 3 means both.
KZV_AVX2_FMA int scaleAtOrAboveRow (StereoFrame* row, int n, double factor, const StereoFrame* a) noexcept
{
    const __m256d v = _mm256_set1_pd (factor);
    // Starts with all bits set, as each comparison can only clear them; an empty row therefore
    // reports both lanes.
    __m256d all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
    int k = 0;

    for (; k + 1 < n; k += 2)
    {
        const __m256d g = _mm256_mul_pd (_mm256_loadu_pd ((const double*) (row + k)), v);
        _mm256_storeu_pd ((double*) (row + k), g);
        // The comparison is ordered, so a value that is not a number on either side clears its
        // lane.
        all = _mm256_and_pd (all, _mm256_cmp_pd (g, _mm256_loadu_pd ((const double*) (a + k)), _CMP_GE_OQ));
    }

    // Each half holds the same two lanes for different frames, so a lane passes only if it passed
    // in both halves.
    __m128d both = _mm_and_pd (_mm256_castpd256_pd128 (all), _mm256_extractf128_pd (all, 1));

    if (k < n)
    {
        const __m128d g = _mm_mul_pd ((__m128d) row[k], _mm256_castpd256_pd128 (v));
        row[k] = (StereoFrame) g;
        both = _mm_and_pd (both, _mm_cmp_pd (g, (__m128d) a[k], _CMP_GE_OQ));
    }

    return _mm_movemask_pd (both);
}

KZV_AVX2_FMA int lanesAtOrAboveRow (const StereoFrame* g, const StereoFrame* a, int n) noexcept
{
    __m256d all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));

    // No separate step for an odd last frame: framesAt() doubles it, and combining the same
    // comparison twice changes nothing.
    for (int k = 0; k < n; k += 2)
        all = _mm256_and_pd (all, _mm256_cmp_pd (framesAt (g, k, n), framesAt (a, k, n), _CMP_GE_OQ));

    return _mm_movemask_pd (_mm_and_pd (_mm256_castpd256_pd128 (all), _mm256_extractf128_pd (all, 1)));
}

// The per-lane range of a row, its two frames' halves folded together.
struct RangeLanes
{
    __m256d lowest, highest, notANumber;

    // An empty range runs from +infinity down to -infinity, so the first number added replaces
    // both ends.
    KZV_AVX2_FMA RangeLanes() noexcept
        : lowest (_mm256_set1_pd (std::numeric_limits<double>::infinity())),
          highest (_mm256_set1_pd (-std::numeric_limits<double>::infinity())),
          notANumber (_mm256_setzero_pd())
    {
    }

    // As the baseline: a value that is not a number leaves lowest and highest as they are.
    KZV_AVX2_FMA void add (__m256d c) noexcept
    {
        // The order of the operands matters: these instructions return the second one when either
        // is not a number, so the accumulated value has to come second.
        lowest = _mm256_min_pd (c, lowest);
        highest = _mm256_max_pd (c, highest);
        // A value is unordered with itself only when it is not a number.
        notANumber = _mm256_or_pd (notANumber, _mm256_cmp_pd (c, c, _CMP_UNORD_Q));
    }

    KZV_AVX2_FMA RowRange folded() const noexcept
    {
        const __m128d low = _mm_min_pd (_mm256_castpd256_pd128 (lowest), _mm256_extractf128_pd (lowest, 1));
        const __m128d high = _mm_max_pd (_mm256_castpd256_pd128 (highest), _mm256_extractf128_pd (highest, 1));
        const __m128d nan = _mm_or_pd (_mm256_castpd256_pd128 (notANumber), _mm256_extractf128_pd (notANumber, 1));
        // The mask carries one bit per lane, so 0 means that both lanes held only numbers.
        return { (StereoFrame) low, (StereoFrame) high, _mm_movemask_pd (nan) };
    }
};

// c = a / g - 1 row by row with a division per value, as the baseline computes it.
KZV_AVX2_FMA void dividedFactors (const StereoFrame* a, const StereoFrame* const* gains, int count, int n,
                                  StereoFrame* const* rows, RowRange* ranges) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0);

    for (int j = 0; j < count; ++j)
    {
        RangeLanes range;

        // A doubled last frame does no harm to the range, since a lowest or highest value is the
        // same however often it is added.
        for (int k = 0; k < n; k += 2)
        {
            const __m256d c = _mm256_sub_pd (_mm256_div_pd (framesAt (a, k, n), framesAt (gains[j], k, n)), one);
            storeFrames (rows[j], k, n, c);
            range.add (c);
        }

        ranges[j] = range.folded();
    }
}

// The shared division: with P the product of the count gains and O_j that of all but g_j,
// c_j = a O_j / P - 1. Returns false, leaving the rows to be made again, where a gain lies outside
// the range in which the products stay normal numbers or a factor is not a number (a gain that is
// not a number would spoil every row of the frame).
template <int count>
KZV_AVX2_FMA bool sharedFactors (const StereoFrame* a, const StereoFrame* const* gains, int n, StereoFrame* const* rows,
                                 RowRange* ranges) noexcept
{
    // Needs one division per pair of frames where dividedFactors() needs one for each gain. At
    // least two gains are required, because prefix[count - 2] is read below.
    const __m256d one = _mm256_set1_pd (1.0);
    __m256d smallest = _mm256_set1_pd (1.0), largest = _mm256_set1_pd (1.0);
    RangeLanes range[count];

    for (int k = 0; k < n; k += 2)
    {
        __m256d g[count], prefix[count];

        for (int j = 0; j < count; ++j)
            g[j] = framesAt (gains[j], k, n);

        // prefix[j] is the product of g[0] to g[j], so the last entry is P. With gains 2, 4, 5 the
        // prefixes are 2, 8, 40.
        prefix[0] = g[0];

        for (int j = 1; j < count; ++j)
            prefix[j] = _mm256_mul_pd (prefix[j - 1], g[j]);

        const __m256d inverse = _mm256_div_pd (one, prefix[count - 1]);
        const __m256d w = framesAt (a, k, n);
        __m256d suffix = g[count - 1], low = g[0], high = g[0];

        for (int j = count - 1; j >= 0; --j)
        {
            // The product of all gains but g[j]: those before it from prefix, those after it from
            // suffix. With gains 2, 4, 5 and a = 10, j = 1 gives 2 x 5 = 10 and c = 10 x 10 / 40 -
            // 1 = 1.5, the same as 10 / 4 - 1.
            const __m256d others =
                j == count - 1 ? prefix[count - 2] : (j == 0 ? suffix : _mm256_mul_pd (prefix[j - 1], suffix));

            // Extended only after others was taken, so that suffix covers the gains behind the
            // next, lower j. It already starts as the last gain, which is why the last j is
            // skipped.
            if (j > 0 && j < count - 1)
                suffix = _mm256_mul_pd (suffix, g[j]);

            // Multiplies and subtracts with a single rounding, so the last bits can differ from
            // those of dividedFactors().
            const __m256d c = _mm256_fmsub_pd (w, _mm256_mul_pd (others, inverse), one);
            storeFrames (rows[j], k, n, c);
            range[j].add (c);
        }

        for (int j = 1; j < count; ++j)
        {
            // A gain that is not a number can drop out of these two again. It is caught through
            // the factors instead, since the shared product spoils all of them.
            low = _mm256_min_pd (low, g[j]);
            high = _mm256_max_pd (high, g[j]);
        }

        smallest = _mm256_min_pd (smallest, low);
        largest = _mm256_max_pd (largest, high);
    }

    // With at most six gains, each between 2^-120 and 2^120, the product stays between 2^-720 and
    // 2^720, well inside the normal doubles, and so does its inverse. Zero and negative gains fail
    // the lower bound.
    const __m256d inRange = _mm256_and_pd (_mm256_cmp_pd (smallest, _mm256_set1_pd (0x1p-120), _CMP_GE_OQ),
                                           _mm256_cmp_pd (largest, _mm256_set1_pd (0x1p120), _CMP_LE_OQ));
    bool numbers = true;

    for (int j = 0; j < count; ++j)
    {
        ranges[j] = range[j].folded();
        numbers = numbers && ranges[j].notANumberLanes == 0;
    }

    // All four lanes must be in range, hence 15. On false the rows and ranges have already been
    // written and must be overwritten.
    return numbers && _mm256_movemask_pd (inRange) == 15;
}

// CutRange's frame step on four lanes: two frames side by side.
struct QuadCutRange
{
    __m256d lowest, highest, deepestGain, outside, notANumber;

    // Takes a frame pair into the range, counting only lanes where g is below a. With a = 1, gains
    // 0.5 and 0.25 give factors 1 and 3, so highest becomes 3 and deepestGain 0.25; a gain of 2
    // only sets outside to 1.
    KZV_AVX2_FMA void add (__m256d a, __m256d g, __m256d c) noexcept
    {
        const __m256d one = _mm256_set1_pd (1.0);
        const __m256d boosts = _mm256_cmp_pd (g, a, _CMP_GE_OQ);
        // A boosted lane is replaced by a value that is not a number, which fails both ordered
        // comparisons below and so leaves lowest, highest and deepestGain alone.
        const __m256d cutC = _mm256_blendv_pd (c, _mm256_set1_pd (std::numeric_limits<double>::quiet_NaN()), boosts);
        // Zero in the boosted lanes keeps them from raising the notANumber flag; only a cut's
        // factor can do that.
        const __m256d cutOrZero = _mm256_andnot_pd (boosts, c);
        outside = _mm256_blendv_pd (outside, one, boosts);
        notANumber = _mm256_blendv_pd (one, notANumber, _mm256_cmp_pd (cutOrZero, cutOrZero, _CMP_EQ_OQ));
        lowest = _mm256_blendv_pd (lowest, cutC, _mm256_cmp_pd (cutC, lowest, _CMP_LT_OQ));
        // Strictly greater, so among equal factors the earliest frame's gain stays in deepestGain.
        const __m256d higher = _mm256_cmp_pd (cutC, highest, _CMP_GT_OQ);
        deepestGain = _mm256_blendv_pd (deepestGain, g, higher);
        highest = _mm256_blendv_pd (highest, cutC, higher);
    }
};

// The same step on one frame.
KZV_AVX2_FMA void addFrame (CutRange& r, StereoFrame a, StereoFrame g, StereoFrame c) noexcept
{
    // The frame is doubled into both halves, which then compute the same thing, and the low half
    // is read back.
    QuadCutRange q { join (r.lowest, r.lowest), join (r.highest, r.highest), join (r.deepestGain, r.deepestGain),
                     join (r.outside, r.outside), join (r.notANumber, r.notANumber) };
    q.add (join (a, a), join (g, g), join (c, c));
    r = { lowHalf (q.lowest), lowHalf (q.highest), lowHalf (q.deepestGain), lowHalf (q.outside),
          lowHalf (q.notANumber) };
}

// The earlier half's range (low) met by the later half's frames (high), whose range started empty:
// a later lowest or highest counts only where it is strictly beyond, as frame by frame; the flags
// are 0 or 1.
KZV_AVX2_FMA CutRange joinedHalves (const QuadCutRange& q) noexcept
{
    const __m128d lowest = _mm256_castpd256_pd128 (q.lowest), laterLowest = _mm256_extractf128_pd (q.lowest, 1);
    const __m128d highest = _mm256_castpd256_pd128 (q.highest), laterHighest = _mm256_extractf128_pd (q.highest, 1);
    // The same mask selects deepestGain below, so that the gain always comes from the half that
    // supplied the highest factor.
    const __m128d higher = _mm_cmp_pd (laterHighest, highest, _CMP_GT_OQ);
    return { (StereoFrame) _mm_blendv_pd (lowest, laterLowest, _mm_cmp_pd (laterLowest, lowest, _CMP_LT_OQ)),
             (StereoFrame) _mm_blendv_pd (highest, laterHighest, higher),
             (StereoFrame) _mm_blendv_pd (_mm256_castpd256_pd128 (q.deepestGain),
                                          _mm256_extractf128_pd (q.deepestGain, 1), higher),
             (StereoFrame) _mm_max_pd (_mm256_castpd256_pd128 (q.outside), _mm256_extractf128_pd (q.outside, 1)),
             (StereoFrame) _mm_max_pd (_mm256_castpd256_pd128 (q.notANumber),
                                       _mm256_extractf128_pd (q.notANumber, 1)) };
}

KZV_AVX2_FMA void cutRangeOfRow (const StereoFrame* a, const StereoFrame* g, int n, CutRange& range,
                                 StereoFrame* factors) noexcept
{
    // Pairs frame k with frame half + k rather than with its neighbour, so each half walks its own
    // stretch in order and the earlier frame still wins a tie. With n = 7 the pairs are 0 and 3, 1
    // and 4, 2 and 5, and frame 6 follows alone.
    const int half = n / 2;
    const double infinity = std::numeric_limits<double>::infinity();
    // The low half continues from the range passed in, so a range can be built up over several
    // calls; the high half starts empty.
    QuadCutRange q { join (range.lowest, StereoFrame { infinity, infinity }),
                     join (range.highest, StereoFrame { -infinity, -infinity }),
                     join (range.deepestGain, StereoFrame { 1.0, 1.0 }), join (range.outside, StereoFrame {}),
                     join (range.notANumber, StereoFrame {}) };

    for (int k = 0; k < half; ++k)
    {
        const __m256d wide = join (a[k], a[half + k]), gain = join (g[k], g[half + k]);
        const __m256d c = _mm256_sub_pd (_mm256_div_pd (wide, gain), _mm256_set1_pd (1.0));
        factors[k] = lowHalf (c);
        factors[half + k] = highHalf (c);
        q.add (wide, gain, c);
    }

    range = joinedHalves (q);

    // The odd frame is the latest of the row, so it is added only after the halves are joined.
    if (2 * half < n)
    {
        const int k = n - 1;
        factors[k] = (StereoFrame) _mm_sub_pd (_mm_div_pd ((__m128d) a[k], (__m128d) g[k]), _mm_set1_pd (1.0));
        addFrame (range, a[k], g[k], factors[k]);
    }
}
} // namespace

void scale (StereoFrame* row, int n, double factor) noexcept
{
    scaleRow (row, n, factor);
}

int scaleAtOrAbove (StereoFrame* row, int n, double factor, const StereoFrame* a) noexcept
{
    return scaleAtOrAboveRow (row, n, factor, a);
}

int lanesAtOrAbove (const StereoFrame* g, const StereoFrame* a, int n) noexcept
{
    return lanesAtOrAboveRow (g, a, n);
}

void factors (const StereoFrame* a, const StereoFrame* const* gains, int count, int n, StereoFrame* const* rows,
              RowRange* ranges) noexcept
{
    bool shared = false;

    // The helper needs the count at compile time, so each count from 2 to 6 has its own instance.
    // A single gain has nothing to share and goes straight to the plain division.
    switch (count)
    {
        case 2:
            shared = sharedFactors<2> (a, gains, n, rows, ranges);
            break;
        case 3:
            shared = sharedFactors<3> (a, gains, n, rows, ranges);
            break;
        case 4:
            shared = sharedFactors<4> (a, gains, n, rows, ranges);
            break;
        case 5:
            shared = sharedFactors<5> (a, gains, n, rows, ranges);
            break;
        case 6:
            shared = sharedFactors<6> (a, gains, n, rows, ranges);
            break;
        default:
            break;
    }

    // Makes all rows and ranges again from a and gains, so the rows must not overlap those inputs:
    // a rejected attempt has already written to them.
    if (! shared)
        dividedFactors (a, gains, count, n, rows, ranges);
}

void cutRange (const StereoFrame* a, const StereoFrame* g, int n, CutRange& range, StereoFrame* factors) noexcept
{
    cutRangeOfRow (a, g, n, range, factors);
}
} // namespace bankRowsAvx2
#else
namespace bankRowsAvx2
{
// The functions in this branch leave rows, ranges and factors as they were, so a caller on such a
// processor has to do the work another way.
void scale (StereoFrame*, int, double) noexcept {}
int scaleAtOrAbove (StereoFrame*, int, double, const StereoFrame*) noexcept
{
    // Reports both lanes without scaling or comparing anything.
    return 3;
}
int lanesAtOrAbove (const StereoFrame*, const StereoFrame*, int) noexcept
{
    return 3;
}
void factors (const StereoFrame*, const StereoFrame* const*, int, int, StereoFrame* const*, RowRange*) noexcept {}
void cutRange (const StereoFrame*, const StereoFrame*, int, CutRange&, StereoFrame*) noexcept {}
} // namespace bankRowsAvx2
#endif
