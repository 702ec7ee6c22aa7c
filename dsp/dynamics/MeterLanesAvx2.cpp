#include "dsp/dynamics/MeterLanes.h"

#include "dsp/core/QuadFrame.h"

// Built with AVX2 enabled and without contraction into fused multiply-adds, so that every lane
// rounds as the baseline code does. A build for another processor keeps the meter-by-meter loop,
// which the dispatch never chooses there.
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

#if defined(__AVX2__)
namespace
{
constexpr int maximumPairs = 4;

} // namespace

void stepMetersAvx2 (MeterLanes* lanes, int count, int frames) noexcept
{
    const int pairs = count / 2 < maximumPairs ? count / 2 : maximumPairs;
    Quad b0[maximumPairs], b1[maximumPairs], a1[maximumPairs];
    Quad sum[maximumPairs], x1[maximumPairs], y1[maximumPairs], smallest[maximumPairs];

    for (int k = 0; k < pairs; ++k)
    {
        const MeterLanes& a = lanes[2 * k];
        const MeterLanes& b = lanes[2 * k + 1];
        b0[k] = Quad { a.b0, a.b0, b.b0, b.b0 };
        b1[k] = Quad { a.b1, a.b1, b.b1, b.b1 };
        a1[k] = Quad { a.A1, a.A1, b.A1, b.A1 };
        sum[k] = join (a.sum, b.sum);
        x1[k] = join (a.x1, b.x1);
        y1[k] = join (a.y1, b.y1);
        smallest[k] = join (a.smallest, b.smallest);
    }

    for (int i = 0; i < frames; ++i)
    {
        for (int k = 0; k < pairs; ++k)
        {
            const MeterLanes& a = lanes[2 * k];
            const MeterLanes& b = lanes[2 * k + 1];
            sum[k] += join (a.levels[i], b.levels[i]);
            const Quad x = join (a.gains[i], b.gains[i]);
            const Quad y = b0[k] * x + b1[k] * x1[k] + a1[k] * y1[k];
            x1[k] = x;
            y1[k] = y;
            smallest[k] = y < smallest[k] ? y : smallest[k];
        }
    }

    for (int k = 0; k < pairs; ++k)
    {
        MeterLanes& a = lanes[2 * k];
        MeterLanes& b = lanes[2 * k + 1];
        a.sum = lowHalf (sum[k]);
        b.sum = highHalf (sum[k]);
        a.x1 = lowHalf (x1[k]);
        b.x1 = highHalf (x1[k]);
        a.y1 = lowHalf (y1[k]);
        b.y1 = highHalf (y1[k]);
        a.smallest = lowHalf (smallest[k]);
        b.smallest = highHalf (smallest[k]);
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
