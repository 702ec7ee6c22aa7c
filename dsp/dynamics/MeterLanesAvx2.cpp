#include "dsp/dynamics/MeterLanes.h"

#include "dsp/core/QuadFrame.h"

// The functions marked KZV_AVX2 are built for AVX2 without FMA, and the file without contraction
// into fused multiply-adds, so that every lane rounds as the baseline code does. A build for
// another processor keeps the meter-by-meter loop, which the dispatch never chooses there.
namespace
{

void stepOne (MeterLanes& m, int frames) noexcept
{
    StereoFrame sum = m.sum, x1 = m.x1, y1 = m.y1, smallest = m.smallest;

    for (int i = 0; i < frames; ++i)
    {
        sum += m.levels[i];
        const StereoFrame x = m.gains[i];
        const StereoFrame y = m.b0 * x + m.b1 * x1 + m.A1 * y1;
        x1 = x;
        y1 = y;
        smallest = y < smallest ? y : smallest;
    }

    m.sum = sum;
    m.x1 = x1;
    m.y1 = y1;
    m.smallest = smallest;
}
} // namespace

#if defined(__x86_64__) || defined(__i386__)
namespace
{
constexpr int maximumPairs = 4;

// The meters of the pairs: pair k holds meter 2k in its low half and meter 2k + 1 (or, for an odd
// count, meter 2k again, whose copy is dropped) in its high half.
struct Pairs
{
    const MeterLanes* low[maximumPairs];
    const MeterLanes* high[maximumPairs];
};

// The level sums of every pair, each the frame-by-frame sum of stepOne (). A pass of its own, so
// that the sums and the poles' states each fit the registers.
template <int pairs>
KZV_AVX2 void sumLevels (const Pairs& p, Quad* sum, int frames) noexcept
{
    const StereoFrame* low[pairs];
    const StereoFrame* high[pairs];
    Quad s[pairs];

    for (int k = 0; k < pairs; ++k)
    {
        low[k] = p.low[k]->levels;
        high[k] = p.high[k]->levels;
        s[k] = sum[k];
    }

    for (int i = 0; i < frames; ++i)
        for (int k = 0; k < pairs; ++k)
            s[k] += join (low[k][i], high[k][i]);

    for (int k = 0; k < pairs; ++k)
        sum[k] = s[k];
}

// The smoothing poles and their smallest outputs. With carry set, b1 equals b0 in every lane, so
// that b1 x1 is the product b0 x of the frame before, bit for bit, and is carried instead of
// computed again.
template <int pairs, bool carry>
KZV_AVX2 void runPoles (const Pairs& p, const Quad* b0, const Quad* b1, const Quad* a1, Quad* x1, Quad* y1,
                        Quad* smallest, int frames) noexcept
{
    const StereoFrame* low[pairs];
    const StereoFrame* high[pairs];
    Quad previous[pairs], y[pairs], least[pairs];

    for (int k = 0; k < pairs; ++k)
    {
        low[k] = p.low[k]->gains;
        high[k] = p.high[k]->gains;
        previous[k] = carry ? b1[k] * x1[k] : x1[k];
        y[k] = y1[k];
        least[k] = smallest[k];
    }

    for (int i = 0; i < frames; ++i)
    {
        for (int k = 0; k < pairs; ++k)
        {
            const Quad x = join (low[k][i], high[k][i]);
            const Quad product = b0[k] * x;
            const Quad next =
                carry ? product + previous[k] + a1[k] * y[k] : product + b1[k] * previous[k] + a1[k] * y[k];
            previous[k] = carry ? product : x;
            y[k] = next;
            least[k] = next < least[k] ? next : least[k];
        }
    }

    for (int k = 0; k < pairs; ++k)
    {
        if (frames > 0)
            x1[k] = join (low[k][frames - 1], high[k][frames - 1]);

        y1[k] = y[k];
        smallest[k] = least[k];
    }
}

template <int pairs>
KZV_AVX2 void stepPairs (const Pairs& p, bool carry, Quad* b0, Quad* b1, Quad* a1, Quad* sum, Quad* x1, Quad* y1,
                         Quad* smallest, int frames) noexcept
{
    sumLevels<pairs> (p, sum, frames);

    if (carry)
        runPoles<pairs, true> (p, b0, b1, a1, x1, y1, smallest, frames);
    else
        runPoles<pairs, false> (p, b0, b1, a1, x1, y1, smallest, frames);
}
} // namespace

KZV_AVX2 void stepMetersAvx2 (MeterLanes* lanes, int count, int frames) noexcept
{
    const int pairs = (count + 1) / 2 < maximumPairs ? (count + 1) / 2 : maximumPairs;
    Pairs p;
    Quad b0[maximumPairs], b1[maximumPairs], a1[maximumPairs];
    Quad sum[maximumPairs], x1[maximumPairs], y1[maximumPairs], smallest[maximumPairs];
    bool carry = true;

    for (int k = 0; k < pairs; ++k)
    {
        const MeterLanes& a = lanes[2 * k];
        const MeterLanes& b = 2 * k + 1 < count ? lanes[2 * k + 1] : a;
        p.low[k] = &a;
        p.high[k] = &b;
        b0[k] = Quad { a.b0, a.b0, b.b0, b.b0 };
        b1[k] = Quad { a.b1, a.b1, b.b1, b.b1 };
        a1[k] = Quad { a.A1, a.A1, b.A1, b.A1 };
        sum[k] = join (a.sum, b.sum);
        x1[k] = join (a.x1, b.x1);
        y1[k] = join (a.y1, b.y1);
        smallest[k] = join (a.smallest, b.smallest);
        carry = carry && a.b1 == a.b0 && b.b1 == b.b0;
    }

    switch (pairs)
    {
        case 1:
            stepPairs<1> (p, carry, b0, b1, a1, sum, x1, y1, smallest, frames);
            break;
        case 2:
            stepPairs<2> (p, carry, b0, b1, a1, sum, x1, y1, smallest, frames);
            break;
        case 3:
            stepPairs<3> (p, carry, b0, b1, a1, sum, x1, y1, smallest, frames);
            break;
        case 4:
            stepPairs<4> (p, carry, b0, b1, a1, sum, x1, y1, smallest, frames);
            break;
        default:
            break;
    }

    for (int k = 0; k < pairs; ++k)
    {
        MeterLanes& a = lanes[2 * k];
        a.sum = lowHalf (sum[k]);
        a.x1 = lowHalf (x1[k]);
        a.y1 = lowHalf (y1[k]);
        a.smallest = lowHalf (smallest[k]);

        if (2 * k + 1 < count)
        {
            MeterLanes& b = lanes[2 * k + 1];
            b.sum = highHalf (sum[k]);
            b.x1 = highHalf (x1[k]);
            b.y1 = highHalf (y1[k]);
            b.smallest = highHalf (smallest[k]);
        }
    }

    for (int j = 2 * pairs; j < count; ++j)
        stepOne (lanes[j], frames);
}
#else
void stepMetersAvx2 (MeterLanes* lanes, int count, int frames) noexcept
{
    for (int j = 0; j < count; ++j)
        stepOne (lanes[j], frames);
}
#endif
