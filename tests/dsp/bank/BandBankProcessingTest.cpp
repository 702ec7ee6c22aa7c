/*
 * Checks the bank's block processing sample by sample, mostly against a second bank set up to
 * produce one part of the expected output, or against a one-pole smoother stepped by hand. Signals
 * pass through processThrough in blocks of 32 frames, and the gain smoothers move one step per
 * block. Order matters in the tests: settings made before reset() are in effect from the first
 * block, while gains set after it glide from their old value. Filter states also carry over
 * between runs, so compared banks must start from the same reset.
 */
#include "dsp/bank/BandBank.h"
#include "dsp/filters/FilterDesigns.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Bank = StereoBandBank;

std::vector<StereoFrame> noise (int frames, unsigned seed)
{
    return stereoSignal (noiseSignal (frames, seed), noiseSignal (frames, seed + 1));
}

// Centres band 0 at 0.01 of the rate, band 1 at 0.02 and so on, with the side-chain filter at the
// same frequency and Q. It also switches the band's dynamics off, so a test that wants them must
// call setBandMode afterwards.
void setUpBell (Bank& bank, int band, double gain, double threshold = 1.0)
{
    bank.setBandParameters (band, { 0.01 * (band + 1), 1.0, BandType::bell, gain, 0.01 * (band + 1), 1.0,
                                    SidechainLink::linked, threshold });
    bank.setBandMode (band, { true, DynamicsMode::off, false });
}

// The gain smoothers' one-pole: 20 Hz at one step per 32 frames.
FirstOrderSection<MonoFrame> smootherAt (double rate)
{
    // At 48 kHz there are 1500 steps per second, so the normalised cut-off is 20 / 1500, about
    // 0.0133.
    return designLowPass1 (20.0 / (rate / 32.0));
}

} // namespace

TEST (BandBankProcessing, DeltaWithoutDynamicsIsSilentBeforeTheDryMix)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);
    setUpBell (bank, 0, 4.0);
    bank.setHighPass (0.001, true, 12);
    bank.setDelta (true);
    bank.reset();

    const auto input = noise (256, 1);

    // The comparison is exact: the static gain of 4 must cancel completely, not just to within
    // rounding.
    for (const auto& frame : processThrough (bank, input))
        ASSERT_TRUE (frame[0] == 0.0 && frame[1] == 0.0);

    // With a dry mix w the output is w times the dry copy, which carries the cut filters.
    Bank reference;
    prepareBareBank (reference, 48000.0);
    reference.setHighPass (0.001, true, 12);
    reference.reset();
    const auto filtered = processThrough (reference, input);

    // Clears the filter states left by the first run, so that both high-passes start from zero.
    // The dry mix set next applies from the first sample, without a glide.
    bank.reset();
    bank.setDryMix (0.25);
    const auto output = processThrough (bank, input);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (output[i][0], 0.25 * filtered[i][0], 1e-12) << i;
}

TEST (BandBankProcessing, DeltaWithDynamicsIsWhatTheDynamicsAloneChange)
{
    // Delta ignores the static gains: compare with a bank whose static gains are all 1 (in
    // "Surgical", where the designs do not depend on the gains).
    Bank delta, plain;

    for (auto* bank : { &delta, &plain })
    {
        prepareBareBank (*bank, 48000.0);
        bank->setFilterMode (FilterMode::surgical);
        // Only the static gain differs between the two banks; threshold, ratio and attack must
        // match for the dynamics to move alike.
        setUpBell (*bank, 0, bank == &delta ? 4.0 : 1.0, 0.05);
        bank->setBandMode (0, { true, DynamicsMode::on, true });
        bank->getDynamics().setRatio (0, 4.0, false);
        bank->getDynamics().setAttack (0, 1.0);
        bank->reset();
    }

    // Set after the reset, this gain would glide from 1 towards 2 during the run, and none of that
    // may show in the delta.
    delta.setWideBand (2.0, 1.0);
    delta.setDelta (true);

    const auto input = noise (2048, 2);
    const auto difference = processThrough (delta, input);
    const auto dynamic = processThrough (plain, input);
    double largest = 0.0;

    for (size_t i = 0; i < input.size(); ++i)
    {
        // With static gains of 1 the plain bank's output is the input plus what the dynamics
        // change, so subtracting the input leaves just that change.
        ASSERT_NEAR (difference[i][0], dynamic[i][0] - input[i][0], 1e-12) << i;
        ASSERT_NEAR (difference[i][1], dynamic[i][1] - input[i][1], 1e-12) << i;
        largest = std::max (largest, std::abs (difference[i][0]));
    }

    // Guards against a run in which the dynamics never act, where both sides would be zero and the
    // comparison would prove nothing.
    EXPECT_GT (largest, 0.01);
}

TEST (BandBankProcessing, BandGainsInEffectAreTheSmoothedOnesOfThePreviousBlock)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);
    bank.reset();

    const auto input = noise (96, 3);
    bank.setWideBand (2.0, 1.0);
    const auto output = processThrough (bank, input);

    // The first block still runs at the old wide gain; then the one-pole climbs step by step.
    auto smoother = smootherAt (48000.0);
    smoother.x1 = 1.0;
    // The resting output for a constant input of 1, found by solving y = b0 + b1 + A1 y, so the
    // model starts settled like the bank after its reset.
    smoother.y1 = (smoother.b0 + smoother.b1) / (1.0 - smoother.A1);
    double gain = smoother.y1;

    for (size_t i = 0; i < input.size(); ++i)
    {
        // The 96 frames make three blocks: frames 0 to 31 use the resting gain, 32 to 63 the gain
        // after one step, 64 to 95 the gain after two.
        if (i > 0 && i % 32 == 0)
            gain = smoother.processSample (2.0);

        ASSERT_NEAR (output[i][0], gain * input[i][0], 1e-12) << i;
    }

    EXPECT_GT (gain, 1.0);
    EXPECT_LT (gain, 2.0);
}

TEST (BandBankProcessing, AnInactiveBandsSmoothedGainFreezesAndResumes)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);
    setUpBell (bank, 0, 1.0);
    bank.reset();

    setUpBell (bank, 0, 4.0);
    // Two blocks, so two steps: enough to leave 1 but far from reaching 4.
    processThrough (bank, noise (64, 4));
    const double frozen = bank.getSmoothedGain (0);
    ASSERT_GT (frozen, 1.0);
    ASSERT_LT (frozen, 4.0);

    bank.setBandMode (0, { false, DynamicsMode::off, false });
    processThrough (bank, noise (640, 5));
    // Twenty blocks pass while the band is off, and the value must stay exactly equal.
    EXPECT_EQ (bank.getSmoothedGain (0), frozen);

    bank.setBandMode (0, { true, DynamicsMode::off, false });
    processThrough (bank, noise (32, 6));
    auto smoother = smootherAt (48000.0);
    // The smoother resumes with 4 as its previous input and the frozen gain as its previous
    // output, so one block gives one ordinary step rather than a jump to the target.
    smoother.x1 = 4.0;
    smoother.y1 = frozen;
    EXPECT_NEAR (bank.getSmoothedGain (0), smoother.processSample (4.0), 1e-12);
}

TEST (BandBankProcessing, TheAutoGainRampsInAndSoloRampsItBackToOne)
{
    Bank bank;
    bank.prepare (48000.0, QualityMode::preciseMinus, 1.0);
    // Without this the output would be delayed, and comparing frame 5 of the output with frame 5
    // of the input below would fail.
    bank.getDynamics().setFixedLatency (false);
    bank.reset();
    bank.setWideBand (2.0, 1.0);
    // The factor is the inverse of the wide gain: 1 / 2 = 0.5.
    ASSERT_NEAR (bank.getAutoGainFactor(), 0.5, 1e-12);

    auto smoother = smootherAt (48000.0);
    smoother.x1 = 1.0;
    smoother.y1 = bank.getOutputGain();

    for (int j = 0; j < 50; ++j)
    {
        processThrough (bank, noise (32, 7));
        EXPECT_NEAR (bank.getOutputGain(), smoother.processSample (0.5), 1e-12) << j;
    }

    // The wet signal approaches the factor: after many steps the output is the input.
    processThrough (bank, noise (32 * 2000, 8));
    const auto input = noise (32, 9);
    const auto output = processThrough (bank, input);
    // Both glides have settled by now, so the wide gain of 2 times the output gain of 0.5 is 1.
    EXPECT_NEAR (output[5][0], input[5][0], 1e-9);

    const bool selected[6] = { true, false, false, false, false, false };
    bank.setSelectedBands (selected);
    bank.setSoloActive (true);
    // The previous target was the factor 0.5; solo changes the target to 1, and the single block
    // that follows takes one step towards it.
    smoother.x1 = 0.5;
    smoother.y1 = bank.getOutputGain();
    processThrough (bank, noise (32, 10));
    EXPECT_NEAR (bank.getOutputGain(), smoother.processSample (1.0), 1e-12);
    EXPECT_GT (bank.getOutputGain(), 0.5);
}

TEST (BandBankProcessing, AnEmptyBlockChangesNothingButStepsTheSmoothers)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);
    bank.reset();
    bank.setWideBand (3.0, 1.0);

    StereoBlock empty;
    empty.count = 0;
    // This frame lies beyond the count of 0, so the bank must leave it untouched.
    empty[0] = StereoFrame { 5.0, 5.0 };
    const double before = bank.getSmoothedGain (wideBand);
    bank.processBlock (empty, empty);

    EXPECT_EQ (empty[0][0], 5.0);
    // A step belongs to a call, not to a number of frames, so even an empty block moves the gain
    // from 1 towards 3.
    EXPECT_GT (bank.getSmoothedGain (wideBand), before);
}

TEST (BandBankProcessing, FixedLatencyDelaysTheAudioEvenWithoutDynamics)
{
    Bank bank;
    bank.prepare (96000.0, QualityMode::preciseMinus, 1.0);
    bank.setAutoGainOn (false);
    bank.reset();
    ASSERT_TRUE (bank.getDynamics().isFixedLatencyOn());

    const int window = bank.getLookaheadLength();
    // 48 frames at 96 kHz are half a millisecond.
    ASSERT_EQ (window, 48);

    std::vector<StereoFrame> input (128);
    // Opposite signs in the two channels would reveal a swap or a mix between them.
    input[0] = StereoFrame { 1.0, -1.0 };
    const auto output = processThrough (bank, input);

    for (int i = 0; i < 128; ++i)
    {
        const double expected = i == window ? 1.0 : 0.0;
        ASSERT_NEAR (output[(size_t) i][0], expected, 1e-12) << i;
        ASSERT_NEAR (output[(size_t) i][1], -expected, 1e-12) << i;
    }

    // Lookahead keeps the delay when the option is off.
    bank.getDynamics().setFixedLatency (false);
    // The fourth field turns on the band's lookahead, the same flag that setLookahead clears below
    // while the band's dynamics stay on.
    bank.setBandMode (0, { true, DynamicsMode::on, true, true });
    EXPECT_TRUE (bank.getDynamics().hasAnyLookahead());
    bank.getDynamics().setLookahead (0, false);
    EXPECT_FALSE (bank.getDynamics().hasAnyLookahead());
}

TEST (BandBankProcessing, TheDryMixBlendsTheFilteredInputWithTheWetSignal)
{
    Bank bank, wetOnly;

    for (auto* b : { &bank, &wetOnly })
    {
        prepareBareBank (*b, 48000.0);
        setUpBell (*b, 1, 3.0);
        b->setHighPass (0.002, true, 24);
        b->reset();
    }

    // Has the high-pass but no bell, so its output equals the dry copy inside the mixed bank.
    Bank dryOnly;
    prepareBareBank (dryOnly, 48000.0);
    dryOnly.setHighPass (0.002, true, 24);
    dryOnly.reset();

    const auto input = noise (512, 11);
    bank.setDryMix (0.3);
    const auto mixed = processThrough (bank, input);
    const auto wet = processThrough (wetOnly, input);
    const auto dry = processThrough (dryOnly, input);

    // The mix is w dry + (1 - w) wet, here with w = 0.3, and it holds from the first sample
    // although the mix was set after the reset.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (mixed[i][1], 0.3 * dry[i][1] + 0.7 * wet[i][1], 1e-12) << i;
}

TEST (BandBankProcessing, StaticBandsRunBlockByBlockWithTheSideChainAsTheBlockItself)
{
    // A block passed as its own side chain: the detectors hear it after the cut filters.
    Bank bank;
    prepareBareBank (bank, 48000.0);
    setUpBell (bank, 0, 1.0, 0.05);
    bank.setBandMode (0, { true, DynamicsMode::on, true });
    bank.reset();

    const auto input = noise (1024, 12);
    const auto self = processThrough (bank, input);

    Bank external;
    prepareBareBank (external, 48000.0);
    setUpBell (external, 0, 1.0, 0.05);
    external.setBandMode (0, { true, DynamicsMode::on, true });
    external.reset();
    const auto withSidechain = processThrough (external, input, &input);

    // No cut filter is set, so the block after the cut stage still equals the input, and both side
    // chains must lead to identical results.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (self[i][0], withSidechain[i][0]) << i;
}
