/*
 * Feeds seeded noise through the static band passes and through a scalar reference, and accepts
 * only a tiny relative difference. A run draws a random setting, applies it to a bank and copies
 * the bank's designed coefficients into one ReferenceLane per channel, so that both sides filter
 * with the same numbers. Settings whose cuts run in cascade are skipped, because the reference
 * solves a single common loop. The first test goes through the banks' runMusicalStatic; the second
 * builds the band lists itself and calls the AVX2 passes. Filter state carries over from block to
 * block, so frames must reach both sides once and in order.
 */
#include "dsp/bank/BandBank.h"
#include "dsp/bank/StaticBandsAvx2.h"
#include "dsp/core/CpuFeatures.h"

#include "tests/dsp/BandBankTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

// The static kernels against the loop written out frame by frame with a division, band by band in
// the direct form: the independent reference for both the baseline and the AVX2 passes.
namespace
{
// The wide gain shares the array with the band gains, at index wideBand, hence one slot more than
// there are bands.
constexpr int slots = bandCount + 1;
using Gains = std::array<double, slots>;

struct Setting
{
    std::array<BandSettings, bandCount> bands;
    std::array<bool, bandCount> active;
    Gains gains;
};

Setting randomSetting (std::mt19937& random)
{
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const BandType types[] = { BandType::lowShelf, BandType::bell, BandType::highShelf };
    Setting setting;
    // The wide gain lies between 0.7 and 1.4, and the band gains below are drawn relative to it.
    const double wide = 0.7 + 0.7 * unit (random);

    for (int b = 0; b < bandCount; ++b)
    {
        auto& band = setting.bands[(size_t) b];
        // Truncation gives 0, 1 or 2. The remainder keeps the index in range even if the draw
        // rounds up to 1.0, where 3 becomes 0.
        band.type = types[(int) (unit (random) * 3.0) % 3];
        // A power of the draw spreads values evenly by ratio: 0 gives 0.0005, 0.5 gives about
        // 0.011 and 1 gives 0.24. The q (0.3 to 6) and the gain (0.25 to 4) follow the same
        // pattern.
        band.frequency = 0.0005 * std::pow (480.0, unit (random));
        band.q = 0.3 * std::pow (20.0, unit (random));
        band.gain = 0.25 * std::pow (16.0, unit (random));
        band.sidechainFrequency = band.frequency;
        setting.active[(size_t) b] = unit (random) < 0.85;
        // About 15% of the bands get exactly the wide gain, so that the g == a branches are
        // reached; a continuous draw would hardly ever hit them. The others lie between 2^-1.5 and
        // 2^1.5 times the wide gain, about 0.35 to 2.83, so boosts and cuts are equally likely.
        setting.gains[(size_t) b] = unit (random) < 0.15 ? wide : wide * std::pow (2.0, 3.0 * unit (random) - 1.5);
    }

    setting.gains[wideBand] = wide;
    return setting;
}

template <typename Frame>
void applySetting (BandBank<Frame>& bank, const Setting& setting, double rate)
{
    prepareBareBank (bank, rate, QualityMode::eco);
    bank.setFilterMode (FilterMode::musical);

    for (int b = 0; b < bandCount; ++b)
    {
        bank.setBandParameters (b, setting.bands[(size_t) b]);
        bank.setBandMode (b, { setting.active[(size_t) b], DynamicsMode::off, false });
    }

    bank.reset();
}

// One lane of the static "Musical" bank, frame by frame: the wide gain a, each band above it adding
// its section run on (g - a) x, each band below it in the loop y = (acc - H) / (1 + C) and fed
// (a / g - 1) y, each band at it fed zeros.
struct ReferenceLane
{
    std::array<BiquadSection<MonoFrame>, bandCount> sections;
    std::array<bool, bandCount> active;
    Gains gains;

    template <typename Frame>
    ReferenceLane (const BandBank<Frame>& bank, const Setting& setting) : active (setting.active), gains (setting.gains)
    {
        for (int b = 0; b < bandCount; ++b)
            sections[(size_t) b].copyCoefficientsFrom (bank.getBandFilterSet().designsA[(size_t) b]);
    }

    // Advances the sections by one frame. Boosting sections can run at once, since their input
    // depends on x alone. Cutting sections are fed from y, which is not known yet, so the first
    // pass only gathers what they will subtract: their history plus (a / g - 1) b0 y. Moving the y
    // terms to one side gives the division. With a = 1, g = 0.5, b0 = 0.5, x = 1 and no history, C
    // is 0.5 and y is 1 / 1.5 = 0.667; the section then puts out 0.333, and 1 - 0.333 is y again.
    double process (double x) noexcept
    {
        const double a = gains[wideBand];
        double acc = a * x, H = 0.0, C = 0.0;

        for (int b = 0; b < bandCount; ++b)
        {
            auto& section = sections[(size_t) b];
            const double g = gains[(size_t) b];

            if (! active[(size_t) b])
                continue;

            if (g > a)
            {
                acc += section.processSample ((g - a) * x);
            }
            else if (g < a)
            {
                H += section.splitOutput().history;
                C += (a / g - 1.0) * section.b0;
            }
        }

        const double y = (acc - H) / (1.0 + C);

        // The cutting sections take their input only now that y is solved; running them earlier
        // would change the history that y was computed from.
        for (int b = 0; b < bandCount; ++b)
        {
            const double g = gains[(size_t) b];

            if (active[(size_t) b] && g < a)
                sections[(size_t) b].processSample ((a / g - 1.0) * y);
            else if (active[(size_t) b] && g == a)
                sections[(size_t) b].processSample (0.0);
        }

        return y;
    }
};

bool loopRunsInCascade (const StereoBandBank& bank, const Gains& gains)
{
    // Asks the bank's own filter set, with the same gains that the run will use.
    const auto& set = bank.getBandFilterSet();
    return set.cutsRunInCascade (set.musicalSections(), gains.data());
}

std::vector<StereoFrame> stereoNoise (int length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> sample (-0.5, 0.5);
    std::vector<StereoFrame> signal ((size_t) length);

    for (auto& frame : signal)
        frame = StereoFrame { sample (random), sample (random) };

    return signal;
}

// The largest difference over the reference's peak.
double relativeError (const std::vector<double>& output, const std::vector<double>& reference)
{
    double peak = 0.0, error = 0.0;

    for (size_t i = 0; i < reference.size(); ++i)
    {
        peak = std::max (peak, std::abs (reference[i]));
        error = std::max (error, std::abs (output[i] - reference[i]));
    }

    // Dividing by the peak makes the tolerance independent of the signal level. An all-zero
    // reference gives a division by zero, whose result does not pass the EXPECT_LT in the tests.
    return error / peak;
}

// The blocks of a run take random lengths from 1 to 32 frames, so that the kernels start and
// end their passes anywhere (blocks of one and two frames included).
std::vector<int> randomBlockLengths (std::mt19937& random, int total)
{
    std::uniform_int_distribution<int> length (1, 32);
    std::vector<int> lengths;

    for (int done = 0; done < total;)
    {
        // About a quarter of the draws are forced to one or two frames, the rest are uniform from
        // 1 to 32. The minimum trims the last block so that the lengths add up to total: with 3990
        // of 4000 done, a draw of 25 becomes 10.
        const int n = std::min (random() % 4 == 0 ? (int) (random() % 2) + 1 : length (random), total - done);
        lengths.push_back (n);
        done += n;
    }

    return lengths;
}

// Leaves room for rounding, as the passes may order or fuse their operations differently from the
// reference.
constexpr double tolerance = 1e-11;
constexpr int signalLength = 4000;
constexpr int settingCount = 40;
} // namespace

TEST (StaticBandKernel, StereoAndMonoBanksMatchTheLoopSolvedFrameByFrame)
{
    std::mt19937 random (2024);
    int compared = 0;

    for (int run = 0; run < settingCount; ++run)
    {
        const auto setting = randomSetting (random);
        const double rate = run % 2 == 0 ? 48000.0 : 192000.0;
        StereoBandBank stereo;
        MonoBandBank mono;
        applySetting (stereo, setting, rate);
        applySetting (mono, setting, rate);

        // The stereo bank answers for the mono bank too, since both hold the same setting at the
        // same rate.
        if (loopRunsInCascade (stereo, setting.gains))
            continue;

        ReferenceLane left (stereo, setting), right (stereo, setting), single (mono, setting);
        const auto input = stereoNoise (signalLength, (unsigned) run);
        std::vector<double> outputs[3], references[3];
        int start = 0;

        for (const int n : randomBlockLengths (random, signalLength))
        {
            StereoBlock block;
            MonoBlock monoBlock;
            block.count = monoBlock.count = n;

            for (int i = 0; i < n; ++i)
            {
                block[i] = input[(size_t) (start + i)];
                // The mono bank gets the sum of both lanes, read before the stereo bank overwrites
                // its block in place. The reference forms the same sum from the untouched input.
                monoBlock[i] = block[i][0] + block[i][1];
            }

            stereo.runMusicalStatic (block, setting.gains.data());
            mono.runMusicalStatic (monoBlock, setting.gains.data());

            for (int i = 0; i < n; ++i)
            {
                const auto x = input[(size_t) (start + i)];
                outputs[0].push_back (block[i][0]);
                outputs[1].push_back (block[i][1]);
                outputs[2].push_back (monoBlock[i]);
                references[0].push_back (left.process (x[0]));
                references[1].push_back (right.process (x[1]));
                references[2].push_back (single.process (x[0] + x[1]));
            }

            start += n;
        }

        for (int lane = 0; lane < 3; ++lane)
            EXPECT_LT (relativeError (outputs[lane], references[lane]), tolerance)
                << "setting " << run << ", lane " << lane;

        // Skipped settings do not count, so the final check fails if the test compared 20 of the
        // 40 settings or fewer.
        ++compared;
    }

    // Most random settings keep the loop stable.
    EXPECT_GT (compared, settingCount / 2);
}

TEST (StaticBandKernel, WidePassesMatchTheLoopSolvedFrameByFrame)
{
    // Asks for the processor's own ability, not cpuHasAvx2Fma(), so these passes are tested even
    // where the baseline is forced.
    if (! kzv::dsp::processorHasAvx2Fma())
        GTEST_SKIP() << "this processor runs the baseline passes only";

    std::mt19937 random (77);
    int compared = 0;

    for (int run = 0; run < settingCount; ++run)
    {
        const auto setting = randomSetting (random);
        StereoBandBank bank;
        applySetting (bank, setting, 96000.0);

        if (loopRunsInCascade (bank, setting.gains))
            continue;

        // The passes called directly, whatever the dispatch chose, on states of their own.
        const auto& designs = bank.getBandFilterSet().designsA;
        // Zeroed once per setting and kept across its blocks. The band entries below hold pointers
        // into this array, so it must stay in place while they are in use.
        std::array<BiquadState<StereoFrame>, bandCount> states {};
        StaticBand<StereoFrame> parallel[bandCount], cuts[bandCount];
        int parallelCount = 0, cutCount = 0;
        const double a = setting.gains[wideBand];
        double onePlusC = 1.0;

        for (int b = 0; b < bandCount; ++b)
        {
            const auto& d = designs[(size_t) b];
            const double g = setting.gains[(size_t) b];

            // A band at the wide gain can be left out: its gain is fixed for the run, so the
            // reference feeds it zeros and never uses its output.
            if (! setting.active[(size_t) b] || g == a)
                continue;

            // Positive on both sides: with a = 1, a gain of 2 gives 1 for the boost, and a gain of
            // 0.5 gives 1 for the cut.
            const double factor = g > a ? g - a : a / g - 1.0;
            const StaticBand<StereoFrame> band { d.b0, d.b1, d.b2, d.A1, d.A2, factor, &states[(size_t) b] };

            if (g > a)
            {
                parallel[parallelCount++] = band;
            }
            else
            {
                cuts[cutCount++] = band;
                // Builds the loop's divisor 1 + C once, as gains and coefficients stay constant
                // over the run.
                onePlusC += factor * d.b0;
            }
        }

        ReferenceLane left (bank, setting), right (bank, setting);
        const auto input = stereoNoise (signalLength, (unsigned) run + 100);
        std::vector<double> outputs[2], references[2];
        int start = 0;

        for (const int n : randomBlockLengths (random, signalLength))
        {
            StereoFrame frames[32];
            std::copy_n (input.begin() + start, n, frames);
            // The order matters: the first pass turns the input into the wide share plus the
            // boosts, in place, and the second solves the cuts' loop on that sum.
            staticBandsAvx2::addParallelShares (frames, frames, n, a, parallel, parallelCount);
            staticBandsAvx2::solveCuts (frames, n, cuts, cutCount, onePlusC);

            for (int i = 0; i < n; ++i)
            {
                const auto x = input[(size_t) (start + i)];
                outputs[0].push_back (frames[i][0]);
                outputs[1].push_back (frames[i][1]);
                references[0].push_back (left.process (x[0]));
                references[1].push_back (right.process (x[1]));
            }

            start += n;
        }

        for (int lane = 0; lane < 2; ++lane)
            EXPECT_LT (relativeError (outputs[lane], references[lane]), tolerance)
                << "setting " << run << ", lane " << lane;

        ++compared;
    }

    EXPECT_GT (compared, settingCount / 2);
}
