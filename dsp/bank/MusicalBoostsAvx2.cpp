/*
 * Adds the outputs of up to six boosting filters to y in place. The band count picks a template
 * instance made of pairs and, for an odd count, one single band. That instance loads the filters
 * once, takes the frames in order and stores the filters at the end. On other processors the
 * function does nothing.
 */
#include "dsp/bank/MusicalBoostsAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/bank/BoostingBandsAvx2.h"
#include "dsp/core/Avx2Target.h"

#include <immintrin.h>

namespace musicalBoostsAvx2
{
namespace
{
// Every frame's shares join y in band order, as the baseline's passes one band after another add
// them.
template <int pairs, bool single>
KZV_AVX2 void shares (const StereoFrame* x, const StereoFrame* a, StereoFrame* y, int n,
                      BiquadSection<StereoFrame>* const* filters, const StereoFrame* const* gains) noexcept
{
    BoostingBandsAvx2<pairs, single> bands;
    bands.load (filters);

    // y[k] goes in as the running sum and comes back with every band's share added.
    for (int k = 0; k < n; ++k)
        y[k] = (StereoFrame) bands.add ((__m128d) y[k], x, a, gains, k);

    // The next block carries on from the states written back here.
    bands.store();
}
} // namespace

void addShares (const StereoFrame* x, const StereoFrame* a, StereoFrame* y, int n,
                BiquadSection<StereoFrame>* const* filters, const StereoFrame* const* gains, int count) noexcept
{
    // A count of 5 becomes two pairs and a single: 2 * 2 + 1.
    switch (count)
    {
        case 1:
            shares<0, true> (x, a, y, n, filters, gains);
            break;
        case 2:
            shares<1, false> (x, a, y, n, filters, gains);
            break;
        case 3:
            shares<1, true> (x, a, y, n, filters, gains);
            break;
        case 4:
            shares<2, false> (x, a, y, n, filters, gains);
            break;
        case 5:
            shares<2, true> (x, a, y, n, filters, gains);
            break;
        case 6:
            shares<3, false> (x, a, y, n, filters, gains);
            break;
        // A count outside 1 to 6 leaves y and the filters untouched.
        default:
            break;
    }
}
} // namespace musicalBoostsAvx2
#else
namespace musicalBoostsAvx2
{
void addShares (const StereoFrame*, const StereoFrame*, StereoFrame*, int, BiquadSection<StereoFrame>* const*,
                const StereoFrame* const*, int) noexcept
{
}
} // namespace musicalBoostsAvx2
#endif
