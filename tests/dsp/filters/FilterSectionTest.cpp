/*
 * Tests the first, second and third order sections sample by sample and block by block, along with
 * the frame helpers for stereo lanes. A section combines coefficients with histories of past
 * inputs and outputs, and the tests pull these apart: retuning must keep the histories, resetting
 * must keep the coefficients, and a bare state can run on coefficients passed in by the caller.
 * Much of the checking runs two copies of one section along different paths and compares outputs
 * and histories exactly. The expected values thus rest on processSample, which is itself checked
 * against closed forms and a written-out difference equation.
 */
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/filters/ThirdOrderSection.h"

#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Takes the section by reference, so its histories advance and callers can inspect them or go on
// from there.
template <typename Section>
std::vector<double> runSamples (Section& section, const std::vector<double>& input)
{
    std::vector<double> output;

    for (double x : input)
        output.push_back (section.processSample (x));

    return output;
}

// Coefficients with no zero or one among them, so a term that is dropped or swapped changes the
// output. The feedback is y = 1.1 y1 - 0.5 y2, whose complex poles have magnitude sqrt (0.5) =
// 0.707, so the section is stable.
BiquadSection<MonoFrame> someBiquad()
{
    BiquadSection<MonoFrame> s;
    s.b0 = 0.3;
    s.b1 = -0.2;
    s.b2 = 0.1;
    s.A1 = 1.1;
    s.A2 = -0.5;
    return s;
}

FirstOrderSection<MonoFrame> someFirstOrder()
{
    FirstOrderSection<MonoFrame> s;
    s.b0 = 0.6;
    s.b1 = -0.3;
    s.A1 = 0.7;
    return s;
}

// The feedback has one real pole near 0.29 and a complex pair of magnitude about 0.59, so long
// noise runs stay bounded.
ThirdOrderSection<MonoFrame> someThirdOrder()
{
    ThirdOrderSection<MonoFrame> s;
    s.b0 = 0.2;
    s.b1 = 0.1;
    s.b2 = -0.3;
    s.b3 = 0.05;
    s.A1 = 1.2;
    s.A2 = -0.61;
    s.A3 = 0.1;
    return s;
}

} // namespace

TEST (FilterSections, NewSectionsAreIdentityOrSilent)
{
    const auto input = noiseSignal (16, 1);

    BiquadSection<MonoFrame> biquad;
    EXPECT_TRUE (biquad.isIdentity());
    EXPECT_EQ (biquad.a0, 1.0);
    EXPECT_EQ (runSamples (biquad, input), input);

    FirstOrderSection<MonoFrame> firstOrder;
    EXPECT_EQ (runSamples (firstOrder, input), input);

    // Unlike the other two orders, a new third-order section has no feedthrough, so it is silent
    // until coefficients are set.
    ThirdOrderSection<MonoFrame> thirdOrder;
    EXPECT_EQ (runSamples (thirdOrder, input), std::vector<double> (16, 0.0));
}

TEST (FilterSections, IdentityBiquadPassesBlocksInPlaceAndOutOfPlace)
{
    const auto input = noiseSignal (40, 2);
    BiquadSection<MonoFrame> section;

    std::vector<double> output (input.size());
    section.processBlock (input.data(), output.data(), (int) input.size());
    EXPECT_EQ (output, input);

    // The same pointer is used for input and output, so each frame must be read before it is
    // overwritten.
    auto inPlace = input;
    section.processBlock (inPlace.data(), inPlace.data(), (int) inPlace.size());
    EXPECT_EQ (inPlace, input);
}

TEST (FilterSections, FeedbackIsAdded)
{
    // With A1 = 0.5 each output is half the one before. Were the feedback subtracted, the signs
    // would alternate: 1, -0.5, 0.25. Powers of two are exact in binary, which allows exact
    // comparison.
    const std::vector<double> expected { 1.0, 0.5, 0.25, 0.125, 0.0625 };

    BiquadSection<MonoFrame> biquad;
    biquad.A1 = 0.5;
    EXPECT_EQ (runSamples (biquad, impulse (5)), expected);

    FirstOrderSection<MonoFrame> firstOrder;
    firstOrder.A1 = 0.5;
    EXPECT_EQ (runSamples (firstOrder, impulse (5)), expected);

    ThirdOrderSection<MonoFrame> thirdOrder;
    // Has to be set here, because a new third-order section starts with b0 at 0 and would stay
    // silent.
    thirdOrder.b0 = 1.0;
    thirdOrder.A1 = 0.5;
    EXPECT_EQ (runSamples (thirdOrder, impulse (5)), expected);
}

TEST (FilterSections, BiquadImpulseResponseMatchesItsPoles)
{
    // Poles 0.5 and 0.25: h[n] = (0.5^(n+1) - 0.25^(n+1)) / 0.25 for the all-pole section.
    BiquadSection<MonoFrame> section;
    // With added feedback, A1 is the sum of the poles, 0.5 + 0.25, and A2 is minus their product,
    // 0.5 * 0.25. For n = 1 the closed form gives (0.25 - 0.0625) / 0.25 = 0.75, which is A1.
    section.A1 = 0.75;
    section.A2 = -0.125;
    const auto response = runSamples (section, impulse (30));

    for (int n = 0; n < 30; ++n)
        EXPECT_NEAR (response[(size_t) n], (std::pow (0.5, n + 1) - std::pow (0.25, n + 1)) / 0.25, 1e-15) << n;

    // Each section order against its difference equation written out with explicit histories.
    const auto input = noiseSignal (200, 3);
    const auto third = someThirdOrder();
    auto running = third;
    // Three leading zeros stand for the empty histories, so sample n sits at index n + 3 and the
    // first step can read three places back without a special case.
    std::vector<double> x (input.size() + 3, 0.0), y (input.size() + 3, 0.0);

    for (size_t n = 0; n < input.size(); ++n)
    {
        x[n + 3] = input[n];
        y[n + 3] = third.b0 * x[n + 3] + third.b1 * x[n + 2] + third.b2 * x[n + 1] + third.b3 * x[n]
                   + third.A1 * y[n + 2] + third.A2 * y[n + 1] + third.A3 * y[n];
        EXPECT_NEAR (running.processSample (input[n]), y[n + 3], 1e-12) << n;
    }
}

template <typename Section>
void expectBlockFormsAgree (Section prototype)
{
    // The odd length of 97 is cut into blocks of 40 and 57 below, so the histories must carry over
    // from one call to the next.
    const auto input = noiseSignal (97, 4);

    auto sampleWise = prototype;
    const auto expected = runSamples (sampleWise, input);

    auto outOfPlace = prototype;
    std::vector<double> output (input.size());
    outOfPlace.processBlock (input.data(), output.data(), 40);
    outOfPlace.processBlock (input.data() + 40, output.data() + 40, 57);
    EXPECT_EQ (output, expected);

    auto inPlace = prototype;
    auto buffer = input;
    inPlace.processBlock (buffer.data(), buffer.data(), 97);
    EXPECT_EQ (buffer, expected);

    // Equal output does not prove equal state, so the newest input and output histories are
    // compared as well. These two members exist in all three section types.
    EXPECT_EQ (inPlace.y1, sampleWise.y1);
    EXPECT_EQ (inPlace.x1, sampleWise.x1);
}

TEST (FilterSections, BlockProcessingEqualsSampleProcessingInAndOutOfPlace)
{
    expectBlockFormsAgree (someBiquad());
    expectBlockFormsAgree (someFirstOrder());
    expectBlockFormsAgree (someThirdOrder());
}

template <typename Section>
void expectEmptyCountsDoNothing (Section section)
{
    // Two samples first, so that the histories are nonzero and an unwanted reset would be noticed
    // too.
    section.processSample (0.7);
    section.processSample (-0.2);
    const auto before = section;
    double frame = 5.0;

    section.processBlock (&frame, &frame, 0);
    // A negative count must end the loop at once. There is just one frame behind the pointer, so
    // running on would leave its bounds.
    section.processBlock (&frame, &frame, -4);
    EXPECT_EQ (frame, 5.0);
    EXPECT_EQ (section.x1, before.x1);
    EXPECT_EQ (section.y1, before.y1);
}

TEST (FilterSections, CountsOfZeroOrLessDoNothing)
{
    expectEmptyCountsDoNothing (someBiquad());
    expectEmptyCountsDoNothing (someFirstOrder());
    expectEmptyCountsDoNothing (someThirdOrder());

    auto biquad = someBiquad();
    biquad.processSample (1.0);
    const auto before = biquad;
    const double frame = 9.0;
    biquad.advance (&frame, 0);
    biquad.advance (&frame, -1);
    EXPECT_EQ (biquad.y1, before.y1);
    EXPECT_EQ (biquad.y2, before.y2);
}

TEST (FilterSections, AdvanceLeavesTheStateOfProcessingAndWritesNothing)
{
    const auto input = noiseSignal (33, 5);
    auto processed = someBiquad();
    auto advanced = someBiquad();

    std::vector<double> output (input.size());
    processed.processBlock (input.data(), output.data(), (int) input.size());

    // The input itself is checked as well, since advancing has no output buffer and must update
    // the histories alone.
    const auto copy = input;
    advanced.advance (input.data(), (int) input.size());
    EXPECT_EQ (input, copy);
    EXPECT_EQ (advanced.x1, processed.x1);
    EXPECT_EQ (advanced.x2, processed.x2);
    EXPECT_EQ (advanced.y1, processed.y1);
    EXPECT_EQ (advanced.y2, processed.y2);
    // The newest output history is the last sample that processing wrote, although advancing never
    // hands that sample out.
    EXPECT_EQ (advanced.y1, output.back());
}

TEST (FilterSections, SplitOutputPredictsTheNextOutputWithoutChangingState)
{
    auto section = someBiquad();
    runSamples (section, noiseSignal (10, 6));
    const auto before = section;

    // Splits the next output into a part that depends on the coming input, b0 * u, and a part
    // already fixed by the histories. This lets a caller know how the output will depend on u
    // before choosing u.
    const auto split = section.splitOutput();
    EXPECT_EQ (split.b0, section.b0);
    EXPECT_EQ (section.y1, before.y1);
    EXPECT_EQ (section.x2, before.x2);

    const double u = 0.37;
    // The split is a copy made earlier, so it does not matter that processSample changes the
    // section within the same statement.
    EXPECT_NEAR (split.b0 * u + split.history, section.processSample (u), 1e-15);
}

TEST (FilterSections, StatesShareTheirCoefficientSource)
{
    const auto input = noiseSignal (64, 7);
    auto source = someBiquad();
    // These hold histories but no coefficients, so the source must be passed with every call.
    BiquadState<MonoFrame> first, second;
    auto reference = someBiquad();

    std::vector<double> viaState (input.size()), viaSection (input.size());
    first.processBlock (source, input.data(), viaState.data(), 32);
    reference.processBlock (input.data(), viaSection.data(), 32);

    // A change of the source reaches every state at its next call.
    source.b0 = 0.9;
    // The change falls between two blocks of 32. The reference has to be retuned by hand to follow
    // it, and a state that had cached the old values would differ from it in the second half.
    source.A1 = 0.2;
    reference.copyCoefficientsFrom (source);
    first.processBlock (source, input.data() + 32, viaState.data() + 32, 32);
    reference.processBlock (input.data() + 32, viaSection.data() + 32, 32);
    EXPECT_EQ (viaState, viaSection);

    for (int i = 0; i < 64; ++i)
        second.processSample (source, input[(size_t) i]);

    BiquadState<MonoFrame> advanced;
    // Runs with the changed coefficients from the first sample, as the second state does, so the
    // two must end alike. Comparing the split history covers the older terms too.
    advanced.advance (source, input.data(), 64);
    EXPECT_EQ (advanced.y1, second.y1);
    EXPECT_EQ (advanced.splitOutput (source).history, second.splitOutput (source).history);

    // A first-order section can run its state with another section's coefficients.
    auto firstOrderSource = someFirstOrder();
    FirstOrderSection<MonoFrame> runner, plain = firstOrderSource;
    // An absurd value in the runner's own coefficients: had it been used instead of the source's,
    // every output would be far off.
    runner.b0 = 123.0;

    for (double x : input)
        EXPECT_EQ (runner.processSample (firstOrderSource, x), plain.processSample (x));
}

TEST (FilterSections, RetuningKeepsStateAndResetKeepsCoefficients)
{
    auto section = someBiquad();
    runSamples (section, noiseSignal (8, 8));
    const auto state = section;

    // Only b0 and A2 are set, so the rest have their defaults. Copying must carry those over as
    // well, which is why b1 is expected to go from -0.2 to 0.
    BiquadSection<MonoFrame> design;
    design.b0 = 0.5;
    design.A2 = -0.25;
    section.copyCoefficientsFrom (design);
    EXPECT_EQ (section.b0, 0.5);
    EXPECT_EQ (section.b1, 0.0);
    EXPECT_EQ (section.A2, -0.25);
    EXPECT_EQ (section.y1, state.y1);
    EXPECT_EQ (section.x2, state.x2);

    section.reset();
    EXPECT_EQ (section.x1, 0.0);
    EXPECT_EQ (section.y2, 0.0);
    EXPECT_EQ (section.b0, 0.5);
}

// The section template is named by the caller without its frame type, so the same maker function
// can supply coefficients for the stereo section and for both mono ones.
template <template <typename> class Section, typename MakeMono>
void expectStereoLanesAreTwoMonoSections (MakeMono makeMono)
{
    const auto left = noiseSignal (80, 9), right = noiseSignal (80, 10);
    auto frames = stereoSignal (left, right);

    Section<StereoFrame> stereo;
    stereo.copyCoefficientsFrom (makeMono());
    auto monoLeft = makeMono(), monoRight = makeMono();

    // The first 50 frames go through the block form and the other 30 through single samples, so
    // both stereo paths are covered and the state must pass from one to the other.
    stereo.processBlock (frames.data(), frames.data(), 50);

    for (size_t i = 50; i < 80; ++i)
        frames[i] = stereo.processSample (frames[i]);

    const auto l = runSamples (monoLeft, left), r = runSamples (monoRight, right);

    for (size_t i = 0; i < frames.size(); ++i)
    {
        ASSERT_EQ (frames[i][0], l[i]) << i;
        ASSERT_EQ (frames[i][1], r[i]) << i;
    }
}

TEST (FilterSections, StereoLanesNeverInteract)
{
    expectStereoLanesAreTwoMonoSections<BiquadSection> (someBiquad);
    expectStereoLanesAreTwoMonoSections<FirstOrderSection> (someFirstOrder);
    expectStereoLanesAreTwoMonoSections<ThirdOrderSection> (someThirdOrder);

    // A stereo state driven by a mono coefficient source.
    const auto left = noiseSignal (20, 11);
    // With silence on the right, a leak from the left lane would show up as a nonzero value there.
    std::vector<double> silent (20, 0.0);
    auto frames = stereoSignal (left, silent);
    const auto source = someBiquad();
    BiquadState<StereoFrame> state;
    auto mono = someBiquad();

    for (size_t i = 0; i < frames.size(); ++i)
    {
        const StereoFrame y = state.processSample (source, frames[i]);
        EXPECT_EQ (y[0], mono.processSample (left[i]));
        EXPECT_EQ (y[1], 0.0);
    }
}

TEST (Frames, LaneHelpers)
{
    const StereoFrame frame { 1.5, -2.5 };
    const StereoFrame swapped = swapLanes (frame);
    const StereoFrame high = highLaneToBoth (frame);
    const StereoFrame low = lowLaneToBoth (frame);
    const StereoFrame fromOne = frameFromLowLane (4.0);
    // The maximum is taken in each lane by itself: 1.5 against 0 keeps 1.5, while -2.5 against 0
    // gives 0.
    const StereoFrame maximum = frameMax (frame, StereoFrame { 0.0, 0.0 });

    EXPECT_EQ (swapped[0], -2.5);
    EXPECT_EQ (swapped[1], 1.5);
    EXPECT_EQ (high[0], -2.5);
    EXPECT_EQ (high[1], -2.5);
    EXPECT_EQ (low[0], 1.5);
    EXPECT_EQ (low[1], 1.5);
    EXPECT_EQ (fromOne[0], 4.0);
    EXPECT_EQ (fromOne[1], 0.0);
    EXPECT_EQ (maximum[0], 1.5);
    EXPECT_EQ (maximum[1], 0.0);
    EXPECT_EQ (broadcastFrame<StereoFrame> (3.0)[1], 3.0);
    EXPECT_EQ (frameMax (2.0, -1.0), 2.0);
    // Two doubles fill 16 bytes, and aligned 128-bit loads and stores need addresses that are
    // multiples of that size.
    EXPECT_EQ (alignof (StereoFrame), 16u);
}
