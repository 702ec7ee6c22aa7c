#include "dsp/bank/SidechainPass.h"
#include "dsp/bank/SidechainFiltersAvx2.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/FrameLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

// The side-chain pass, baseline and AVX2, against every filter run on its own frame by frame with
// processSample(): each tap's output times its scale, and the chain's sections one after another,
// then the wide scale. Both forms compute each value with the same operations in the same order, so
// they must match the frame-by-frame filters exactly, state included.
namespace
{
constexpr int slots = 6;

// A stable section: poles at radius 0.3 to 0.9995 (or one real pole, a first-order section), and
// zeros anywhere.
BiquadSection<MonoFrame> randomSection (std::mt19937& random)
{
    std::uniform_real_distribution<double> unit (0.0, 1.0), coefficient (-1.5, 1.5);
    BiquadSection<MonoFrame> s;
    const double r = 0.3 + (0.9995 - 0.3) * std::sqrt (unit (random));
    s.b0 = coefficient (random);
    s.b1 = coefficient (random);

    if (unit (random) < 0.2)
    {
        s.A1 = unit (random) < 0.5 ? r : -r;
        return s;
    }

    s.b2 = coefficient (random);
    s.A1 = 2.0 * r * std::cos (M_PI * unit (random));
    s.A2 = -r * r;
    return s;
}

// Noise with silent stretches, full-scale steps and single impulses.
template <typename Frame>
std::vector<Frame> transientSignal (int length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> sample (-1.0, 1.0), unit (0.0, 1.0);
    std::vector<Frame> signal ((size_t) length);
    int mode = 0;

    for (int i = 0; i < length; ++i)
    {
        if (i % 50 == 0)
            mode = (int) (unit (random) * 4.0);

        for (int lane = 0; lane < frameLaneCount<Frame>; ++lane)
        {
            const double value = mode == 0   ? sample (random)
                                 : mode == 1 ? 0.0
                                 : mode == 2 ? (lane == 0 ? 1.0 : -1.0)
                                             : (i % 17 == 0 ? 1.0 : 0.0);
            setFrameLane (signal[(size_t) i], lane, value);
        }
    }

    return signal;
}

template <typename Frame>
bool identical (Frame a, Frame b)
{
    return std::memcmp (&a, &b, sizeof (Frame)) == 0;
}

template <typename Frame>
bool sameState (const BiquadSection<Frame>& a, const BiquadSection<Frame>& b)
{
    return identical (a.x1, b.x1) && identical (a.x2, b.x2) && identical (a.y1, b.y1) && identical (a.y2, b.y2);
}

enum class Path
{
    baseline,
    avx2
};

// Six taps and six chain sections that keep their states from block to block, with a copy of each
// run frame by frame as the reference. Every block takes a random subset of the taps and of the
// sections in a random order, so that a filter resumes with a history the others do not share.
template <typename Frame>
struct Fixture
{
    BiquadSection<Frame> taps[slots], chain[slots], referenceTaps[slots], referenceChain[slots];
    double scales[slots];

    explicit Fixture (std::mt19937& random)
    {
        std::uniform_real_distribution<double> scale (0.1, 4.0);

        for (int j = 0; j < slots; ++j)
        {
            taps[j].copyCoefficientsFrom (randomSection (random));
            chain[j].copyCoefficientsFrom (randomSection (random));
            referenceTaps[j] = taps[j];
            referenceChain[j] = chain[j];
            scales[j] = scale (random);
        }
    }

    // One block through the pass and the reference; false (with a message) on the first difference.
    ::testing::AssertionResult runBlock (Path path, const Frame* bandInput, const Frame* wideInput, int n,
                                         const std::vector<int>& tapOrder, const std::vector<int>& chainOrder,
                                         bool wide, double wideScale)
    {
        std::vector<Frame> outputs ((size_t) (slots * n)), wideOutput ((size_t) n);
        SidechainPass<Frame> pass;
        pass.frames = n;
        pass.bandInput = bandInput;

        for (const int j : tapOrder)
        {
            pass.taps[pass.tapCount] = { &taps[j], outputs.data() + pass.tapCount * n, scales[j] };
            ++pass.tapCount;
        }

        if (wide)
        {
            pass.wideInput = wideInput;
            pass.wideOutput = wideOutput.data();
            pass.wideScale = wideScale;

            for (const int j : chainOrder)
                pass.chain[pass.chainCount++] = &chain[j];
        }

        if (path == Path::avx2)
            sidechainFiltersAvx2::run (pass);
        else
            runSidechainPassBaseline (pass);

        for (int t = 0; t < (int) tapOrder.size(); ++t)
        {
            auto& reference = referenceTaps[tapOrder[(size_t) t]];

            for (int k = 0; k < n; ++k)
                if (! identical (outputs[(size_t) (t * n + k)],
                                 reference.processSample (bandInput[k]) * scales[tapOrder[(size_t) t]]))
                    return ::testing::AssertionFailure() << "tap " << tapOrder[(size_t) t] << " frame " << k;

            if (! sameState (taps[tapOrder[(size_t) t]], reference))
                return ::testing::AssertionFailure() << "state of tap " << tapOrder[(size_t) t];
        }

        if (! wide)
            return ::testing::AssertionSuccess();

        for (int k = 0; k < n; ++k)
        {
            Frame v = wideInput[k];

            for (const int j : chainOrder)
                v = referenceChain[j].processSample (v);

            if (! identical (wideOutput[(size_t) k], v * wideScale))
                return ::testing::AssertionFailure() << "wide output frame " << k;
        }

        for (const int j : chainOrder)
            if (! sameState (chain[j], referenceChain[j]))
                return ::testing::AssertionFailure() << "state of chained section " << j;

        return ::testing::AssertionSuccess();
    }
};

// The lengths of a run's blocks: mostly 1 to 40 frames, with runs of one and two frames, and now
// and then a long block.
int blockLength (std::mt19937& random)
{
    const unsigned kind = random() % 8;
    return kind == 0 ? 1 + (int) (random() % 2) : kind == 1 ? 64 + (int) (random() % 40) : 1 + (int) (random() % 40);
}

std::vector<int> randomSubset (std::mt19937& random, int count)
{
    std::vector<int> order (slots);
    std::iota (order.begin(), order.end(), 0);
    std::shuffle (order.begin(), order.end(), random);
    order.resize ((size_t) count);
    return order;
}

template <typename Frame>
void checkPath (Path path)
{
    std::mt19937 random (path == Path::avx2 ? 91u : 37u);

    for (int run = 0; run < 24; ++run)
    {
        Fixture<Frame> fixture (random);
        const int length = 3000;
        const auto bands = transientSignal<Frame> (length, (unsigned) run);
        const auto wide = transientSignal<Frame> (length, (unsigned) run + 500);
        const double wideScale = 0.5 + (double) (random() % 100) / 50.0;
        std::vector<int> tapOrder, chainOrder;
        bool wideOn = true;

        for (int start = 0; start < length;)
        {
            const int n = std::min (blockLength (random), length - start);

            // Every tap and chain count (none to six), the wide output on or off, changing now and
            // then as band modes would.
            if (start == 0 || random() % 6 == 0)
            {
                tapOrder = randomSubset (random, (int) (random() % (slots + 1)));
                chainOrder = randomSubset (random, (int) (random() % (slots + 1)));
                wideOn = random() % 5 != 0;
            }

            ASSERT_TRUE (fixture.runBlock (path, bands.data() + start, wide.data() + start, n, tapOrder, chainOrder,
                                           wideOn, wideScale))
                << "run " << run << ", block at " << start << " of " << n << " frames, " << tapOrder.size() << " taps, "
                << chainOrder.size() << " chained";

            start += n;
        }
    }
}
} // namespace

TEST (SidechainPass, BaselineMatchesEachFilterRunFrameByFrame)
{
    checkPath<StereoFrame> (Path::baseline);
    checkPath<MonoFrame> (Path::baseline);
}

TEST (SidechainPass, Avx2MatchesEachFilterRunFrameByFrame)
{
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor runs the baseline pass only";

    checkPath<StereoFrame> (Path::avx2);
    checkPath<MonoFrame> (Path::avx2);
}

// The dispatching entry point gives what the baseline gives, on whichever path this run takes.
TEST (SidechainPass, DispatchedPassMatchesTheBaseline)
{
    std::mt19937 random (5);
    Fixture<StereoFrame> dispatched (random);
    Fixture<StereoFrame> baseline = dispatched;
    const auto bands = transientSignal<StereoFrame> (32 * 40, 1), wide = transientSignal<StereoFrame> (32 * 40, 2);
    StereoFrame outputs[2][slots][32], wideOutputs[2][32];

    for (int block = 0; block < 40; ++block)
    {
        SidechainPass<StereoFrame> passes[2];

        for (int p = 0; p < 2; ++p)
        {
            auto& fixture = p == 0 ? dispatched : baseline;
            auto& pass = passes[p];
            pass.frames = 32;
            pass.bandInput = bands.data() + 32 * block;
            pass.wideInput = wide.data() + 32 * block;
            pass.wideOutput = wideOutputs[p];
            pass.wideScale = 1.4;

            for (int j = 0; j < 5; ++j)
                pass.taps[pass.tapCount++] = { &fixture.taps[j], outputs[p][j], fixture.scales[j] };

            for (int j = 0; j < slots; ++j)
                pass.chain[pass.chainCount++] = &fixture.chain[j];
        }

        runSidechainPass (passes[0]);
        runSidechainPassBaseline (passes[1]);

        for (int k = 0; k < 32; ++k)
        {
            for (int j = 0; j < 5; ++j)
                ASSERT_TRUE (identical (outputs[0][j][k], outputs[1][j][k])) << block << " " << j << " " << k;

            ASSERT_TRUE (identical (wideOutputs[0][k], wideOutputs[1][k])) << block << " " << k;
        }
    }
}
