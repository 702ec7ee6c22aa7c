/*
 * Pins down how the parameter kinds turn values into texts, normalised positions and process
 * values, and how they read texts back. Tables of cases run through one parameter; expectReads()
 * takes those for reading, either as plain texts or as texts with a unit, where a small bare
 * number may stand for the larger unit. Expected positions on the curved scales come from formulas
 * written out in the tests. The last test builds parameters from ranges their scale cannot map and
 * checks that they still give finite numbers.
 */
#include "params/kinds/BooleanParameter.h"
#include "params/kinds/DecibelParameter.h"
#include "params/kinds/DiscreteParameter.h"
#include "params/kinds/FrequencyParameter.h"
#include "params/kinds/LogParameter.h"
#include "params/kinds/LogTimeParameter.h"
#include "params/kinds/PowerTimeParameter.h"
#include "params/kinds/RatioParameter.h"
#include "params/kinds/TimeParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One text to read and what must come of it. When the text is refused, `value` is the parameter's
// current value, because a failed read still writes that to its output.
struct TextCase
{
    const char* text;
    bool reads;
    double value;
};

// Reads every case from a parameter whose current value is `current`.
void expectReads (const Parameter& p, const TextCase* cases, size_t count, bool withUnit)
{
    for (size_t i = 0; i < count; ++i)
    {
        const auto& c = cases[i];
        // No case expects this number, so a read that leaves its output untouched fails the
        // comparison below, even where refusing the text is right.
        double x = -12345.0;
        const bool read = withUnit ? p.textWithUnitToValue (c.text, x) : p.textToValue (c.text, x);
        EXPECT_EQ (read, c.reads) << p.getTypeName() << " \"" << c.text << "\"" << (withUnit ? " with unit" : "");
        EXPECT_DOUBLE_EQ (x, c.value) << p.getTypeName() << " \"" << c.text << "\"" << (withUnit ? " with unit" : "");
    }
}

// Takes the count from the array's type, so a table can grow without a number to keep in step.
template <size_t N>
void expectReads (const Parameter& p, const TextCase (&cases)[N], bool withUnit)
{
    expectReads (p, cases, N, withUnit);
}
} // namespace

// Choices are numbered from the minimum, and a value shows the choice it rounds to. Reading tries
// for an exact choice name and also accepts a number.
TEST (DiscreteParameter, ShowsAndReadsItsChoices)
{
    DiscreteParameter p ("dyn", "Dyn", "", 0, 2, 0, "Off|On|Sticky", 0);

    EXPECT_EQ (p.getTypeName(), "DiscreteParameter");
    EXPECT_EQ (p.getNumSteps(), 3);
    EXPECT_EQ (p.getDecimals(), 0);
    EXPECT_TRUE (p.isLinear());
    EXPECT_TRUE (p.getMinLabel().isEmpty() && p.getMaxLabel().isEmpty() && p.getCentreLabel().isEmpty());

    struct Case
    {
        double x;
        const char* text;
    };
    // A half rounds up, so 1.4 shows choice 1 and 1.5 choice 2. -0.4 still rounds to 0, while -0.6
    // and 2.6 round to -1 and 3, where there is no choice, and give an empty text.
    const Case shown[] = { { 0.0, "Off" }, { 1.4, "On" }, { 1.5, "Sticky" }, { 2.0, "Sticky" },
                           { -0.6, "" },   { 2.6, "" },   { -0.4, "Off" } };

    for (const auto& c : shown)
    {
        EXPECT_EQ (p.valueToText (c.x), c.text) << c.x;
        EXPECT_EQ (p.valueToTextWithUnit (c.x), c.text) << c.x;
    }

    // Case and trailing blanks count in a choice name, so "on" and "Sticky " are refused. A comma
    // ends the number here: "1,5" reads as 1, while "1.5" reads as 1.5, unrounded.
    const TextCase read[] = {
        { "Sticky", true, 2.0 }, { "On", true, 1.0 },  { "2", true, 2.0 },        { "1,5", true, 1.0 },
        { "1.5", true, 1.5 },    { "on", false, 0.0 }, { "Sticky ", false, 0.0 }, { "nan", false, 0.0 },
    };
    expectReads (p, read, false);
    expectReads (p, read, true);

    p.setValue (1.2, false);
    EXPECT_EQ (p.getProcessValue(), 1.2); // handed over unrounded
    EXPECT_EQ (p.getIntValue(), 1);
}

// A choice's value is the minimum plus its place in the list, whatever digits its name holds.
TEST (DiscreteParameter, AChoiceWinsOverTheNumberItStartsWithAndTheLastMatchWins)
{
    const DiscreteParameter slopes ("hpType", "", "", 0, 7, 1,
                                    "6dB/oct|12dB/oct|18dB/oct|24dB/oct|48dB/oct|72dB/oct|96dB/oct|120dB/oct", 0);
    const DiscreteParameter twice ("t", "", "", 3, 5, 3, "A|B|A", 0);

    // "12dB/oct" is the second choice and reads as 1, not 12. A bare "12" matches no choice and
    // reads as the number, which is not clamped to the maximum of 7.
    const TextCase slopeTexts[] = { { "12dB/oct", true, 1.0 }, { "12", true, 12.0 }, { "120dB/oct", true, 7.0 } };
    expectReads (slopes, slopeTexts, false);

    // With a minimum of 3 the choices A, B, A stand for 3, 4 and 5. "A" reads as 5, so the value 3
    // does not survive being written as text and read back.
    const TextCase twiceTexts[] = { { "A", true, 5.0 }, { "B", true, 4.0 } };
    expectReads (twice, twiceTexts, false);
    EXPECT_EQ (twice.valueToText (3.0), "A");
}

// An empty choice list makes the parameter a plain whole number: 1 to 200 gives 200 steps, both
// ends included.
TEST (DiscreteParameter, WithoutChoicesShowsWholeNumbers)
{
    const DiscreteParameter p ("sensitivity", "", "", 1, 200, 100, "", 0);
    EXPECT_EQ (p.getNumSteps(), 200);
    EXPECT_EQ (p.valueToText (99.5), "100");
    // A half rounds towards the larger number below zero too, so -3.5 gives -3 and not -4. The
    // value is outside the range and is shown all the same.
    EXPECT_EQ (p.valueToText (-3.5), "-3");
    EXPECT_EQ (p.getValue(), 100.0);
}

// The state flips at 0.5, for the text and for the process value alike.
TEST (BooleanParameter, TwoStatesOverZeroToOne)
{
    BooleanParameter p ("active", "Active", "", true, "Off|On", ParameterStyle::noUndo);

    EXPECT_EQ (p.getTypeName(), "BooleanParameter");
    EXPECT_EQ (p.getNumSteps(), 2);
    EXPECT_EQ (p.getValue(), 1.0);
    EXPECT_EQ (p.getStyle(), ParameterStyle::noUndo);

    struct Case
    {
        double x;
        const char* text;
    };
    const Case shown[] = { { 0.0, "Off" }, { 0.49, "Off" }, { 0.5, "On" }, { 1.0, "On" } };

    for (const auto& c : shown)
        EXPECT_EQ (p.valueToText (c.x), c.text) << c.x;

    // "yes" is neither a label nor a number, so it is refused and the output holds the current
    // value, 1 from the default of true.
    const TextCase read[] = { { "On", true, 1.0 }, { "Off", true, 0.0 }, { "0", true, 0.0 }, { "yes", false, 1.0 } };
    expectReads (p, read, false);

    // The range of a switch is fixed; asking for another one changes nothing.
    p.setMinMax (5.0, 10.0);
    EXPECT_EQ (p.getMinimum(), 0.0);
    EXPECT_EQ (p.getMaximum(), 1.0);

    // Unlike a discrete parameter, which hands its value over unrounded, a switch processes
    // exactly 0 or 1.
    p.setValue (0.6, false);
    EXPECT_EQ (p.getProcessValue(), 1.0);
    p.setValue (0.4, false);
    EXPECT_EQ (p.getProcessValue(), 0.0);

    // The label list stops after the first state, so the second one has no text.
    const BooleanParameter unlabelled ("b", "", "", false, "Off", 0);
    EXPECT_EQ (unlabelled.valueToText (1.0), "");
}

// The process value is the linear gain, 10 to the power of dB / 20, of the level after rounding to
// the one decimal shown, so that what is heard matches the text.
TEST (DecibelParameter, ProcessesTheGainOfTheShownLevel)
{
    DecibelParameter p ("bandGain_1", "Band 1 Gain", "dB", -18.0, 18.0, 0.0, "");

    EXPECT_EQ (p.getTypeName(), "DecibelParameter");
    EXPECT_EQ (p.getStyle(), ParameterStyle::levelGroup);
    EXPECT_EQ (p.getDecimals(), 1);
    EXPECT_FALSE (p.isLinear());
    // The position runs evenly over the decibels, (9 + 18) / 36 = 0.75, although isLinear() is
    // false.
    EXPECT_EQ (p.convertToNormalised (9.0), 0.75f);

    struct Case
    {
        double db;
        double gain;
    };
    // 0.06 rounds to 0.1 dB before the gain is taken, and 17.96 to 18.0. Both 0.04 and -0.04 round
    // to 0 dB and give a gain of 1.
    const Case cases[] = {
        { 0.04, 1.0 },
        { -0.04, 1.0 },
        { 0.0, 1.0 },
        { 0.06, std::pow (10.0, 0.1 / 20.0) },
        { -6.0, std::pow (10.0, -6.0 / 20.0) },
        { 18.0, std::pow (10.0, 18.0 / 20.0) },
        { 17.96, std::pow (10.0, 18.0 / 20.0) },
    };

    for (const auto& c : cases)
    {
        p.setValue (c.db, true);
        EXPECT_NEAR (p.getProcessValue(), c.gain, 1e-12) << c.db;
    }

    // The table allows a small error; a level that shows as 0 dB must give exactly 1.
    p.setValue (0.04, true);
    EXPECT_EQ (p.getProcessValue(), 1.0);
    // -3.25 lies halfway between two shown levels and takes the upper one.
    EXPECT_EQ (p.valueToTextWithUnit (-3.25), "-3.2 dB");
}

// Equal steps of the position multiply the value by equal factors, which needs a minimum above
// zero.
TEST (LogParameter, LogarithmicScale)
{
    LogParameter p ("bandQ_1", "Band 1 Q", "", 0.1, 12.0, 1.0, "");

    EXPECT_EQ (p.getTypeName(), "LogParameter");
    EXPECT_EQ (p.getDecimals(), 2);
    EXPECT_EQ (p.getStyle(), 0);
    EXPECT_FALSE (p.isLinear());
    EXPECT_TRUE (p.isValid());

    // Independent truth: the position is ln (x / minimum) / ln (maximum / minimum).
    for (const double x : { 0.1, 0.3, 0.7071, 1.0, 1.6, 5.0, 12.0 })
        EXPECT_NEAR (p.convertToNormalised (x), std::log (x / 0.1) / std::log (120.0), 1e-6) << x;

    // The default of 1 over 0.1 to 12 sits at ln 10 / ln 120, about 0.481.
    EXPECT_NEAR (p.getNormalisedValue(), 0.481, 5e-4);
    // Both ends must come back exactly, without the rounding error that a logarithm and its
    // inverse could leave.
    EXPECT_EQ (p.convertFromNormalised (0.0f), 0.1);
    EXPECT_EQ (p.convertFromNormalised (1.0f), 12.0);
    // The middle is the geometric mean of the ends, sqrt (0.1 * 12), about 1.095.
    EXPECT_NEAR (p.convertFromNormalised (0.5f), std::sqrt (1.2), 1e-6);
    // A value below the minimum is held at position 0 and does not become negative.
    EXPECT_EQ (p.convertToNormalised (0.01), 0.0f);

    // The process value is rounded to the two decimals shown, so 0.7071 is processed as 0.71.
    p.setValue (0.7071, false);
    EXPECT_DOUBLE_EQ (p.getProcessValue(), 0.71);
    EXPECT_EQ (p.getText(), "0.71");

    // A new range must rebuild the logarithmic scale as well: the same value now sits at a
    // position worked out from 0.3 and 1.6.
    p.setMinMax (0.3, 1.6);
    EXPECT_NEAR (p.convertToNormalised (0.7071), std::log (0.7071 / 0.3) / std::log (1.6 / 0.3), 1e-6);
    EXPECT_EQ (p.convertFromNormalised (1.0f), 1.6);
}

// The plain text stays in hertz at any size, while the text with unit changes to kilohertz. The
// process value equals the number in the plain text.
TEST (FrequencyParameter, ShowsHertzUpTo2500AndKilohertzAbove)
{
    FrequencyParameter p ("bandFreq_1", "Band 1 Frequency", 10.0, 40000.0, 50.0, "");

    EXPECT_EQ (p.getTypeName(), "FrequencyParameter");
    EXPECT_EQ (p.getUnit(), "Hz");
    EXPECT_EQ (p.getStyle(), ParameterStyle::sampleRateDependent);
    EXPECT_FALSE (p.isLinear());

    struct Case
    {
        double x;
        const char* text;
        const char* withUnit;
        double process;
    };
    // Up to 2500 values round to whole hertz, above it to steps of 100 Hz: 2560 becomes 2600 and
    // 12345 becomes 12300. The unit is chosen before rounding, so 2500.4 already shows as 2.5 kHz
    // although its plain text is 2500.
    const Case cases[] = {
        { 10.0, "10", "10 Hz", 10.0 },
        { 50.0, "50", "50 Hz", 50.0 },
        { 49.5, "50", "50 Hz", 50.0 },
        { 2499.6, "2500", "2500 Hz", 2500.0 },
        { 2500.0, "2500", "2500 Hz", 2500.0 },
        { 2500.4, "2500", "2.5 kHz", 2500.0 },
        { 2501.0, "2500", "2.5 kHz", 2500.0 },
        { 2560.0, "2600", "2.6 kHz", 2600.0 },
        { 12345.0, "12300", "12.3 kHz", 12300.0 },
        { 40000.0, "40000", "40.0 kHz", 40000.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (p.valueToText (c.x), c.text) << c.x;
        EXPECT_EQ (p.valueToTextWithUnit (c.x), c.withUnit) << c.x;
        p.setValue (c.x, true);
        EXPECT_DOUBLE_EQ (p.getProcessValue(), c.process) << c.x;
    }

    // The position is ln (1000 / 10) / ln (40000 / 10), logarithmic as for LogParameter.
    EXPECT_NEAR (p.convertToNormalised (1000.0), std::log (100.0) / std::log (4000.0), 1e-6);
}

TEST (FrequencyParameter, ReadsKilohertzByLetterOrBySize)
{
    FrequencyParameter p ("f", "", 10.0, 40000.0, 50.0, "");

    // Without a letter the number is hertz, so "2.5" stays 2.5. "1e306k" is refused because
    // multiplying by 1000 overflows a double. Reading does not clamp: 50000 passes although the
    // maximum is 40000.
    const TextCase plain[] = {
        { "2.5k", true, 2500.0 },    { "2.5 kHz", true, 2500.0 }, { "2,5K", true, 2500.0 },   { "2.5", true, 2.5 },
        { "2500 Hz", true, 2500.0 }, { "12300", true, 12300.0 },  { "50000", true, 50000.0 }, { "abc", false, 50.0 },
        { "nan", false, 50.0 },      { "1e306k", false, 50.0 },   { "inf Hz", false, 50.0 },
    };
    expectReads (p, plain, false);

    // With a unit expected, a small bare number counts as kilohertz: "2.5" gives 2500 and "5"
    // gives 5000. "40" and "41" stay in hertz, and so does "0.005", for which even 5 Hz would lie
    // below the minimum.
    const TextCase withUnit[] = {
        { "2.5", true, 2500.0 }, { "5", true, 5000.0 },    { "0.005", true, 0.005 }, { "40", true, 40.0 },
        { "41", true, 41.0 },    { "2.5k", true, 2500.0 }, { "1e306", true, 1e306 },
    };
    expectReads (p, withUnit, true);

    // A preset stores the text of the value and reads it back.
    double x = 0.0;
    ASSERT_TRUE (p.textToValue (p.valueToText (12345.0), x));
    // The text carries the rounding, so the value comes back as 12300 and not as 12345.
    EXPECT_EQ (x, 12300.0);
}

// The two labels replace the number at the ends of the range. A value below the minimum shows the
// lower label too, and reading a label gives the end it stands for, with its case respected.
TEST (FrequencyParameter, EndLabelsShowAndRead)
{
    const FrequencyParameter p ("f", "", 10.0, 20000.0, 10.0, "Off|Max");

    EXPECT_EQ (p.valueToText (10.0), "Off");
    EXPECT_EQ (p.valueToTextWithUnit (5.0), "Off");
    EXPECT_EQ (p.valueToTextWithUnit (20000.0), "Max");
    // Asked for directly, the text has the kilohertz number without a unit and ignores the labels.
    EXPECT_EQ (p.frequencyToText (3000.0, true), "3.0");

    const TextCase read[] = { { "Off", true, 10.0 }, { "Max", true, 20000.0 }, { "off", false, 10.0 } };
    expectReads (p, read, false);
}

// The constructor takes the maximum first, then the default and the minimum. Ratio 2 is fixed at
// position 0.5 and each half has a scale of its own.
TEST (RatioParameter, RatioTwoSitsInTheMiddle)
{
    const RatioParameter p ("bandDynRatio_1", "Band 1 Ratio", 11.0, 2.0, 0.5, true);

    EXPECT_EQ (p.getTypeName(), "RatioParameter");
    EXPECT_EQ (p.getUnit(), ":1");
    EXPECT_EQ (p.getDecimals(), 1);
    EXPECT_FALSE (p.isLinear());
    EXPECT_EQ (p.getNormalisedValue(), 0.5f);

    struct Case
    {
        double ratio;
        float position;
    };
    // Ratio 1 lies at (2 - 1) / 3, a third of the way. 20 is above the maximum and is held at
    // position 1.
    const Case cases[] = { { 0.5, 0.0f }, { 2.0, 0.5f }, { 11.0, 1.0f }, { 1.0, 1.0f / 3.0f }, { 20.0, 1.0f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (p.convertToNormalised (c.ratio), c.position) << c.ratio;

    // Each half is linear in 1 / ratio: below 2 the position is (2 - 1 / r) / 3 for a
    // minimum of 0.5, above it (1/2 - 1/r) / (1/2 - 1/11) / 2 + 1/2.
    for (const double r : { 0.7, 1.05, 1.5, 3.0, 4.0, 8.0 })
    {
        const double expected = r < 2.0 ? (2.0 - 1.0 / r) / 3.0 : (0.5 - 1.0 / r) / (0.5 - 1.0 / 11.0) * 0.5 + 0.5;
        EXPECT_NEAR (p.convertToNormalised (r), expected, 1e-6) << r;
    }

    EXPECT_EQ (p.convertFromNormalised (0.5f), 2.0);
    EXPECT_EQ (p.convertFromNormalised (0.0f), 0.5);
    EXPECT_EQ (p.convertFromNormalised (1.0f), 11.0);
    // Solving (2 - 1 / r) / 3 = 0.25 gives 1 / r = 1.25, so r is 0.8. The comparison is exact, as
    // is the round trip of 4 below.
    EXPECT_EQ (p.convertFromNormalised (0.25f), 0.8);
    EXPECT_EQ (p.convertFromNormalised (p.convertToNormalised (4.0)), 4.0);

    // The values another part of the system expects for a ratio over 0.5..10.
    const RatioParameter tenToOne ("", "", 10.0, 2.0, 0.5, false);
    // The lower half depends on the minimum alone: (2 - 1 / 1.05) / 3 = 0.3492063, whatever the
    // maximum.
    EXPECT_NEAR (tenToOne.convertToNormalised (1.05), 0.3492063, 1e-6);
    EXPECT_NEAR (tenToOne.convertToNormalised (0.95), 0.3157895, 1e-6);

    // A minimum of 1 needs no rescaling of the lower half.
    const RatioParameter fromOne ("", "", 10.0, 2.0, 1.0, false);
    // From 1 to 2 the position is simply 1 - 1 / r, which reaches 0.5 at ratio 2 by itself.
    EXPECT_FLOAT_EQ (fromOne.convertToNormalised (1.5), (float) (1.0 - 1.0 / 1.5));
}

// The last constructor argument makes the top of the range mean infinity. With it, the maximum and
// anything above show as "inf", without the ":1".
TEST (RatioParameter, TextsAndInfinity)
{
    const RatioParameter p ("r", "", 11.0, 2.0, 0.5, true);

    struct Case
    {
        double x;
        const char* text;
        const char* withUnit;
    };
    const Case shown[] = { { 2.0, "2.0", "2.0:1" },
                           { 0.5, "0.5", "0.5:1" },
                           { 4.04, "4.0", "4.0:1" },
                           { 11.0, "inf", "inf" },
                           { 12.0, "inf", "inf" } };

    for (const auto& c : shown)
    {
        EXPECT_EQ (p.valueToText (c.x), c.text) << c.x;
        EXPECT_EQ (p.valueToTextWithUnit (c.x), c.withUnit) << c.x;
    }

    // Unlike frequencies, ratios are clamped as they are read: "20" gives 11 and "0.1" gives 0.5.
    // "inf" reads as the maximum, but "Inf" is refused, and so is "1e999", which overflows instead
    // of naming infinity.
    const TextCase read[] = {
        { "4:1", true, 4.0 },  { "4", true, 4.0 },      { "4,5", true, 4.5 },  { "2.0:1", true, 2.0 },
        { "20", true, 11.0 },  { "0.1", true, 0.5 },    { "inf", true, 11.0 }, { "Inf", false, 2.0 },
        { "nan", false, 2.0 }, { "1e999", false, 2.0 }, { ":1", false, 2.0 },
    };
    expectReads (p, read, false);
    expectReads (p, read, true);

    // Without infinity the maximum is an ordinary number, and "inf" is no longer a text it reads.
    const RatioParameter finite ("r", "", 11.0, 2.0, 0.5, false);
    EXPECT_EQ (finite.valueToText (11.0), "11.0");
    const TextCase finiteRead[] = { { "inf", false, 2.0 } };
    expectReads (finite, finiteRead, false);
}

// Short times show more decimals than long ones, and the process value is rounded just as the
// plain text is.
TEST (TimeParameter, TextsChangeTheirPrecisionWithTheTime)
{
    TimeParameter p ("t", "Time", 0.01, 5000.0, 10.0, "");

    EXPECT_EQ (p.getTypeName(), "TimeParameter");
    EXPECT_EQ (p.getUnit(), "ms");
    EXPECT_EQ (p.getStyle(), ParameterStyle::sampleRateDependent);
    EXPECT_TRUE (p.isLinear());

    struct Case
    {
        double x;
        const char* text;
        const char* withUnit;
        double process;
    };
    // The decimals are chosen before rounding, so 9.96 keeps one and shows 10.0, while 80 shows
    // none. Seconds start above 500 ms. They round only the text: 1234.5 shows as 1.2 sec but is
    // processed as 1235 ms.
    const Case cases[] = {
        { 0.5, "0.50", "0.50 ms", 0.5 },       { 0.456, "0.46", "0.46 ms", 0.46 },
        { 5.0, "5.0", "5.0 ms", 5.0 },         { 9.94, "9.9", "9.9 ms", 9.9 },
        { 9.96, "10.0", "10.0 ms", 10.0 },     { 80.0, "80", "80 ms", 80.0 },
        { 80.4, "80", "80 ms", 80.0 },         { 500.0, "500", "500 ms", 500.0 },
        { 501.0, "501", "0.5 sec", 501.0 },    { 3000.0, "3000", "3.0 sec", 3000.0 },
        { 1234.5, "1235", "1.2 sec", 1235.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (p.valueToText (c.x), c.text) << c.x;
        EXPECT_EQ (p.valueToTextWithUnit (c.x), c.withUnit) << c.x;
        p.setValue (c.x, true);
        EXPECT_DOUBLE_EQ (p.getProcessValue(), c.process) << c.x;
    }
}

TEST (TimeParameter, ReadsSecondsByWordOrBySize)
{
    TimeParameter p ("t", "", 10.0, 3000.0, 80.0, "");

    // Here seconds need "s" or "sec" as a word of its own. "1.5s" and "1.5 secs" fall back to the
    // number in milliseconds. Extra blanks and a decimal comma are accepted, and "1e306 s" is
    // refused because it overflows as milliseconds.
    const TextCase plain[] = {
        { "1.5 s", true, 1500.0 },  { "1.5 sec", true, 1500.0 }, { " 1,5  sec ", true, 1500.0 },
        { "1.5s", true, 1.5 },      { "1.5 ms", true, 1.5 },     { "1.5 secs", true, 1.5 },
        { "0.2", true, 0.2 },       { "4000", true, 4000.0 },    { "fast", false, 80.0 },
        { "1e306 s", false, 80.0 }, { "nan s", false, 80.0 },
    };
    expectReads (p, plain, false);

    // With a unit expected, "1.5s" does mean seconds, and a small bare number may too: "2.5" gives
    // 2500. "3.5" and "5" stay in milliseconds; as seconds they would exceed the maximum of 3000.
    const TextCase withUnit[] = {
        { "0.2", true, 200.0 }, { "1.5s", true, 1500.0 }, { "1.5 ms", true, 1.5 },
        { "5", true, 5.0 },     { "3.5", true, 3.5 },     { "2.5", true, 2500.0 },
    };
    expectReads (p, withUnit, true);
}

TEST (TimeParameter, EndLabels)
{
    const TimeParameter p ("t", "", 0.0, 1000.0, 0.0, "Off|Hold");

    EXPECT_EQ (p.valueToText (0.0), "Off");
    EXPECT_EQ (p.valueToTextWithUnit (1000.0), "Hold");
    // Just below the maximum the label gives way to the number, even though it rounds to the full
    // second.
    EXPECT_EQ (p.valueToTextWithUnit (999.0), "1.0 sec");

    const TextCase read[] = { { "Off", true, 0.0 }, { "Hold", true, 1000.0 }, { "hold", false, 0.0 } };
    expectReads (p, read, true);
}

// Texts and the reading of seconds are those of TimeParameter; only the position follows the
// logarithm.
TEST (LogTimeParameter, LogarithmicTimes)
{
    LogTimeParameter p ("bandDynRelease_1", "Band 1 Release", 10.0, 3000.0, 80.0, "");

    EXPECT_EQ (p.getTypeName(), "LogTimeParameter");
    EXPECT_FALSE (p.isLinear());
    // The default of 80 sits at ln (80 / 10) / ln (3000 / 10).
    EXPECT_NEAR (p.getNormalisedValue(), std::log (8.0) / std::log (300.0), 1e-6);
    EXPECT_EQ (p.convertFromNormalised (0.0f), 10.0);
    EXPECT_EQ (p.convertFromNormalised (1.0f), 3000.0);
    EXPECT_EQ (p.valueToTextWithUnit (80.0), "80 ms");
    EXPECT_EQ (p.valueToTextWithUnit (1500.0), "1.5 sec");

    double x = 0.0;
    EXPECT_TRUE (p.textWithUnitToValue ("1.5", x));
    EXPECT_EQ (x, 1500.0);

    p.setMinMax (20.0, 2000.0);
    // 200 is the geometric mean of 20 and 2000, so it lands in the middle of the new range.
    EXPECT_NEAR (p.convertToNormalised (200.0), 0.5f, 1e-6);
}

// The value is the minimum plus the position, raised to the exponent, times the width of the
// range. An exponent above 1 gives short times more of the travel, and unlike a logarithm it also
// works from a minimum near zero.
TEST (PowerTimeParameter, PowerLawScale)
{
    PowerTimeParameter p ("bandDynAttack_1", "Band 1 Attack", 4.0, 0.01, 500.0, 10.0, "");

    EXPECT_EQ (p.getTypeName(), "PowerTimeParameter");
    EXPECT_FALSE (p.isLinear());
    EXPECT_EQ (p.getExponent(), 4.0);

    // 0.5 to the fourth power is 0.0625, and the width is 500 - 0.01 = 499.99, which gives about
    // 31.26.
    const double middle = 0.01 + 0.0625 * 499.99;
    EXPECT_NEAR (p.convertFromNormalised (0.5f), middle, 1e-9);
    EXPECT_NEAR (p.convertFromNormalised (0.5f), 31.26, 5e-3);
    EXPECT_NEAR (p.convertToNormalised (middle), 0.5f, 1e-6);
    EXPECT_EQ (p.convertFromNormalised (0.0f), 0.01);
    EXPECT_EQ (p.convertFromNormalised (1.0f), 500.0);
    // The way back takes the fourth root of the value's share of the width.
    EXPECT_NEAR (p.getNormalisedValue(), std::pow ((10.0 - 0.01) / 499.99, 0.25), 1e-6);
    EXPECT_EQ (p.getTextWithUnitForNormalised (0.5f), "31 ms");

    // The attack limits of the product: 0.05 ms reads as the lower limit 0.1 ms.
    p.setLimits (0.1, 500.0, 10.0, 2);
    p.setValue (0.05, false);
    EXPECT_EQ (p.getValue(), 0.1);
    EXPECT_EQ (p.getText(), "0.10");
}

// A range or exponent that would lead to a logarithm of zero, a division by zero or a constant
// scale marks the parameter invalid and is replaced by something usable, so that callers never
// meet an infinite or undefined number.
TEST (ParameterKinds, UnmappableRangesAndExponentsAreRejected)
{
    const LogParameter zeroMinimum ("q", "", "", 0.0, 12.0, 1.0, "");
    const FrequencyParameter negative ("f", "", -10.0, 40000.0, 50.0, "");
    const LogTimeParameter equal ("r", "", 80.0, 80.0, 80.0, "");
    // A maximum of 1.5 leaves no room for ratio 2 in the middle, and the minimum of 0 below would
    // need 1 / 0.
    const RatioParameter noMiddle ("r", "", 1.5, 1.0, 0.5, false);
    const RatioParameter zeroRatio ("r", "", 11.0, 2.0, 0.0, false);
    // Exponent 0 would turn each position into the same value; a negative one would be infinite at
    // position 0.
    const PowerTimeParameter flat ("a", "", 0.0, 0.01, 500.0, 10.0, "");
    const PowerTimeParameter negativeExponent ("a", "", -2.0, 0.01, 500.0, 10.0, "");
    const DiscreteParameter single ("d", "", "", 3, 3, 3, "Only", 0);

    const Parameter* rejected[] = { &zeroMinimum, &negative,         &equal, &noMiddle, &zeroRatio,
                                    &flat,        &negativeExponent, &single };

    for (const auto* p : rejected)
    {
        EXPECT_FALSE (p->isValid()) << p->getTypeName();
        EXPECT_LT (p->getMinimum(), p->getMaximum()) << p->getTypeName();

        // Goes over the positions 0 to 1 in steps of 0.05, there and back.
        for (int i = 0; i <= 20; ++i)
        {
            const float n = (float) i / 20.0f;
            const double x = p->convertFromNormalised (n);
            EXPECT_TRUE (std::isfinite (x)) << p->getTypeName() << " " << n;
            EXPECT_TRUE (std::isfinite (p->convertToNormalised (x))) << p->getTypeName() << " " << n;
        }

        EXPECT_TRUE (std::isfinite (p->getNormalisedValue())) << p->getTypeName();
    }

    // An unmappable range is replaced as a whole, both ends together; the default of 1 is kept.
    EXPECT_EQ (zeroMinimum.getMinimum(), LogMapping::safeMinimum);
    EXPECT_EQ (zeroMinimum.getMaximum(), LogMapping::safeMaximum);
    EXPECT_EQ (zeroMinimum.getValue(), 1.0);
    EXPECT_EQ (noMiddle.getMaximum(), RatioParameter::safeMaximum);
    // Only the exponent was unusable here, so it becomes 1 and the range stays as given.
    EXPECT_EQ (flat.getExponent(), 1.0);
    EXPECT_EQ (flat.getMinimum(), 0.01);
    // One choice over 3 to 3 has no width; the replacement has two steps.
    EXPECT_EQ (single.getNumSteps(), 2);

    // Later range changes that the scale cannot map are ignored.
    LogParameter q ("q", "", "", 0.1, 12.0, 1.0, "");
    // Both calls are dropped entirely: the old range stands, the parameter remains valid and no
    // change flag is raised.
    q.setMinMax (0.0, 12.0);
    q.setRange (-1.0, 12.0, 1.0, 2, true);
    EXPECT_EQ (q.getMinimum(), 0.1);
    EXPECT_TRUE (q.isValid());
    EXPECT_EQ (q.getChangeFlags(), 0);
}
