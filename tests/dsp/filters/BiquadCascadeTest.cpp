/*
 * Exercises a resizable chain of biquad sections, checking what it computes and what happens to
 * its state as it grows, shrinks and resets. Coefficients come from analog prototypes or from
 * single designs copied into each section, noise then fills the histories, and the tests look at
 * the sections through the index operator. The last test compares block processing with each
 * section run alone over the whole signal, in mono and stereo. Resizing comes before setting
 * coefficients throughout, since a coefficient needs a section to live in.
 */
#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/filters/FrequencyResponse.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// Called for its side effect: the filtered signal is thrown away and the nonzero histories left in
// the sections are what the tests look at. The two lanes get different seeds, so a mix-up of lanes
// would show in the state.
void runNoise (BiquadCascade<StereoFrame>& cascade, unsigned seed)
{
    auto signal = stereoSignal (noiseSignal (64, seed), noiseSignal (64, seed + 1));
    cascade.processBlock (signal.data(), (int) signal.size());
}

bool sameState (const BiquadSection<StereoFrame>& a, const BiquadSection<StereoFrame>& b)
{
    // Compares lane by lane with exact equality, which suits state that should have been copied or
    // left alone rather than recomputed.
    const auto equal = [] (StereoFrame x, StereoFrame y) { return x[0] == y[0] && x[1] == y[1]; };
    return equal (a.x1, b.x1) && equal (a.x2, b.x2) && equal (a.y1, b.y1) && equal (a.y2, b.y2);
}

bool zeroState (const BiquadSection<StereoFrame>& s)
{
    // A default-constructed section supplies the reference, so "zero" here means the histories
    // that a new section starts with. Coefficients are not compared.
    return sameState (s, BiquadSection<StereoFrame> {});
}
} // namespace

TEST (BiquadCascade, StartsAsOnePassThroughSection)
{
    BiquadCascade<MonoFrame> cascade;
    ASSERT_EQ (cascade.size(), 1);
    EXPECT_TRUE (cascade[0].isIdentity());

    // The copy is initialised after the noise in the same declaration, so it holds the unprocessed
    // signal. Exact equality is right because a pass-through does no rounding.
    std::vector<double> signal = noiseSignal (40, 3), copy = signal;
    cascade.processBlock (signal.data(), (int) signal.size());
    EXPECT_EQ (signal, copy);
}

TEST (BiquadCascade, ButterworthPrototypesGiveTheButterworthMagnitude)
{
    // |H| = 1 / sqrt (1 + (t / tc)^(2n)) with the bilinear transform's t = tan (pi x).
    const int sections = 4;
    const double corner = 0.08;
    std::vector<AnalogBiquad> prototypes;

    // Section numbers start at 1 and the second argument is the order of the whole filter: four
    // sections of second order make order 8.
    for (int k = 1; k <= sections; ++k)
        prototypes.push_back (butterworthSection (k, 2 * sections));

    BiquadCascade<MonoFrame> cascade;
    cascade.resize (sections);
    cascade.setFromPrototypes (prototypes.data(), sections, corner);

    // The transform of a cut-off response matches the filter only if the tail has died away, so
    // the impulse is much longer than the ringing at this corner.
    std::vector<double> impulseResponse = impulse (4096);
    cascade.processBlock (impulseResponse.data(), (int) impulseResponse.size());

    for (double x : { 0.0, 0.02, 0.06, 0.08, 0.1, 0.2, 0.4 })
    {
        // The ratio is 0 at x = 0, giving a gain of 1, and exactly 1 at x = 0.08, giving 1 / sqrt
        // (2) = 0.7071 whatever the order. The exponent below is 2n = 16 for the four sections.
        const double ratio = std::tan (M_PI * x) / std::tan (M_PI * corner);
        const double expected = 1.0 / std::sqrt (1.0 + std::pow (ratio, 2.0 * 2 * sections));
        // Checks the coefficients through the evaluated response first and the running filter
        // through its impulse response next, so a failure of just one of them tells which side is
        // wrong.
        EXPECT_NEAR (std::abs (responseAtPhasor (cascade.data(), cascade.size(), phasorAt (x))), expected, 1e-9) << x;
        EXPECT_NEAR (std::abs (dtft (impulseResponse, x)), expected, 1e-9) << x;
    }
}

TEST (BiquadCascade, ResizingKeepsExistingSectionsAndAddsFreshPassThroughs)
{
    BiquadCascade<StereoFrame> cascade;
    cascade.reserve (6);
    cascade.resize (2);
    const AnalogBiquad prototypes[] = { butterworthSection (1, 4), butterworthSection (2, 4) };
    cascade.setFromPrototypes (prototypes, 2, 0.1);
    runNoise (cascade, 7);

    // Copies by value, taken after the noise, so they keep the coefficients and histories from
    // before the resize.
    const auto first = cascade[0], second = cascade[1];

    {
        // Growing from 2 to 4 stays within the 6 reserved above, so it must not touch the heap.
        // The inner scope keeps the checks that follow out of the count.
        ScopedAllocationCount counter;
        cascade.resize (4);
        EXPECT_EQ (counter.allocations(), 0);
    }

    ASSERT_EQ (cascade.size(), 4);
    EXPECT_TRUE (sameState (cascade[0], first) && sameState (cascade[1], second));
    EXPECT_EQ (cascade[1].A1, second.A1);
    EXPECT_TRUE (cascade[2].isIdentity() && zeroState (cascade[2]));
    EXPECT_TRUE (cascade[3].isIdentity() && zeroState (cascade[3]));

    // Shrinking drops the later sections; growing again brings them back fresh.
    runNoise (cascade, 9);
    // Section 1 holds Butterworth coefficients and noise at this point. If shrinking merely
    // lowered the count, growing to 3 would bring those old values back.
    cascade.resize (1);
    cascade.resize (3);
    // Section 0 survives both resizes, and its nonzero state proves that the noise really reached
    // the sections.
    EXPECT_FALSE (zeroState (cascade[0]));
    EXPECT_TRUE (cascade[1].isIdentity() && zeroState (cascade[1]));
    EXPECT_EQ (cascade.capacity(), 6);
}

TEST (BiquadCascade, ResetClearsEverySectionAndKeepsCoefficients)
{
    BiquadCascade<StereoFrame> cascade;
    cascade.resize (3);
    const AnalogBiquad prototypes[] = { butterworthSection (1, 6), butterworthSection (2, 6),
                                        butterworthSection (3, 6) };
    cascade.setFromPrototypes (prototypes, 3, 0.05);
    runNoise (cascade, 11);

    // Read before the reset and from the last section, so it also shows that the reset leaves the
    // far end of the chain tuned.
    const double a1 = cascade[2].A1;
    cascade.reset();

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (zeroState (cascade[i]));

    EXPECT_EQ (cascade[2].A1, a1);
}

namespace
{
// A stereo cascade of count sections of random low-passes and high-passes from 20 Hz to 21.6 kHz
// at 48 kHz, as the cut filters build them.
template <typename Frame>
BiquadCascade<Frame> randomCascade (std::mt19937& random, int count)
{
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    BiquadCascade<Frame> cascade;
    cascade.reserve (count);
    cascade.resize (count);

    for (int i = 0; i < count; ++i)
    {
        // The corner is spread evenly in octaves: a draw of 0 gives 0.0004, 0.5 gives about 0.0134
        // and values near 1 approach 0.45. Each section takes three draws in a fixed order, so a
        // given seed repeats the same cascade.
        const double f = 0.0004 * std::pow (1125.0, unit (random)), q = 0.5 + 2.0 * unit (random);
        cascade[i].copyCoefficientsFrom (unit (random) < 0.5 ? designLowPass2 (f, q) : designHighPass (f, q));
    }

    return cascade;
}

// Runs the signal through the cascade in blocks of the given lengths, repeated.
template <typename Frame>
std::vector<Frame> runInBlocks (BiquadCascade<Frame> cascade, std::vector<Frame> signal,
                                const std::vector<int>& lengths)
{
    // The lengths are used in turn and the last block is cut to what remains: 3000 frames in
    // blocks of 7 and 2 make 333 pairs, 2997 frames, and a final block of 3. Lengths must be
    // positive, or start would stop advancing. The cascade is a by-value copy, so the caller's
    // state stays as it was.
    for (size_t start = 0, next = 0; start < signal.size(); ++next)
    {
        const int n = (int) std::min<size_t> ((size_t) lengths[next % lengths.size()], signal.size() - start);
        cascade.processBlock (signal.data() + start, n);
        start += (size_t) n;
    }

    return signal;
}

// The cascade over blocks, with whatever vector code this processor runs, against each section run
// over the whole signal in turn in the plain direct form; any split into blocks must give the same
// output to the last bit.
template <typename Frame>
void checkBlockSplits (const std::vector<Frame>& input)
{
    // The fixed seed makes a failure repeatable. The generator is shared by the ten cascade sizes,
    // so each gets new coefficients.
    std::mt19937 random (31);
    const std::vector<std::vector<int>> splits { { 32 }, { 1 }, { 7, 2 }, { 8, 9, 15, 31, 3 } };

    for (int count = 1; count <= 10; ++count)
    {
        const auto cascade = randomCascade<Frame> (random, count);

        auto expected = input;
        auto sections = cascade;

        // The qualified call selects the state's own block loop, which takes its coefficients as
        // an argument, and each section serves as its own source. Every pass filters the result of
        // the previous one in place.
        for (int i = 0; i < count; ++i)
            sections[i].BiquadState<Frame>::processBlock (sections[i], expected.data(), expected.data(),
                                                          (int) expected.size());

        double peak = 0.0;

        for (const auto& frame : expected)
            for (int lane = 0; lane < frameLaneCount<Frame>; ++lane)
                peak = std::max (peak, std::abs (frameLane (frame, lane)));

        // The first split is the reference for bit equality. It is run again inside the loop,
        // which also checks that equal runs repeat exactly.
        const auto first = runInBlocks (cascade, input, splits[0]);

        for (const auto& split : splits)
        {
            const auto output = runInBlocks (cascade, input, split);

            for (size_t i = 0; i < input.size(); ++i)
            {
                for (int lane = 0; lane < frameLaneCount<Frame>; ++lane)
                {
                    const double value = frameLane (output[i], lane);
                    ASSERT_EQ (value, frameLane (first[i], lane))
                        << count << " sections, split " << split[0] << ", frame " << i;
                    // Against the plain form a small error relative to the peak is allowed, since
                    // another order of arithmetic rounds differently. Between splits no such
                    // allowance is made.
                    ASSERT_NEAR (value, frameLane (expected[i], lane), 1e-10 * peak)
                        << count << " sections, frame " << i;
                }
            }
        }
    }
}
} // namespace

TEST (BiquadCascade, AnyBlockSplitMatchesTheSectionsRunOneAfterAnother)
{
    const auto left = noiseSignal (3000, 41), right = noiseSignal (3000, 42);
    std::vector<StereoFrame> stereo (left.size());

    for (size_t i = 0; i < stereo.size(); ++i)
        stereo[i] = StereoFrame { left[i], right[i] };

    checkBlockSplits (stereo);
    // Passing plain doubles instantiates the same check for mono frames.
    checkBlockSplits (left);
}
