/*
 * Runs the bank's static and dynamic kernels, musical and surgical, on noise and compares the
 * output with filters worked out frame by frame in the tests. The tests set up a bank, wrap a
 * kernel call as a function and stream the signal through it in blocks of 32, so filter history
 * and stored blends carry from block to block and from run to run on the same bank. Gains travel
 * in seven slots: 0 to 5 for the bands, 6 for the wide gain. Separate tests pin down the blend
 * weights, the blend cache and the stages added by the fuller quality modes.
 */
#include "dsp/bank/BandBank.h"
#include "dsp/bank/ColourStage.h"
#include "dsp/filters/BandSectionDesigns.h"
#include "dsp/filters/DifferenceHighPass.h"
#include "dsp/filters/FrequencyResponse.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace
{
struct Band
{
    BandType type;
    double f, q, gain;
};

// Several tests restate entries of this table: the solo test designs band 1 by hand at 0.01 and
// 1.0, and the cache test repeats band 2's values and uses its q of 3.0 for the weight. Change
// them together.
const Band bands[] = {
    { BandType::lowShelf, 0.004, 0.7, 2.0 }, { BandType::bell, 0.01, 1.0, 0.4 },
    { BandType::bell, 0.03, 3.0, 3.0 },      { BandType::bell, 0.08, 0.6, 0.6 },
    { BandType::highShelf, 0.15, 0.7, 1.5 }, { BandType::bell, 0.3, 2.0, 0.3 },
};

// Six active bands designed at the gains above; the kernels are then run with gains of their own.
template <typename Frame>
void setUpBands (BandBank<Frame>& bank, bool surgical, QualityMode qualityMode = QualityMode::preciseMinus)
{
    prepareBareBank (bank, 48000.0, qualityMode);
    bank.setFilterMode (surgical ? FilterMode::surgical : FilterMode::musical);

    for (int b = 0; b < 6; ++b)
    {
        bank.setBandParameters (b, { bands[b].f, bands[b].q, bands[b].type, bands[b].gain, bands[b].f, bands[b].q,
                                     SidechainLink::linked, 1.0 });
        bank.setBandMode (b, { true, DynamicsMode::off, false });
    }

    bank.reset();
}

using Kernel = std::function<void (MonoBandBank&, MonoBlock&)>;

// Runs input through a kernel in 32-frame blocks.
std::vector<double> runKernel (MonoBandBank& bank, const std::vector<double>& input, const Kernel& kernel)
{
    std::vector<double> output (input.size());

    // The bank is not reset here, so a second call on the same bank goes on from the history the
    // first one left.
    for (size_t start = 0; start < input.size(); start += 32)
    {
        MonoBlock block;
        // Caps the block at 32 frames and lets the last one be shorter: an input of 70 would give
        // 32, 32 and 6.
        block.count = (int) std::min<size_t> (32, input.size() - start);
        std::copy_n (input.begin() + (long) start, block.count, block.frames);
        kernel (bank, block);
        std::copy_n (block.frames, block.count, output.begin() + (long) start);
    }

    return output;
}

Kernel staticKernel (bool surgical, std::array<double, 7> gains)
{
    // The gains are captured by copy, so the returned kernel can outlive the array it was made
    // from.
    return [=] (MonoBandBank& bank, MonoBlock& block) {
        if (surgical)
            bank.runSurgicalStatic (block, gains.data());
        else
            bank.runMusicalStatic (block, gains.data());
    };
}

// A dynamic kernel whose table holds gainAt (slot, frame within the signal).
Kernel dynamicKernel (bool surgical, std::function<double (int, long)> gainAt)
{
    // The count of frames already played is shared on purpose: the lambda is const when called and
    // std::function may copy it, yet each call must go on where the last one stopped. A kernel
    // reused for a second signal would therefore not start again at frame 0.
    auto frame = std::make_shared<long> (0);

    return [=] (MonoBandBank& bank, MonoBlock& block) {
        BandGainTable<MonoFrame> table;

        // Fills just the frames of this block. With 32-frame blocks, the second call asks for
        // frames 32 to 63 of the signal.
        for (int k = 0; k < 7; ++k)
            for (int i = 0; i < block.count; ++i)
                table[k][i] = gainAt (k, *frame + i);

        *frame += block.count;

        if (surgical)
            bank.runSurgicalDynamic (block, table);
        else
            bank.runMusicalDynamic (block, table);
    };
}

double maximumDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    double worst = 0.0;

    // Runs over the length of a, so b must be at least as long.
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));

    return worst;
}
} // namespace

TEST (BandKernels, NoActiveBandGivesTheWideGainTimesTheInput)
{
    const auto input = noiseSignal (256, 1);

    for (const auto qualityMode : { QualityMode::eco, QualityMode::preciseMinus, QualityMode::insaneMinus })
        for (bool surgical : { false, true })
        {
            MonoBandBank bank;
            prepareBareBank (bank, 48000.0, qualityMode);
            bank.setFilterMode (surgical ? FilterMode::surgical : FilterMode::musical);

            // The band slots hold 2.0 so that an inactive band reaching the output would show;
            // slot 6 alone may count.
            const auto gainAt = [] (int k, long) { return k == 6 ? 0.7 : 2.0; };

            for (const auto& kernel :
                 { staticKernel (surgical, { 2, 2, 2, 2, 2, 2, 0.7 }), dynamicKernel (surgical, gainAt) })
            {
                const auto output = runKernel (bank, input, kernel);

                for (size_t i = 0; i < input.size(); ++i)
                    ASSERT_EQ (output[i], 0.7 * input[i]) << qualityMode << " " << surgical << " " << i;
            }
        }
}

TEST (BandKernels, ABellAtGainTwoFollowedByOneAtHalfRestoresTheInput)
{
    // In musical mode the two banks undo each other when they share one band filter B. The boost
    // gives x + (2 - 1) B(x). The cut has c = 1 / 0.5 - 1 = 1 and solves y + B(y) = its input,
    // which gives x back.
    const auto input = noiseSignal (4096, 2);

    for (bool surgical : { false, true })
    {
        MonoBandBank boost, cut;

        for (auto* bank : { &boost, &cut })
        {
            prepareBareBank (*bank, 48000.0);
            bank->setFilterMode (surgical ? FilterMode::surgical : FilterMode::musical);
            bank->setBandParameters (
                0, { 0.02, 1.5, BandType::bell, bank == &boost ? 2.0 : 0.5, 0.02, 1.5, SidechainLink::linked, 1.0 });
            bank->setBandMode (0, { true, DynamicsMode::off, false });
            bank->reset();
        }

        const auto boosted = runKernel (boost, input, staticKernel (surgical, { 2, 1, 1, 1, 1, 1, 1 }));
        const auto restored = runKernel (cut, boosted, staticKernel (surgical, { 0.5, 1, 1, 1, 1, 1, 1 }));

        // Guards the next check: if the boost did nothing, the restored signal would match the
        // input without proving anything.
        EXPECT_GT (maximumDifference (boosted, input), 0.1);
        EXPECT_LT (maximumDifference (restored, input), 1e-13) << surgical;
    }
}

TEST (BandKernels, ABandAtTheWideGainIsNotHeardButKeepsDecaying)
{
    MonoBandBank bank;
    setUpBands (bank, false);
    runKernel (bank, noiseSignal (64, 3), staticKernel (false, { 2, 0.4, 3, 0.6, 1.5, 0.3, 1 }));

    // A copy, taken after the first run has given the filter some history and before the second
    // run moves it on. It is the starting point for the decay worked out below.
    auto expected = bank.getBandFilterSet().designsA[2];
    const auto input = noiseSignal (64, 4);
    const auto output = runKernel (bank, input, staticKernel (false, { 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7 }));

    // Every band is at the wide gain: the output is exactly 0.7 x.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (output[i], 0.7 * input[i]);

    // Its filter ran on silence meanwhile.
    const std::vector<double> silence (64, 0.0);
    // Without history to decay, the comparisons below would be zero against zero.
    EXPECT_NE (expected.y1, 0.0);
    expected.advance (silence.data(), 64);
    const auto& after = bank.getBandFilterSet().designsA[2];
    EXPECT_NEAR (after.y1, expected.y1, 1e-15);
    EXPECT_NEAR (after.y2, expected.y2, 1e-15);
    // Exactly zero, because the band was fed (0.7 - 0.7) x on each frame.
    EXPECT_EQ (after.x1, 0.0);
}

TEST (BandKernels, DynamicKernelsWithSteadyGainsMatchTheStaticOnes)
{
    // Bands 0, 2 and 4 lie above the wide gain of 0.9 and bands 1, 3 and 5 below it, so boosts and
    // cuts are both compared.
    const std::array<double, 7> gains { 2.0, 0.4, 3.0, 0.6, 1.5, 0.3, 0.9 };
    const auto input = noiseSignal (2048, 5);

    for (bool surgical : { false, true })
    {
        MonoBandBank a, b;
        setUpBands (a, surgical);
        setUpBands (b, surgical);

        const auto staticOutput = runKernel (a, input, staticKernel (surgical, gains));
        const auto dynamicOutput =
            runKernel (b, input, dynamicKernel (surgical, [&] (int k, long) { return gains[(size_t) k]; }));
        EXPECT_LT (maximumDifference (staticOutput, dynamicOutput), 1e-12) << surgical;
    }
}

TEST (BandKernels, AMusicalBandDippingBelowTheWideGainOnceRunsInTheFeedbackFormAllBlock)
{
    MonoBandBank bank;
    prepareBareBank (bank, 48000.0);
    bank.setBandParameters (0, { 0.02, 1.0, BandType::bell, 2.0, 0.02, 1.0, SidechainLink::linked, 1.0 });
    bank.setBandMode (0, { true, DynamicsMode::off, false });
    bank.reset();

    // Gain 2 on every frame but the last of the block, which dips to 0.9.
    const auto gainAt = [] (int k, long frame) { return k == 0 ? (frame == 31 ? 0.9 : 2.0) : 1.0; };
    const auto input = noiseSignal (32, 6);
    const auto output = runKernel (bank, input, dynamicKernel (false, gainAt));

    // The feedback form for every frame: y = (x - h) / (1 + c b0), then fed c y, c = 1 / g - 1.
    auto reference = designBellBand (0.02, 1.0, 2.0);
    // Models the band as if it ran in parallel at gain 2, where it is fed (2 - 1) x = x. It must
    // advance on each frame, including the first and last, which are not compared; on the last the
    // gain is 0.9, so plain x would no longer be its input.
    auto parallel = reference;

    for (int k = 0; k < 32; ++k)
    {
        // At gain 2 this is 1 / 2 - 1 = -0.5, and on the last frame 1 / 0.9 - 1, about 0.11. A
        // negative c is what a boosting band gets when the block's one dip forces it into the
        // loop.
        const double c = 1.0 / gainAt (0, k) - 1.0;
        // Splits the coming output into the part that scales with the new input and the part
        // already fixed by the past. The band is fed c y, so y = x - (b0 c y + h), and y can be
        // solved for without a delay in the loop.
        const auto split = reference.splitOutput();
        const double y = (input[(size_t) k] - split.history) / (1.0 + c * split.b0);
        // Comes last: the split has to be read before this sample enters the history, and the
        // sample needs y.
        reference.processSample (c * y);
        EXPECT_NEAR (output[(size_t) k], y, 1e-14) << k;

        // Had the band stayed parallel, the first frames would have sounded differently.
        if (k > 0 && k < 31)
            EXPECT_GT (std::abs (output[(size_t) k] - (input[(size_t) k] + parallel.processSample (input[(size_t) k]))),
                       1e-6)
                << k;
        else
            parallel.processSample (input[(size_t) k]);
    }
}

// Three bands cross a moving wide gain (shallow enough for the loop to stay stable) and three
// boost throughout. Per block, a band at or above the wide gain on every frame adds its parallel
// share; any other runs in the feedback form all block: y = (acc - H) / (1 + C), C the sum of
// c b0 with c = a / g - 1, H the looped bands' histories; then each is fed c y.
TEST (BandKernels, MusicalMixedBandsFollowTheFeedbackSolveFrameByFrame)
{
    const auto gainAt = [] (int k, long frame) {
        const double t = (double) frame;

        if (k == 6)
            return 1.0 + 0.2 * std::sin (0.003 * t);

        // Even bands move between 0.7 and 1.3 and cross the wide gain, which moves between 0.8 and
        // 1.2. Odd bands stay between 1.4 and 1.6, above it on every frame, and so stay parallel.
        return k % 2 == 0 ? 1.0 + 0.3 * std::sin (0.02 * t + k) : 1.5 + 0.1 * std::cos (0.01 * t);
    };

    MonoBandBank bank;
    setUpBands (bank, false);
    std::array<BiquadSection<MonoFrame>, 6> reference;

    // Copied before the run, so that the reference starts from the same designs and the same
    // history as the bank.
    for (int b = 0; b < 6; ++b)
        reference[(size_t) b] = bank.getBandFilterSet().designsA[(size_t) b];

    const auto input = noiseSignal (2048, 12);
    const auto output = runKernel (bank, input, dynamicKernel (false, gainAt));

    for (long start = 0; start < (long) input.size(); start += 32)
    {
        // The form is chosen once per block, so these blocks must line up with the 32-frame ones
        // of runKernel(). The signal length has to stay a multiple of 32, as 2048 is.
        bool parallel[6];

        for (int b = 0; b < 6; ++b)
        {
            parallel[b] = true;

            // A single frame below the wide gain is enough to put the band in the loop for the
            // block; a gain equal to it still counts as parallel.
            for (long k = start; k < start + 32; ++k)
                parallel[b] = parallel[b] && gainAt (b, k) >= gainAt (6, k);
        }

        for (long k = start; k < start + 32; ++k)
        {
            const double x = input[(size_t) k], a = gainAt (6, k);
            double acc = a * x, H = 0.0, C = 0.0;

            for (int b = 0; b < 6; ++b)
            {
                // Read for each band before any of them is fed, since the new inputs of the looped
                // bands depend on the y they jointly produce.
                const auto split = reference[(size_t) b].splitOutput();

                if (parallel[b])
                {
                    // A parallel band is fed the excess over the wide gain: with a = 1 and a gain
                    // of 1.5 it gets 0.5 x. Its share is known before y is, so it goes into the
                    // sum the loop starts from.
                    acc += split.b0 * (gainAt (b, k) - a) * x + split.history;
                }
                else
                {
                    H += split.history;
                    // With a = 1 and a gain of 0.8, c is 0.25. When a looped band is above the
                    // wide gain on this frame, c turns negative and lowers the divisor below.
                    C += (a / gainAt (b, k) - 1.0) * split.b0;
                }
            }

            // Solves y = acc - (C y + H), the looped bands' summed output being C y + H.
            const double y = (acc - H) / (1.0 + C);

            // Both kinds of band advance on each frame, each with the input its own form used
            // above; a wrong input here would show from the next frame on.
            for (int b = 0; b < 6; ++b)
                reference[(size_t) b].processSample (parallel[b] ? (gainAt (b, k) - a) * x
                                                                 : (a / gainAt (b, k) - 1.0) * y);

            ASSERT_NEAR (output[(size_t) k], y, 1e-12) << k;
        }
    }
}

TEST (BandKernels, SoloHearsOnlyTheActiveSelectedBandsAtTheirOwnGains)
{
    const auto input = noiseSignal (512, 7);
    const bool selected[6] = { false, true, false, true, false, false };
    // The wide gain of 0.5 differs from each band gain, so it cannot slip into the soloed output
    // unnoticed.
    const std::array<double, 7> gains { 2.0, 0.4, 3.0, 0.6, 1.5, 0.3, 0.5 };

    for (bool surgical : { false, true })
        for (bool dynamic : { false, true })
        {
            MonoBandBank bank;
            setUpBands (bank, surgical);
            // Switches off one of the two selected bands, to show that selection alone does not
            // make a band heard.
            bank.setBandMode (3, { false, DynamicsMode::off, false });
            bank.setSelectedBands (selected);
            bank.setSoloActive (true);

            const auto kernel = dynamic ? dynamicKernel (surgical, [&] (int k, long) { return gains[(size_t) k]; })
                                        : staticKernel (surgical, gains);
            const auto output = runKernel (bank, input, kernel);

            // Only band 1 (band 3 is selected but inactive), with no wide gain: F_1 (0.4 x).
            auto section = surgical ? bank.getBlendedSection (1, 0.4) : designBellBand (0.01, 1.0, 1.0 / 0.4);
            // Starts the comparison filter from rest, as the bank did. In musical mode it is the
            // bell designed at 1 / 0.4 = 2.5 and fed 0.4 x, so at its centre the cut comes from
            // that input gain.
            section.reset();

            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_NEAR (output[i], section.processSample (0.4 * input[i]), 1e-13)
                    << surgical << dynamic << " " << i;
        }
}

TEST (BandKernels, SurgicalBlendsAreCachedUntilTheGainOrTheDesignChanges)
{
    MonoBandBank bank;
    setUpBands (bank, true);
    // Held by reference, so the checks below see what later calls do to the bank's own set. A
    // stored gain of 0.0 marks a band with no blend yet.
    const auto& set = bank.getBandFilterSet();
    EXPECT_EQ (set.blendedForGain[2], 0.0);

    // Works out a blend without storing it, as the unchanged 0.0 that follows shows.
    const auto fresh = bank.getBlendedSection (2, 3.0);
    EXPECT_EQ (set.blendedForGain[2], 0.0);

    // Running the surgical kernel is what fills the cache, with the gain of slot 2 as its key. The
    // coefficients must equal those worked out above bit for bit.
    runKernel (bank, noiseSignal (32, 8), staticKernel (true, { 2, 0.4, 3, 0.6, 1.5, 0.3, 1 }));
    EXPECT_EQ (set.blendedForGain[2], 3.0);
    EXPECT_EQ (set.blendedSection (2, 0).b0, fresh.b0);
    EXPECT_EQ (set.blendedSection (2, 0).A2, fresh.A2);

    // The blend of designs A (gain 1.01) and B (gain 4) with the weight for the gain.
    const double w = designBlendWeight (3.0, BlendKind::bell, 3.0);
    EXPECT_NEAR (fresh.b0, w * set.designsA[2].b0 + (1.0 - w) * set.designsB[2].b0, 1e-15);

    // These are the values the band already has. Setting them again still drops the stored blend,
    // so the next block has to make a new one.
    bank.setBandParameters (2, { 0.03, 3.0, BandType::bell, 3.0, 0.03, 3.0, SidechainLink::linked, 1.0 });
    EXPECT_EQ (set.blendedForGain[2], 0.0);
}

// Each lane of a stereo set holds exactly the blend for its own gain, whichever lanes a refresh
// changes: both, one, or one moving to the other's gain.
TEST (BandKernels, StereoBlendsHoldEachLanesOwnBlend)
{
    StereoBandBank bank;
    setUpBands (bank, true);
    // A copy of the set, so the refreshes leave the bank alone. It keeps its stored blends from
    // one gain pair to the next, which is what the sequence below relies on.
    auto set = bank.getBandFilterSet();

    // The order matters. From { 3, 3 } to { 2, 3 } the left lane changes alone, from { 2, 0.5 } to
    // { 0.5, 0.5 } it moves to the right one's gain, { 1, 0.7 } to { 1, 1 } does the reverse, { 4,
    // 0.25 } changes both and its repeat changes neither.
    const StereoFrame gains[] = { { 3.0, 3.0 }, { 2.0, 3.0 }, { 2.0, 0.5 }, { 0.5, 0.5 },  { 0.5, 0.7 },
                                  { 0.7, 0.7 }, { 1.0, 0.7 }, { 1.0, 1.0 }, { 4.0, 0.25 }, { 4.0, 0.25 } };

    for (const int band : { 0, 2, 4 })
    {
        for (const auto& gain : gains)
        {
            set.refreshBlend (band, gain);

            for (int lane = 0; lane < 2; ++lane)
            {
                // Worked out from this lane's gain alone, so a lane that wrongly took its
                // neighbour's blend, or kept its former one, would differ.
                const auto expected = set.blendFor (band, gain[lane]);
                const auto held = set.blendedSection (band, lane);
                const auto where = "band " + std::to_string (band) + " gains " + std::to_string (gain[0]) + " "
                                   + std::to_string (gain[1]) + " lane " + std::to_string (lane);
                EXPECT_EQ (held.b0, expected.b0) << where;
                EXPECT_EQ (held.b1, expected.b1) << where;
                EXPECT_EQ (held.b2, expected.b2) << where;
                EXPECT_EQ (held.A1, expected.A1) << where;
                EXPECT_EQ (held.A2, expected.A2) << where;
            }
        }
    }
}

// blendBlock() gives, frame by frame, exactly what refreshBlend() leaves, and leaves the same
// stored blends: gains held, moving, outside the fitted range, equal to the stored blend's gain
// at the block's start, per lane apart, for every blend kind.
template <typename Frame>
void expectBlockBlendsMatchFrameByFrameBlends (const BandFilterSet<Frame>& designed)
{
    constexpr int lanes = frameLaneCount<Frame>;
    const double sequence[] = { 3.0, 3.0, 2.0, 0.5, 0.5, 1.0, 12.0, 1.0 / 12.0, 4.5, 0.9, 1.01, 1.01, 0.25, 7.0, 7.0 };
    constexpr int length = (int) std::size (sequence);

    for (const auto kind : { BlendKind::bell, BlendKind::shelf, BlendKind::none })
    {
        // Two independent copies per blend kind: one advances by whole blocks, the other by single
        // frames, and neither sees the other's stored blends.
        auto byBlock = designed, byFrame = designed;

        // Only band 0 takes on the kind under test; the others keep the kind they were designed
        // with.
        for (int b = 0; b < bandCount; ++b)
            byBlock.blendKind[(size_t) b] = byFrame.blendKind[(size_t) b] =
                b == 0 ? kind : designed.blendKind[(size_t) b];

        for (int b = 0; b < bandCount; ++b)
        {
            // Three blocks of a run of 29 frames (not a whole number of vectors), each gain held
            // for two frames; the right lane runs one gain behind the left.
            constexpr int frames = 29;

            for (int block = 0; block < 3; ++block)
            {
                Frame gains[frames];

                // The index is halved to hold each gain for two frames. The right lane's offset of
                // 28 gives index 14 at frame 0, one step behind index 0 modulo 15. Frames 28 and
                // 29 of the run share index 14, so the second block opens with the gain the first
                // one ended on, 7.0, and meets a stored blend that already fits.
                for (int k = 0; k < frames; ++k)
                    for (int lane = 0; lane < lanes; ++lane)
                        setFrameLane (gains[k], lane,
                                      sequence[(block * frames + k + lane * 2 * (length - 1)) / 2 % length]);

                typename BandFilterSet<Frame>::BlendRows blends;
                byBlock.blendBlock (b, gains, frames, blends);

                for (int k = 0; k < frames; ++k)
                {
                    // Overwrites the band's one stored section, so each frame must be compared
                    // before the next refresh.
                    byFrame.refreshBlend (b, gains[k]);
                    const auto& expected = byFrame.blendedSections[(size_t) b];

                    for (int lane = 0; lane < lanes; ++lane)
                    {
                        const auto where = "kind " + std::to_string ((int) kind) + " band " + std::to_string (b)
                                           + " block " + std::to_string (block) + " frame " + std::to_string (k)
                                           + " lane " + std::to_string (lane);
                        ASSERT_EQ (frameLane (blends.b0[k], lane), frameLane (expected.b0, lane)) << where;
                        ASSERT_EQ (frameLane (blends.b1[k], lane), frameLane (expected.b1, lane)) << where;
                        ASSERT_EQ (frameLane (blends.b2[k], lane), frameLane (expected.b2, lane)) << where;
                        ASSERT_EQ (frameLane (blends.A1[k], lane), frameLane (expected.A1, lane)) << where;
                        ASSERT_EQ (frameLane (blends.A2[k], lane), frameLane (expected.A2, lane)) << where;
                    }
                }

                // The next block starts from this stored state, so a mismatch left here could
                // otherwise surface later as a wrong coefficient with no clear cause.
                for (int lane = 0; lane < lanes; ++lane)
                {
                    const auto held = byBlock.blendedSection (b, lane), expected = byFrame.blendedSection (b, lane);
                    EXPECT_EQ (frameLane (byBlock.blendedForGain[(size_t) b], lane),
                               frameLane (byFrame.blendedForGain[(size_t) b], lane));
                    EXPECT_EQ (held.b0, expected.b0);
                    EXPECT_EQ (held.b1, expected.b1);
                    EXPECT_EQ (held.b2, expected.b2);
                    EXPECT_EQ (held.A1, expected.A1);
                    EXPECT_EQ (held.A2, expected.A2);
                }
            }
        }
    }
}

TEST (BandKernels, BlockBlendsMatchFrameByFrameBlends)
{
    MonoBandBank mono;
    setUpBands (mono, true);
    expectBlockBlendsMatchFrameByFrameBlends (mono.getBandFilterSet());

    // A failed ASSERT leaves just the helper, so the stereo set is still checked when the mono one
    // fails.
    StereoBandBank stereo;
    setUpBands (stereo, true);
    expectBlockBlendsMatchFrameByFrameBlends (stereo.getBandFilterSet());
}

TEST (BandKernels, BlendWeights)
{
    // The weight is design A's share and design B gets the rest, so gain 1 is nearly all A and
    // gain 4 nearly all B.
    EXPECT_NEAR (designBlendWeight (1.0, BlendKind::bell, 1.0), 0.9815, 1e-4);
    EXPECT_NEAR (designBlendWeight (4.0, BlendKind::bell, 1.0), 0.0015, 1e-4);
    // Beyond design B's gain the blend extrapolates: about -0.581 of A plus 1.581 of B. The weight
    // then holds, so 12 gives the same as 9, and a cut shares the weight of its reciprocal boost,
    // as 0.5 does with 2.
    EXPECT_NEAR (designBlendWeight (9.0, BlendKind::bell, 1.0), -0.581, 1e-3);
    EXPECT_EQ (designBlendWeight (12.0, BlendKind::bell, 1.0), designBlendWeight (9.0, BlendKind::bell, 1.0));
    EXPECT_EQ (designBlendWeight (0.5, BlendKind::bell, 1.0), designBlendWeight (2.0, BlendKind::bell, 1.0));

    for (double q : { 0.5, 0.7071, 1.0 })
    {
        EXPECT_NEAR (designBlendWeight (1.01, BlendKind::shelf, q), 1.0, 0.05) << q;
        EXPECT_NEAR (designBlendWeight (4.0, BlendKind::shelf, q), 0.0, 0.05) << q;
        // A shelf does not extrapolate as a bell does: its weight at 6 is the one it has at 4.
        EXPECT_EQ (designBlendWeight (6.0, BlendKind::shelf, q), designBlendWeight (4.0, BlendKind::shelf, q));
    }

    // Weight 1 leaves design A by itself, even at a gain of 3.
    EXPECT_EQ (designBlendWeight (3.0, BlendKind::none, 1.0), 1.0);
}

TEST (BandKernels, StereoLanesWithDifferentGainsSoundLikeTwoMonoBanks)
{
    // Each lane crosses the wide gain at its own frames, so per lane some bands run in parallel
    // and others in the feedback form, with blends made for that lane's gain.
    const auto laneGain = [] (int lane, int k, long frame) {
        // The right lane's phase runs twice as fast and each band starts at its own phase, so the
        // lanes seldom agree on which bands are above the wide gain.
        const double phase = 0.013 * (double) frame * (lane + 1) + k;
        // The wide gain ignores the lane and stays between 0.7 and 0.9. Band gains run from exp
        // (-1.2), about 0.30, to exp (1.2), about 3.32, far enough to pass it both ways.
        return k == 6 ? 0.8 + 0.1 * std::sin (0.002 * (double) frame) : std::exp (1.2 * std::sin (phase));
    };

    const auto left = noiseSignal (1024, 9), right = noiseSignal (1024, 10);

    for (bool surgical : { false, true })
    {
        StereoBandBank stereo;
        MonoBandBank monoLeft, monoRight;
        setUpBands (stereo, surgical);
        setUpBands (monoLeft, surgical);
        setUpBands (monoRight, surgical);

        const auto outLeft =
            runKernel (monoLeft, left, dynamicKernel (surgical, [&] (int k, long f) { return laneGain (0, k, f); }));
        const auto outRight =
            runKernel (monoRight, right, dynamicKernel (surgical, [&] (int k, long f) { return laneGain (1, k, f); }));

        // Uses the same 32-frame blocks as the mono runs: the choice between parallel and feedback
        // form is made per block, so another length could change the sound.
        for (size_t start = 0; start < left.size(); start += 32)
        {
            StereoBlock block;
            BandGainTable<StereoFrame> table;
            block.count = 32;

            for (int i = 0; i < 32; ++i)
            {
                block[i] = StereoFrame { left[start + (size_t) i], right[start + (size_t) i] };

                for (int k = 0; k < 7; ++k)
                    table[k][i] = StereoFrame { laneGain (0, k, (long) start + i), laneGain (1, k, (long) start + i) };
            }

            if (surgical)
                stereo.runSurgicalDynamic (block, table);
            else
                stereo.runMusicalDynamic (block, table);

            for (int i = 0; i < 32; ++i)
            {
                ASSERT_NEAR (block[i][0], outLeft[start + (size_t) i], 1e-12) << surgical << " " << start + (size_t) i;
                ASSERT_NEAR (block[i][1], outRight[start + (size_t) i], 1e-12) << surgical << " " << start + (size_t) i;
            }
        }
    }
}

TEST (BandKernels, TheColourAndDifferenceStagesRunOnlyInPreciseAndInsane)
{
    const std::array<double, 7> gains { 2.0, 0.4, 3.0, 0.6, 1.5, 0.3, 0.9 };
    const auto input = noiseSignal (1024, 11);

    for (bool surgical : { false, true })
    {
        MonoBandBank plain;
        setUpBands (plain, surgical, QualityMode::preciseMinus);
        const auto wet = runKernel (plain, input, staticKernel (surgical, gains));

        for (const auto qualityMode : { QualityMode::eco, QualityMode::insaneMinus })
        {
            MonoBandBank bank;
            setUpBands (bank, surgical, qualityMode);
            // Compared with ==, sample by sample: these modes must give the very same output, not
            // merely a close one.
            EXPECT_EQ (runKernel (bank, input, staticKernel (surgical, gains)), wet) << qualityMode;
        }

        for (const auto qualityMode : { QualityMode::precise, QualityMode::insane })
        {
            MonoBandBank bank;
            setUpBands (bank, surgical, qualityMode);
            const auto output = runKernel (bank, input, staticKernel (surgical, gains));

            // The stage runs on the difference the bands make: x + stage (y - x).
            std::vector<double> difference (input.size());

            // Measured against the plain input, so the wide gain of 0.9 is part of the difference
            // as well: with all bands silent it would be -0.1 x.
            for (size_t i = 0; i < input.size(); ++i)
                difference[i] = wet[i] - input[i];

            if (surgical)
            {
                // Fed the whole signal in one call, while the bank works in blocks of 32. The two
                // agree only if the bank's stage keeps its state across blocks.
                DifferenceHighPass<MonoFrame> stage;
                stage.prepare (48000.0);
                stage.process (difference.data(), (int) difference.size());
            }
            else
            {
                ColourStage<MonoFrame> stage;
                stage.prepare (48000.0);
                stage.process (difference.data(), (int) difference.size());
            }

            // The difference was processed in place, so it now holds the stage's output.
            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_NEAR (output[i], input[i] + difference[i], 1e-12) << surgical << " " << qualityMode << " " << i;
        }
    }
}
