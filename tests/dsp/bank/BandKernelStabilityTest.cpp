#include "dsp/bank/BandBank.h"
#include "dsp/filters/BandSectionDesigns.h"
#include "dsp/filters/FrequencyResponse.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

// Several bands cut deeply below the wide gain: the kernels' feedback loop would be unstable,
// and the bands run one after another instead.

namespace
{
constexpr double rate = 176400.0;

double gainOf (double decibels)
{
    return std::pow (10.0, decibels / 20.0);
}

struct Shelves
{
    double q;
    double wideDb;
};

// A low shelf at 400 Hz and a high shelf at 3400 Hz, both 12 dB below unity, under the wide gain.
// With Q 1.3 and a wide gain of +12 dB their feedback loop is unstable.
const Shelves deepShelves { 1.3, 12.0 };
const Shelves gentleShelves { 0.7, 12.0 };

template <typename Frame>
void setUpShelves (BandBank<Frame>& bank, const Shelves& shelves, bool surgical,
                   QualityMode quality = QualityMode::preciseMinus)
{
    prepareBareBank (bank, rate, quality);
    bank.setFilterMode (surgical ? FilterMode::surgical : FilterMode::musical);
    bank.setBandParameters (0, { 400.0 / rate, shelves.q, BandType::lowShelf, gainOf (-12.0), 400.0 / rate, shelves.q,
                                 SidechainLink::linked, 1.0 });
    bank.setBandParameters (1, { 3400.0 / rate, shelves.q, BandType::highShelf, gainOf (-12.0), 3400.0 / rate,
                                 shelves.q, SidechainLink::linked, 1.0 });
    bank.setBandMode (0, { true, DynamicsMode::off, false });
    bank.setBandMode (1, { true, DynamicsMode::off, false });
    bank.setWideBand (gainOf (shelves.wideDb), 1.0);
    bank.reset();
}

std::array<double, 7> gainsOf (const Shelves& shelves)
{
    return { gainOf (-12.0), gainOf (-12.0), 1.0, 1.0, 1.0, 1.0, gainOf (shelves.wideDb) };
}

// Runs input through a kernel in 32-frame blocks; table (slot, frame) gives the gains of the
// dynamic kernels, and the static ones take those of frame 0.
template <typename Frame>
std::vector<Frame> runKernel (BandBank<Frame>& bank, const std::vector<Frame>& input, bool surgical, bool dynamic,
                              const std::function<Frame (int, long)>& gainAt)
{
    std::vector<Frame> output (input.size());

    for (size_t start = 0; start < input.size(); start += 32)
    {
        SampleBlock<Frame> block;
        block.count = (int) std::min<size_t> (32, input.size() - start);
        std::copy_n (input.begin() + (long) start, block.count, block.frames);

        if (dynamic)
        {
            BandGainTable<Frame> table;

            for (int k = 0; k < 7; ++k)
                for (int i = 0; i < block.count; ++i)
                    table[k][i] = gainAt (k, (long) start + i);

            if (surgical)
                bank.runSurgicalDynamic (block, table);
            else
                bank.runMusicalDynamic (block, table);
        }
        else
        {
            double gains[7];

            for (int k = 0; k < 7; ++k)
                gains[k] = frameLane (gainAt (k, 0), 0);

            if (surgical)
                bank.runSurgicalStatic (block, gains);
            else
                bank.runMusicalStatic (block, gains);
        }

        std::copy_n (block.frames, block.count, output.begin() + (long) start);
    }

    return output;
}

double peakOf (const std::vector<double>& signal)
{
    double peak = 0.0;

    for (double sample : signal)
        peak = std::isfinite (sample) ? std::max (peak, std::abs (sample)) : INFINITY;

    return peak;
}

// The two shelves of a bank by hand, in the feedback form or one after another.
std::vector<double> referenceShelves (const Shelves& shelves, const std::vector<double>& input, bool cascade)
{
    BiquadSection<MonoFrame> low = designLowShelfBand (400.0 / rate, shelves.q, gainOf (12.0));
    BiquadSection<MonoFrame> high = designHighShelfBand (3400.0 / rate, shelves.q, gainOf (12.0));
    const double a = gainOf (shelves.wideDb), c = a / gainOf (-12.0) - 1.0;
    std::vector<double> output (input.size());

    for (size_t k = 0; k < input.size(); ++k)
    {
        const auto l = low.splitOutput(), h = high.splitOutput();
        double y;

        if (cascade)
        {
            const double afterLow = (a * input[k] - l.history) / (1.0 + c * l.b0);
            low.processSample (c * afterLow);
            y = (afterLow - h.history) / (1.0 + c * h.b0);
            high.processSample (c * y);
        }
        else
        {
            y = (a * input[k] - l.history - h.history) / (1.0 + c * l.b0 + c * h.b0);
            low.processSample (c * y);
            high.processSample (c * y);
        }

        output[k] = y;
    }

    return output;
}

double maximumDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    double worst = 0.0;

    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));

    return worst;
}
} // namespace

TEST (BandKernelStability, DeepShelvesUnderAWideBoostStayBoundedInEveryKernel)
{
    const auto input = noiseSignal ((int) rate, 1);
    const auto gains = gainsOf (deepShelves);

    for (bool surgical : { false, true })
        for (bool dynamic : { false, true })
            for (const auto quality : { QualityMode::precise, QualityMode::preciseMinus })
            {
                MonoBandBank bank;
                setUpShelves (bank, deepShelves, surgical, quality);
                const auto output = runKernel<MonoFrame> (bank, input, surgical, dynamic,
                                                          [&] (int k, long) { return gains[(size_t) k]; });

                // Noise within +-1 through at most +12 dB and the shelves' bumps.
                EXPECT_LT (peakOf (output), 16.0) << surgical << dynamic << quality;
            }
}

TEST (BandKernelStability, DeepShelvesUnderAWideBoostStayBoundedThroughTheBank)
{
    const auto left = noiseSignal ((int) rate, 2), right = noiseSignal ((int) rate, 3);

    for (bool surgical : { false, true })
    {
        MonoBandBank mono;
        setUpShelves (mono, deepShelves, surgical, QualityMode::precise);
        EXPECT_LT (peakOf (processThrough (mono, left)), 16.0) << surgical;

        StereoBandBank stereo;
        setUpShelves (stereo, deepShelves, surgical, QualityMode::precise);
        const auto output = processThrough (stereo, stereoSignal (left, right));
        EXPECT_LT (peakOf (laneOf (output, 0)), 16.0) << surgical;
        EXPECT_LT (peakOf (laneOf (output, 1)), 16.0) << surgical;
    }
}

TEST (BandKernelStability, AStableLoopKeepsTheFeedbackFormAndAnUnstableOneRunsTheBandsInTurn)
{
    const auto input = noiseSignal (4096, 4);

    for (const auto& shelves : { gentleShelves, deepShelves })
    {
        const bool unstable = shelves.q == deepShelves.q;
        const auto gains = gainsOf (shelves);

        for (bool dynamic : { false, true })
        {
            MonoBandBank bank;
            setUpShelves (bank, shelves, false);
            const auto output =
                runKernel<MonoFrame> (bank, input, false, dynamic, [&] (int k, long) { return gains[(size_t) k]; });

            const auto expected = referenceShelves (shelves, input, unstable);
            const auto otherForm =
                referenceShelves (shelves, std::vector<double> (input.begin(), input.begin() + 256), ! unstable);

            EXPECT_LT (maximumDifference (output, expected), 1e-12) << unstable << dynamic;

            // The two forms differ audibly, so the comparison tells them apart.
            EXPECT_GT (maximumDifference (std::vector<double> (output.begin(), output.begin() + 256), otherForm), 1e-3)
                << unstable << dynamic;
        }
    }
}

TEST (BandKernelStability, TheBankReportsTheResponseItPlays)
{
    for (bool surgical : { false, true })
        for (const auto& shelves : { gentleShelves, deepShelves })
        {
            MonoBandBank bank;
            setUpShelves (bank, shelves, surgical);
            const auto response = processThrough (bank, impulse (1 << 16));

            std::vector<double> frequencies;

            for (double f = 20.0; f < 0.45 * rate; f *= 1.2)
                frequencies.push_back (f);

            FrequencyGrid grid;
            grid.build (frequencies.data(), (int) frequencies.size(), rate);
            std::vector<Complex> computed;
            bank.computeResponse (grid, computed);

            for (size_t k = 0; k < frequencies.size(); ++k)
            {
                const Complex measured = dtft (response, frequencies[k] / rate);
                EXPECT_LT (std::abs (measured - computed[k]), 1e-7 * std::abs (computed[k]))
                    << surgical << " " << shelves.q << " " << frequencies[k] << " Hz";
                EXPECT_NEAR (std::abs (bank.responseAt (frequencies[k] / rate)), std::abs (computed[k]), 1e-12);
            }
        }
}

TEST (BandKernelStability, MovingDeepCutsStayBounded)
{
    // Four bands sweep between mild and deep cuts, each at its own pace, under +12 dB; some blocks
    // have a stable loop and others not.
    const auto input = noiseSignal ((int) rate, 5);
    const auto gainAt = [] (int k, long frame) {
        if (k == 6)
            return gainOf (12.0);

        if (k >= 4)
            return 1.0;

        return gainOf (-9.0 + 9.0 * std::sin (2.0 * 3.141592653589793 * (double) frame / (20000.0 + 3000.0 * k)));
    };

    for (bool surgical : { false, true })
    {
        MonoBandBank bank;
        prepareBareBank (bank, rate);
        bank.setFilterMode (surgical ? FilterMode::surgical : FilterMode::musical);

        const BandType types[] = { BandType::lowShelf, BandType::highShelf, BandType::lowShelf, BandType::highShelf };
        const double hertz[] = { 300.0, 900.0, 2500.0, 6000.0 };

        for (int b = 0; b < 4; ++b)
        {
            bank.setBandParameters (
                b, { hertz[b] / rate, 1.5, types[b], gainOf (-9.0), hertz[b] / rate, 1.5, SidechainLink::linked, 1.0 });
            bank.setBandMode (b, { true, DynamicsMode::off, false });
        }

        bank.reset();
        const auto output = runKernel<MonoFrame> (bank, input, surgical, true, gainAt);
        EXPECT_LT (peakOf (output), 40.0) << surgical;
    }
}

TEST (BandKernelStability, TwoBellsBoostingThroughTheLoopStayBounded)
{
    // A band that dips below the wide gain once in a block runs in the loop for the whole block,
    // boosting through it on the other frames (c near -1). Two such bells at one frequency add
    // up to a loop gain beyond -1.
    const auto input = noiseSignal (1 << 15, 6);
    const auto gainAt = [] (int k, long frame) {
        if (k >= 2)
            return 1.0;

        return frame % 32 == 31 ? 0.9 : 8.0;
    };

    MonoBandBank bank;
    prepareBareBank (bank, 48000.0);

    for (int b = 0; b < 2; ++b)
    {
        bank.setBandParameters (b, { 0.02, 1.0, BandType::bell, 8.0, 0.02, 1.0, SidechainLink::linked, 1.0 });
        bank.setBandMode (b, { true, DynamicsMode::off, false });
    }

    bank.reset();
    const auto output = runKernel<MonoFrame> (bank, input, false, true, gainAt);
    EXPECT_LT (peakOf (output), 200.0);
}

TEST (BandKernelStability, StereoLanesChooseTheirFormsApartLikeTwoMonoBanks)
{
    // The left lane holds the deep shelves' gains, the right the gentle ones': only the left
    // lane's loop is unstable.
    const auto left = noiseSignal (4096, 7), right = noiseSignal (4096, 8);
    const auto deep = gainsOf (deepShelves);
    const auto laneGain = [&] (int lane, int k, long frame) {
        const double wobble = 1.0 + 0.05 * std::sin (0.01 * (double) frame + k);
        return lane == 0 ? deep[(size_t) k] * wobble : (k == 6 ? 1.0 : deep[(size_t) k] * wobble);
    };

    for (bool surgical : { false, true })
    {
        StereoBandBank stereo;
        MonoBandBank monoLeft, monoRight;
        setUpShelves (stereo, deepShelves, surgical);
        setUpShelves (monoLeft, deepShelves, surgical);
        setUpShelves (monoRight, deepShelves, surgical);

        const auto outLeft =
            runKernel<MonoFrame> (monoLeft, left, surgical, true, [&] (int k, long f) { return laneGain (0, k, f); });
        const auto outRight =
            runKernel<MonoFrame> (monoRight, right, surgical, true, [&] (int k, long f) { return laneGain (1, k, f); });
        const auto output =
            runKernel<StereoFrame> (stereo, stereoSignal (left, right), surgical, true, [&] (int k, long f) {
                return StereoFrame { laneGain (0, k, f), laneGain (1, k, f) };
            });

        EXPECT_LT (peakOf (outLeft), 16.0);
        EXPECT_LT (maximumDifference (laneOf (output, 0), outLeft), 1e-12) << surgical;
        EXPECT_LT (maximumDifference (laneOf (output, 1), outRight), 1e-12) << surgical;
    }
}
