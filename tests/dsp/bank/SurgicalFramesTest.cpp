#include "dsp/bank/SurgicalFramesAvx2.h"
#include "dsp/core/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// The "Surgical" dynamic frame loop built for AVX2 against the same loop built for the baseline:
// outputs and band states bit for bit, with boosting and cutting bands mixed per lane and frame,
// the cascade in one lane or both, and solo.
namespace
{
constexpr int capacity = SampleBlock<StereoFrame>::capacity;
using Rows = SurgicalFrames<StereoFrame>::BlendRows;

bool sameBits (StereoFrame p, StereoFrame q)
{
    return std::memcmp (&p, &q, sizeof p) == 0;
}

struct Pass
{
    StereoFrame input[capacity], output[capacity], wide[capacity];
    StereoFrame gains[bandCount][capacity], factors[bandCount][capacity];
    Rows blends[bandCount];
    BiquadSection<StereoFrame> filters[bandCount];

    SurgicalFrames<StereoFrame> frames (int count, int n, bool solo, StereoMask cascadeLanes)
    {
        SurgicalFrames<StereoFrame> f;
        f.input = input;
        f.output = output;
        f.n = n;
        f.wideGains = wide;
        f.solo = solo;
        f.cascading = anyLane (cascadeLanes);
        f.cascadeLanes = cascadeLanes;
        f.count = count;

        for (int j = 0; j < count; ++j)
        {
            f.filters[j] = &filters[j];
            f.gains[j] = gains[j];
            f.blends[j] = &blends[j];
            f.factors[j] = factors[j];
        }

        return f;
    }
};

// A block of noise through bands whose gains wander around the wide gain, so that each band
// boosts in some lanes and frames and cuts in others; some gains equal the wide gain exactly.
void fill (Pass& pass, std::mt19937& random)
{
    std::uniform_real_distribution<double> signal (-1.0, 1.0), gain (0.25, 4.0), near (-0.02, 0.02);

    for (int k = 0; k < capacity; ++k)
    {
        pass.input[k] = StereoFrame { signal (random), signal (random) };
        pass.wide[k] = StereoFrame { 0.8 + near (random), 1.1 + near (random) };
    }

    for (int b = 0; b < bandCount; ++b)
    {
        for (int k = 0; k < capacity; ++k)
        {
            for (int lane = 0; lane < 2; ++lane)
                pass.gains[b][k][lane] = (k + b + lane) % 7 == 0 ? pass.wide[k][lane] : gain (random);

            pass.factors[b][k] = pass.wide[k] / pass.gains[b][k] - 1.0;

            auto& rows = pass.blends[b];
            rows.b0[k] = StereoFrame { 0.5 + 0.1 * near (random), 0.4 + 0.1 * near (random) };
            rows.b1[k] = StereoFrame { -0.3 + near (random), -0.2 + near (random) };
            rows.b2[k] = StereoFrame { 0.1 + near (random), 0.05 + near (random) };
            rows.A1[k] = StereoFrame { 1.2 + near (random), 1.1 + near (random) };
            rows.A2[k] = StereoFrame { -0.5 + near (random), -0.45 + near (random) };
        }

        auto& state = pass.filters[b];
        state.x1 = StereoFrame { signal (random), signal (random) };
        state.x2 = StereoFrame { signal (random), signal (random) };
        state.y1 = StereoFrame { signal (random), signal (random) };
        state.y2 = StereoFrame { signal (random), signal (random) };
    }
}

struct Case
{
    const char* label;
    int count, n;
    bool solo;
    StereoMask cascadeLanes;
};

constexpr StereoMask none {}, left { -1, 0 }, both { -1, -1 };

const Case cases[] = {
    { "one band, no cascade", 1, 32, false, none },
    { "six bands, no cascade", 6, 32, false, none },
    { "six bands, cascade on the left", 6, 32, false, left },
    { "three bands, cascade in both lanes", 3, 17, false, both },
    { "solo, four bands", 4, 32, true, none },
    { "one frame", 6, 1, false, none },
};
} // namespace

TEST (SurgicalFrames, Avx2MatchesTheBaselineBitForBit)
{
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor runs the baseline loop only";

    std::mt19937 random (41);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Pass baseline;
        fill (baseline, random);
        Pass wide = baseline;

        runSurgicalFrames (baseline.frames (c.count, c.n, c.solo, c.cascadeLanes));
        surgicalFramesAvx2::run (wide.frames (c.count, c.n, c.solo, c.cascadeLanes));

        for (int k = 0; k < c.n; ++k)
            ASSERT_TRUE (sameBits (baseline.output[k], wide.output[k])) << "frame " << k;

        for (int j = 0; j < c.count; ++j)
        {
            const auto& p = baseline.filters[j];
            const auto& q = wide.filters[j];
            EXPECT_TRUE (sameBits (p.x1, q.x1) && sameBits (p.x2, q.x2) && sameBits (p.y1, q.y1)
                         && sameBits (p.y2, q.y2))
                << "band " << j;
        }
    }
}

// The loop's closed form for one cutting band with no history: y = a x / (1 + c b0), and the band
// is fed c y.
TEST (SurgicalFrames, OneCuttingBandFromRestSolvesTheLoop)
{
    Pass pass;
    std::mt19937 random (7);
    fill (pass, random);

    pass.filters[0] = BiquadSection<StereoFrame> {};
    pass.wide[0] = StereoFrame { 1.0, 1.0 };
    pass.gains[0][0] = StereoFrame { 0.5, 0.25 };
    pass.factors[0][0] = pass.wide[0] / pass.gains[0][0] - 1.0;

    runSurgicalFrames (pass.frames (1, 1, false, none));

    const StereoFrame b0 = pass.blends[0].b0[0];
    const StereoFrame expected = pass.input[0] / (1.0 + pass.factors[0][0] * b0);

    for (int lane = 0; lane < 2; ++lane)
    {
        EXPECT_DOUBLE_EQ (pass.output[0][lane], expected[lane]);
        EXPECT_DOUBLE_EQ (pass.filters[0].x1[lane], pass.factors[0][0][lane] * expected[lane]);
        EXPECT_DOUBLE_EQ (pass.filters[0].y1[lane], b0[lane] * pass.factors[0][0][lane] * expected[lane]);
    }
}
