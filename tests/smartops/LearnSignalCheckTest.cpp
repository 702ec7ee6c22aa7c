/*
 * Checks when learning warns that its input is silent or does not change, first on the bare check,
 * then through the controller with scripted levels, and last on a real processor fed with audio.
 * Each check compares the previous band levels with the new ones. With the loudest band above -40
 * dB, unchanged levels add to a low-variance count that warns on the 61st check; at or below -40
 * dB a no-signal count warns on the 12th. The controller runs a check only while it is learning
 * and new levels have arrived, so these tests refresh the data before each update.
 */
#include "tests/smartops/LearnControllerTestSupport.h"

using namespace learnTest;

namespace
{
// With all bands equal, the loudest band is `level` itself, and the change between two such arrays
// is the difference of their levels.
LearnSignalCheck::Levels constant (double level)
{
    LearnSignalCheck::Levels values;
    values.fill (level);
    return values;
}

// Runs `checks` checks whose previous and new levels are both `level`; returns the check on
// which the low-variance warning first showed (0: never).
int firstLowVarianceCheck (LearnSignalCheck& check, double level, int checks)
{
    for (int i = 1; i <= checks; ++i)
    {
        check.update (constant (level), constant (level));

        // Returning at once leaves the check with its warning showing, which the half-decibel test
        // needs to see it cleared afterwards.
        if (check.hasLowVarianceWarning())
            return i;
    }

    return 0;
}
} // namespace

TEST (LearnSignalCheck, LowVarianceAboveMinus40ShowsOnThe61stCheck)
{
    // -39.99 lies just above the limit: the smallest step over -40 dB already counts as signal.
    for (const double level : { -39.99, -20.0, 0.0 })
    {
        LearnSignalCheck check;
        EXPECT_EQ (firstLowVarianceCheck (check, level, 100), 61) << level;
        EXPECT_FALSE (check.hasNoSignalWarning());
    }
}

TEST (LearnSignalCheck, ChangesOfHalfADecibelOrMoreStartTheCountAgain)
{
    LearnSignalCheck check;

    // From -20.0 to -20.49 is a change of 0.49 dB, under the half decibel, so each of these checks
    // counts as unchanged.
    for (int i = 0; i < 60; ++i)
        check.update (constant (-20.0), constant (-20.49));

    // One short of the warning: another unchanged check would be the 61st.
    EXPECT_EQ (check.getLowVarianceCount(), 60);

    auto moved = constant (-20.0);
    // A single band moving by exactly 0.5 dB, from -20.0 to -19.5, is enough to set the count back
    // to 0.
    moved[30] = -19.5;
    check.update (constant (-20.0), moved);
    EXPECT_EQ (check.getLowVarianceCount(), 0);
    EXPECT_FALSE (check.hasLowVarianceWarning());
    // The 60 checks from before the change no longer count; the full 61 are needed again.
    EXPECT_EQ (firstLowVarianceCheck (check, -20.0, 100), 61);

    // A change with signal clears both warnings.
    check.update (constant (-20.0), moved);
    EXPECT_FALSE (check.hasLowVarianceWarning());
}

TEST (LearnSignalCheck, NoSignalAtOrBelowMinus40ShowsOnThe12thAndAgainThe24thCheck)
{
    for (const double level : { -40.0, -60.0, -200.0 })
    {
        LearnSignalCheck check;
        std::vector<int> raisedOn;

        // Thirty checks reach past the second raise at 24 but not to a third, which would come at
        // 36.
        for (int i = 1; i <= 30; ++i)
        {
            // The count before the check tells a restart from a count that had not begun. On check
            // 12 it goes from 11 back to 0 and the number is recorded; on check 1 it starts at 0
            // and goes to 1.
            const int before = check.getNoSignalCount();
            check.update (constant (level), constant (level));

            // Raised where the count starts again.
            if (check.getNoSignalCount() == 0 && before != 0)
                raisedOn.push_back (i);

            // The warning stays on while the count runs up again, so checks 13 to 23 show it too.
            EXPECT_EQ (check.hasNoSignalWarning(), i >= 12) << level << " check " << i;
        }

        EXPECT_EQ (raisedOn, (std::vector<int> { 12, 24 })) << level;
        EXPECT_FALSE (check.hasLowVarianceWarning());
    }
}

TEST (LearnSignalCheck, TheLoudestBandOfThePreviousCheckDecides)
{
    LearnSignalCheck check;
    auto previous = constant (-80.0);
    previous[48] = -39.0; // one band above -40 dB: signal
    // The same array serves as previous and new levels, so nothing changes between them and the
    // level alone chooses which count goes up.
    check.update (previous, previous);
    EXPECT_EQ (check.getLowVarianceCount(), 1);
    EXPECT_EQ (check.getNoSignalCount(), 0);

    // Exactly -40 dB falls on the silent side: the low-variance count goes back to 0 and the
    // no-signal count begins.
    previous[48] = -40.0;
    check.update (previous, previous);
    EXPECT_EQ (check.getLowVarianceCount(), 0);
    EXPECT_EQ (check.getNoSignalCount(), 1);
}

// The limit falls differently here than in the running check: a loudest band of exactly -40 dB
// counts there as no signal, but as a learned input it is still loud enough.
TEST (LearnSignalCheck, ALoudestBandOfMinus40IsNotTooLowMinus40Point01Is)
{
    auto levels = constant (-90.0);
    levels[17] = -40.0;
    EXPECT_FALSE (LearnSignalCheck::isTooLow (levels));
    levels[17] = -40.01;
    EXPECT_TRUE (LearnSignalCheck::isTooLow (levels));
}

//==============================================================================
// The controller's learning checks on the processor's values.

namespace
{
// Starts learning with the gated levels at `level`, then runs checks with the same levels
// delivered afresh each time; returns the check on which `warning` first showed (0: never).
int firstWarningCheck (ScriptedInstance& instance, double level, bool (LearnController::*warning)() const, int checks)
{
    // Set before the start, so that the first check already compares equal levels and counts. With
    // other levels at the start the warning would come one check later.
    instance.processor.setAnswer (DataId::bandGatedLevels, toVar (levels (level)));
    instance.controller.startLearning();

    for (int i = 1; i <= checks; ++i)
    {
        // Marks the levels as newly delivered; without it updateLearning would count nothing.
        instance.processor.refreshData (DataId::bandGatedLevels);
        instance.controller.updateLearning (0);

        // The member pointer lets the same loop serve both warnings.
        if ((instance.controller.*warning)())
            return i;
    }

    return 0;
}
} // namespace

TEST (LearnControllerLearning, ConstantLevelsAboveMinus40WarnOfLowVarianceOnThe61stCheck)
{
    ScriptedInstance instance;
    EXPECT_EQ (firstWarningCheck (instance, -30.0, &LearnController::hasLowVarianceWarning, 100), 61);
}

TEST (LearnControllerLearning, LevelsAtMinus40WarnOfNoSignalOnThe12thCheck)
{
    ScriptedInstance instance;
    EXPECT_EQ (firstWarningCheck (instance, -40.0, &LearnController::hasNoSignalWarning, 100), 12);
}

TEST (LearnControllerLearning, ChecksRunOnlyOnNewLevelsWhileLearning)
{
    ScriptedInstance instance;
    instance.processor.setAnswer (DataId::bandGatedLevels, toVar (levels (-30.0)));
    instance.controller.startLearning();

    // Without a new delivery the changed bit stays clear: nothing is counted.
    instance.processor.clearChangedFlags();

    // Had these calls been counted, the warning would have shown on the 61st of them.
    for (int i = 0; i < 100; ++i)
        instance.controller.updateLearning (0);

    EXPECT_FALSE (instance.controller.hasLowVarianceWarning());

    // After the stop nothing is checked either.
    instance.controller.stopLearning();

    for (int i = 0; i < 100; ++i)
    {
        // This time new levels do arrive before each call, so the stop is the one thing that keeps
        // them from being counted.
        instance.processor.refreshData (DataId::bandGatedLevels);
        instance.controller.updateLearning (0);
    }

    EXPECT_FALSE (instance.controller.hasLowVarianceWarning());
}

// The learning check asks for the next frame's values; operations 0 and 1 also for the EQ curve
// at the band frequencies.
TEST (LearnControllerLearning, UpdateLearningRequestsTheNextValues)
{
    // Operations 0 and 1 lie on one side of the choice, 2 and 7 on the other.
    for (const int operation : { 0, 1, 2, 7 })
    {
        ScriptedInstance instance;
        // Starts from clear flags, so that a changed bit below can come only from the request made
        // by updateLearning. Learning was not started: the values are asked for all the same.
        instance.processor.clearChangedFlags();
        instance.controller.updateLearning (operation);

        EXPECT_TRUE (instance.processor.anyDataRequested());
        // The request is answered when the messages are pumped, so answers set after it are still
        // the ones delivered.
        instance.processor.setAnswer (DataId::analyserLevels, toVar (std::vector<double> (400, -50.0).data(), 400));
        instance.processor.setAnswer (DataId::bandGatedLevels, toVar (levels (-30.0)));
        instance.processor.setAnswer (DataId::eqCurveBands, toVar (levels (1.0)));
        instance.processor.pumpMessages();

        EXPECT_TRUE (instance.processor.isDataChanged (DataId::analyserLevels));
        EXPECT_TRUE (instance.processor.isDataChanged (DataId::bandGatedLevels));
        EXPECT_EQ (instance.processor.isDataChanged (DataId::eqCurveBands), operation < 2) << operation;
    }
}

TEST (LearnControllerLearning, ALearnedInputLoudestAtMinus40IsUsableAtMinus40Point01TooLow)
{
    ScriptedInstance instance;
    auto gated = levels (-90.0);
    // One band at the limit among bands at -90 dB: the loudest band decides, not an average.
    gated[20] = -40.0;
    instance.learn (gated);
    EXPECT_TRUE (instance.controller.hasLearnedInput());
    EXPECT_FALSE (instance.controller.isLearnedInputTooLow());
    EXPECT_TRUE (instance.controller.hasUsableLearnedInput());

    gated[20] = -40.01;
    instance.learn (gated);
    EXPECT_TRUE (instance.controller.isLearnedInputTooLow());
    EXPECT_FALSE (instance.controller.hasUsableLearnedInput());
}

// Arrays of the wrong length or with values that are not finite are not taken.
TEST (LearnControllerLearning, UnsoundArraysAreLeftAlone)
{
    ScriptedInstance instance;
    instance.learn (levels (-20.0));
    // The table learned at -20 dB is the baseline that each unsound answer below has to leave as
    // it is.
    const auto learned = instance.controller.getLearnedTable();

    auto nan = levels (-30.0);
    nan[3] = std::numeric_limits<double>::quiet_NaN();
    auto inf = levels (-30.0);
    inf[40] = -std::numeric_limits<double>::infinity();

    // Besides the values that are not finite: 48 values, one short of the 49 bands, a single
    // value, a text and an empty answer.
    for (const auto& gated : { toVar (nan), toVar (inf), toVar (levels (-30.0).data(), 48),
                               toVar (levels (-30.0).data(), 1), juce::var ("text"), juce::var() })
    {
        instance.processor.setAnswer (DataId::bandGatedLevels, gated);
        // The stop takes its learned values from this table, so the unsound answer has to be in
        // place before stopLearning. A sound table has three values for each band, 147 in all.
        instance.processor.setAnswer (DataId::analysisBandTable, gated);
        instance.controller.startLearning();
        instance.processor.refreshData (DataId::bandGatedLevels);
        instance.controller.updateLearning (0);
        instance.controller.stopLearning();
        EXPECT_EQ (instance.controller.getLearnedTable(), learned);

        double out[400] {};
        EXPECT_FALSE (instance.controller.getCurrentBandLevels (out));
    }

    // 49 values would do for the bands, but the analyser's levels are 400: the length is checked
    // for each kind of data.
    instance.processor.setAnswer (DataId::analyserLevels, toVar (levels (-30.0).data(), 49));
    instance.processor.refreshData (DataId::analyserLevels);
    double display[400] {};
    EXPECT_FALSE (instance.controller.getAnalyserLevels (display));
}

//==============================================================================
// On a real processor fed through processBlock.

TEST (LearnControllerLearning, SilenceWarnsOfNoSignalOnThe12thCheck)
{
    auto processor = makeProcessor();
    auto& controller = processor->getLearnController();
    controller.startLearning();

    int warnedOn = 0;

    for (int i = 1; i <= 20 && warnedOn == 0; ++i)
    {
        // Renders two silent channels before each check, so the levels stay at or below the limit
        // from the start and the first check already counts.
        productTest::render (*processor, productTest::Signal (2, std::vector<double> (4800, 0.0)));
        processor->refreshData (DataId::bandGatedLevels);
        controller.updateLearning (0);

        if (controller.hasNoSignalWarning())
            warnedOn = i;
    }

    EXPECT_EQ (warnedOn, 12);
}

TEST (LearnControllerLearning, AHeldSpectrumWarnsOfLowVarianceOnThe61stCheckAfterTheFirstWithSignal)
{
    auto processor = makeProcessor();
    auto& controller = processor->getLearnController();
    controller.startLearning();
    // The noise is rendered once. No audio follows, so each later refresh delivers the same levels
    // again.
    productTest::render (*processor, pinkNoise (2, 96000, 7));

    // The first check compares with the levels of the start (nothing learned yet).
    processor->refreshData (DataId::bandGatedLevels);
    controller.updateLearning (0);
    ASSERT_FALSE (controller.hasLowVarianceWarning());

    int warnedOn = 0;

    // Counts from after that first check, so 61 here is the 62nd check in all.
    for (int i = 1; i <= 70 && warnedOn == 0; ++i)
    {
        processor->refreshData (DataId::bandGatedLevels);
        controller.updateLearning (0);

        if (controller.hasLowVarianceWarning())
            warnedOn = i;
    }

    EXPECT_EQ (warnedOn, 61);
}
