#include "dsp/bank/BandBank.h"
#include "dsp/bank/MusicalBoostsAvx2.h"
#include "dsp/bank/MusicalLoopAvx2.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/FrameLanes.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// The "Musical" dynamic kernel against the feedback solve worked frame by frame for each lane on
// its own, with a division per frame: per block and lane, a band at or above the wide gain on
// every frame adds its parallel share (g - a) x through its filter; any other is in the loop all
// block: y = (acc - H) / (1 + C), C the sum of c b0 with c = a / g - 1 and H the looped bands'
// histories; each looped band is then fed c y. Block lengths run through 1 to 32, so that blocks
// of one and two frames (whose end states are made apart) come up among the others.
namespace
{
enum class GainPattern
{
    cutting,  // every band below the wide gain on every frame: the loop alone
    mixed,    // bands cut, cross the wide gain and boost, in turn
    laneWise, // as mixed, with the second lane's bands in the opposite roles
};

struct KernelCase
{
    int bandCount;
    GainPattern pattern;
};

std::string nameOf (GainPattern pattern)
{
    switch (pattern)
    {
        case GainPattern::cutting:
            return "cutting";
        case GainPattern::mixed:
            return "mixed";
        case GainPattern::laneWise:
            return "laneWise";
    }

    return {};
}

// The wide gain (slot 6) and the gain of band b at a frame, in a lane. Shallow enough for the loop
// to stay stable with six bands.
double gainAt (GainPattern pattern, int slot, long frame, int lane)
{
    const double t = (double) frame;
    const double wide = 1.0 + 0.15 * std::sin (0.004 * t + 0.5 * lane);

    if (slot == 6)
        return wide;

    const int role = pattern == GainPattern::cutting                 ? 0
                     : pattern == GainPattern::laneWise && lane == 1 ? (slot + 1) % 3
                                                                     : slot % 3;
    const double swing = 0.1 * std::sin (0.013 * t + slot + lane);

    switch (role)
    {
        case 0:
            return wide * (0.75 + swing);
        case 1:
            return wide * (1.0 + 2.0 * swing);
        default:
            return wide * (1.4 + swing);
    }
}

const BandType types[] = { BandType::lowShelf, BandType::bell, BandType::bell,
                           BandType::bell,     BandType::bell, BandType::highShelf };

template <typename Frame>
void setUpBank (BandBank<Frame>& bank, int bandCount)
{
    prepareBareBank (bank, 48000.0);
    bank.setFilterMode (FilterMode::musical);

    for (int b = 0; b < 6; ++b)
    {
        const double f = 0.003 * std::pow (2.2, b), q = 0.7 + 0.3 * b;
        const double designGain = b % 2 == 0 ? 2.0 : 0.5;
        bank.setBandParameters (b, { f, q, types[b], designGain, f, q, SidechainLink::linked, 1.0 });
        bank.setBandMode (b, { b < bandCount, DynamicsMode::off, false });
    }

    bank.reset();
}

// Runs one lane of the solve frame by frame over the block lengths the kernel saw.
std::vector<double> referenceLane (const std::array<BiquadSection<MonoFrame>, 6>& designs, int bandCount,
                                   GainPattern pattern, const std::vector<double>& input,
                                   const std::vector<int>& lengths, int lane)
{
    auto sections = designs;
    std::vector<double> output (input.size());
    long start = 0;

    for (int n : lengths)
    {
        bool parallel[6];

        for (int b = 0; b < bandCount; ++b)
        {
            parallel[b] = true;

            for (long k = start; k < start + n; ++k)
                parallel[b] = parallel[b] && gainAt (pattern, b, k, lane) >= gainAt (pattern, 6, k, lane);
        }

        for (long k = start; k < start + n; ++k)
        {
            const double x = input[(size_t) k], a = gainAt (pattern, 6, k, lane);
            double acc = a * x, H = 0.0, C = 0.0;

            for (int b = 0; b < bandCount; ++b)
            {
                const double g = gainAt (pattern, b, k, lane);
                const auto split = sections[(size_t) b].splitOutput();

                if (parallel[b])
                {
                    acc += split.b0 * (g - a) * x + split.history;
                }
                else
                {
                    H += split.history;
                    C += (a / g - 1.0) * split.b0;
                }
            }

            const double y = (acc - H) / (1.0 + C);

            for (int b = 0; b < bandCount; ++b)
            {
                const double g = gainAt (pattern, b, k, lane);
                sections[(size_t) b].processSample (parallel[b] ? (g - a) * x : (a / g - 1.0) * y);
            }

            output[(size_t) k] = y;
        }

        start += n;
    }

    return output;
}

template <typename Frame>
void expectKernelFollowsTheSolve (const KernelCase& kernelCase)
{
    constexpr int lanes = frameLaneCount<Frame>;
    const std::string label = std::to_string (kernelCase.bandCount) + " bands, " + nameOf (kernelCase.pattern)
                              + (lanes == 1 ? ", mono" : ", stereo");

    BandBank<Frame> bank;
    setUpBank (bank, kernelCase.bandCount);

    std::array<BiquadSection<MonoFrame>, 6> designs;

    for (int b = 0; b < 6; ++b)
        designs[(size_t) b].copyCoefficientsFrom (bank.getBandFilterSet().designsA[(size_t) b]);

    std::vector<int> lengths;
    int total = 0;

    for (int round = 0; round < 3; ++round)
        for (int n = 1; n <= 32; ++n)
        {
            lengths.push_back (round == 1 ? 33 - n : n);
            total += lengths.back();
        }

    std::vector<double> inputs[lanes];

    for (int lane = 0; lane < lanes; ++lane)
        inputs[lane] = noiseSignal (total, 40u + (unsigned) lane);

    std::vector<Frame> output ((size_t) total);
    long start = 0;

    for (int n : lengths)
    {
        SampleBlock<Frame> block;
        BandGainTable<Frame> table;
        block.count = n;

        for (int i = 0; i < n; ++i)
            for (int lane = 0; lane < lanes; ++lane)
            {
                setFrameLane (block[i], lane, inputs[lane][(size_t) (start + i)]);

                for (int slot = 0; slot < 7; ++slot)
                    setFrameLane (table[slot][i], lane, gainAt (kernelCase.pattern, slot, start + i, lane));
            }

        bank.runMusicalDynamic (block, table);
        std::copy_n (block.frames, n, output.begin() + start);
        start += n;
    }

    for (int lane = 0; lane < lanes; ++lane)
    {
        const auto expected =
            referenceLane (designs, kernelCase.bandCount, kernelCase.pattern, inputs[lane], lengths, lane);
        double peak = 0.0, worst = 0.0;
        long worstFrame = 0;

        for (size_t k = 0; k < expected.size(); ++k)
        {
            peak = std::max (peak, std::abs (expected[k]));
            const double difference = std::abs (frameLane (output[k], lane) - expected[k]);

            if (difference > worst)
            {
                worst = difference;
                worstFrame = (long) k;
            }
        }

        EXPECT_LT (worst, 1e-12 * peak) << label << ", lane " << lane << ", frame " << worstFrame;
    }
}

// Stereo frames of uniform random lanes in [-scale, scale], from a fixed seed.
struct RandomFrames
{
    std::mt19937 random;
    std::uniform_real_distribution<double> unit { -1.0, 1.0 };

    explicit RandomFrames (unsigned seed) : random (seed) {}

    StereoFrame operator() (double scale) { return StereoFrame { scale * unit (random), scale * unit (random) }; }
};

bool sameBits (StereoFrame p, StereoFrame q)
{
    return std::memcmp (&p, &q, sizeof p) == 0;
}

// The first count band designs, each with a random state as if in the middle of a signal.
template <typename Designs>
std::array<BiquadSection<StereoFrame>, 6> sectionsInMidState (const Designs& designs, int count,
                                                              RandomFrames& randomFrame)
{
    std::array<BiquadSection<StereoFrame>, 6> sections;

    for (int j = 0; j < count; ++j)
    {
        sections[(size_t) j] = designs[(size_t) j];
        sections[(size_t) j].x1 = randomFrame (0.5);
        sections[(size_t) j].x2 = randomFrame (0.5);
        sections[(size_t) j].y1 = randomFrame (0.5);
        sections[(size_t) j].y2 = randomFrame (0.5);
    }

    return sections;
}

std::vector<KernelCase> kernelCases()
{
    std::vector<KernelCase> cases;

    for (int count = 1; count <= 6; ++count)
        for (auto pattern : { GainPattern::cutting, GainPattern::mixed, GainPattern::laneWise })
            cases.push_back ({ count, pattern });

    return cases;
}
} // namespace

TEST (BandKernels, MusicalDynamicKernelFollowsTheSolveFrameByFrameForEveryBandCountAndBlockLength)
{
    for (const auto& kernelCase : kernelCases())
    {
        expectKernelFollowsTheSolve<MonoFrame> (kernelCase);
        expectKernelFollowsTheSolve<StereoFrame> (kernelCase);
    }
}

// The boosting bands' pass built for AVX2 against the baseline's passes one band after another,
// bit for bit: outputs and the states left behind, for one to six bands and every block length.
TEST (BandKernels, MusicalBoostingSharesOnAvx2MatchTheBaselineBitForBit)
{
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor runs the baseline pass only";

    RandomFrames randomFrame { 23 };

    StereoBandBank bank;
    setUpBank (bank, 6);
    const auto& designs = bank.getBandFilterSet().designsA;

    for (int count = 1; count <= 6; ++count)
        for (int n = 1; n <= 32; ++n)
        {
            auto vector = sectionsInMidState (designs, count, randomFrame);
            auto baseline = vector;

            StereoFrame x[32], a[32], y[32], expected[32], gainRows[6][32];

            for (int k = 0; k < n; ++k)
            {
                x[k] = randomFrame (1.0);
                a[k] = 1.0 + randomFrame (0.2);
                y[k] = expected[k] = randomFrame (1.0);

                for (int j = 0; j < count; ++j)
                    gainRows[j][k] = a[k] + 1.0 + randomFrame (0.5);
            }

            BiquadSection<StereoFrame>* filters[6];
            const StereoFrame* gains[6];

            for (int j = 0; j < count; ++j)
            {
                filters[j] = &vector[(size_t) j];
                gains[j] = gainRows[j];
            }

            musicalBoostsAvx2::addShares (x, a, y, n, filters, gains, count);

            for (int j = 0; j < count; ++j)
            {
                StereoFrame share[32];

                for (int k = 0; k < n; ++k)
                    share[k] = (gainRows[j][k] - a[k]) * x[k];

                baseline[(size_t) j].processBlock (share, share, n);

                for (int k = 0; k < n; ++k)
                    expected[k] += share[k];
            }

            for (int k = 0; k < n; ++k)
                ASSERT_TRUE (sameBits (y[k], expected[k])) << count << " bands, " << n << " frames, frame " << k;

            for (int j = 0; j < count; ++j)
            {
                const auto& v = vector[(size_t) j];
                const auto& b = baseline[(size_t) j];
                ASSERT_TRUE (sameBits (v.x1, b.x1) && sameBits (v.x2, b.x2) && sameBits (v.y1, b.y1)
                             && sameBits (v.y2, b.y2))
                    << count << " bands, " << n << " frames, band " << j;
            }
        }
}

// The AVX2 loop with the boosting bands run in its pass against the boosting pass followed by the
// loop alone, bit for bit: outputs and every band's state, for every split of six bands between
// boosting and looped and every block length.
TEST (BandKernels, MusicalLoopOnAvx2WithBoostsInItsPassMatchesTheBoostsRunFirstBitForBit)
{
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor runs the baseline passes only";

    RandomFrames randomFrame { 29 };

    StereoBandBank bank;
    setUpBank (bank, 6);
    const auto& designs = bank.getBandFilterSet().designsA;

    for (int looped = 1; looped <= 6; ++looped)
        for (int boosting = 0; boosting <= 6 - looped; ++boosting)
            for (int n = 1; n <= 32; ++n)
            {
                const int count = looped + boosting;
                auto fused = sectionsInMidState (designs, count, randomFrame);
                auto apart = fused;

                // Boosting gains above the wide gain, looped factors c = a / g - 1 of shallow cuts.
                StereoFrame x[32], a[32], y[32], expected[32], rows[6][32];

                for (int k = 0; k < n; ++k)
                {
                    x[k] = randomFrame (1.0);
                    a[k] = 1.0 + randomFrame (0.2);
                    y[k] = expected[k] = a[k] * x[k];

                    for (int j = 0; j < count; ++j)
                        rows[j][k] = j < boosting ? a[k] + 1.0 + randomFrame (0.5) : 0.2 + randomFrame (0.1);
                }

                BiquadSection<StereoFrame>*fusedFilters[6], *apartFilters[6];
                const StereoFrame* rowPointers[6];

                for (int j = 0; j < count; ++j)
                {
                    fusedFilters[j] = &fused[(size_t) j];
                    apartFilters[j] = &apart[(size_t) j];
                    rowPointers[j] = rows[j];
                }

                musicalLoopAvx2::solve (x, a, y, n, fusedFilters, rowPointers, boosting, fusedFilters + boosting,
                                        rowPointers + boosting, looped);
                musicalBoostsAvx2::addShares (x, a, expected, n, apartFilters, rowPointers, boosting);
                musicalLoopAvx2::solve (x, a, expected, n, apartFilters, rowPointers, 0, apartFilters + boosting,
                                        rowPointers + boosting, looped);

                const std::string label = std::to_string (boosting) + " boosting, " + std::to_string (looped)
                                          + " looped, " + std::to_string (n) + " frames";

                for (int k = 0; k < n; ++k)
                    ASSERT_TRUE (sameBits (y[k], expected[k])) << label << ", frame " << k;

                for (int j = 0; j < count; ++j)
                {
                    const auto& f = fused[(size_t) j];
                    const auto& p = apart[(size_t) j];
                    ASSERT_TRUE (sameBits (f.x1, p.x1) && sameBits (f.x2, p.x2) && sameBits (f.y1, p.y1)
                                 && sameBits (f.y2, p.y2))
                        << label << ", band " << j;
                }
            }
}
