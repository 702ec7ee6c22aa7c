/*
 * Pins down how a Parameter turns between plain values, float positions in 0..1, texts and change
 * flags. The tests build one directly or through makeGain, drive it with setters and compare reads
 * exactly where the numbers allow, with a tolerance where a float position lies between. Two rules
 * recur: the stored value may lie outside the limits and is clamped when read, and setters raise
 * change flag bits that stay up until consumed. Tests therefore clear the flags first, so that a
 * later check sees just what the step under test raised.
 */
#include "params/model/Parameter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The span of 36 keeps the quarter positions exact: 9.0 lies at 27 / 36 = 0.75, which a float
// holds without error, so tests can compare with EXPECT_EQ.
Parameter makeGain (int style = 0)
{
    return Parameter ("gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", style);
}
} // namespace

TEST (Parameter, IdTextCarriesAShortIdAndNamesTheParameterWhenTheNameIsEmpty)
{
    // The id text splits at the bar into id and short id, but an empty name falls back to the
    // whole text "a|b", not just to the id.
    const Parameter withShort ("a|b", "", "", 0.0, 1.0, 0.0, 0, "", 0);
    EXPECT_EQ (withShort.getId(), "a");
    EXPECT_TRUE (withShort.hasShortId());
    EXPECT_EQ (withShort.getShortId(), "b");
    EXPECT_EQ (withShort.getName(), "a|b");
    EXPECT_EQ (withShort.getTypeName(), "Parameter");

    const Parameter plain ("gain", "Gain", "dB", 0.0, 1.0, 0.0, 0, "", 0);
    EXPECT_EQ (plain.getId(), "gain");
    EXPECT_FALSE (plain.hasShortId());
    EXPECT_EQ (plain.getName(), "Gain");
    EXPECT_EQ (plain.getChangeFlags(), 0);
    EXPECT_TRUE (plain.getRulerValues().isEmpty());
}

TEST (Parameter, LabelTextGivesEndAndCentreLabelsByItsNumberOfPieces)
{
    struct Case
    {
        const char* labels;
        const char* minLabel;
        const char* centreLabel;
        const char* maxLabel;
        int pieces;
    };
    // One piece labels the minimum, two label minimum and maximum, three add the centre between
    // them. Four pieces set no label at all, though getLabels still counts them. Quotation marks
    // stay part of the label.
    const Case cases[] = {
        { "", "", "", "", 0 },        { "Off", "Off", "", "", 1 },
        { "|inf", "", "", "inf", 2 }, { "Off|Mid|Full", "Off", "Mid", "Full", 3 },
        { "a|b|c|d", "", "", "", 4 }, { "\"x|y\"|z", "\"x|y\"", "", "z", 2 }, // a quoted "|" does not split
        { "||", "", "", "", 3 },
    };

    for (const auto& c : cases)
    {
        const Parameter p ("p", "", "", 0.0, 10.0, 0.0, 0, c.labels, 0);
        EXPECT_EQ (p.getMinLabel(), c.minLabel) << c.labels;
        EXPECT_EQ (p.getCentreLabel(), c.centreLabel) << c.labels;
        EXPECT_EQ (p.getMaxLabel(), c.maxLabel) << c.labels;
        EXPECT_EQ (p.getLabels().size(), c.pieces) << c.labels;
    }

    // The empty first piece is no label, so the minimum falls back to its number "0.0" while the
    // maximum shows "inf".
    const Parameter infinite ("ratio", "", "", 0.0, 10.0, 0.0, 1, "|inf", 0);
    EXPECT_EQ (infinite.valueToText (10.0), "inf");
    EXPECT_EQ (infinite.valueToText (0.0), "0.0");
}

TEST (Parameter, DefaultOutsideTheRangeClampsTheValueButNotTheDefault)
{
    // Only the reads of the current value are held to 0..1. Both defaults keep the 5.0, so code
    // that uses them must expect a number outside the range.
    const Parameter p ("p", "", "", 0.0, 1.0, 5.0, 2, "", 0);
    EXPECT_EQ (p.getValue(), 1.0);
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);
    EXPECT_EQ (p.getDefaultValue(), 5.0);
    EXPECT_EQ (p.getLimitDefault(), 5.0);
    EXPECT_EQ (p.getCentre(), 0.5);
}

TEST (Parameter, LinearMappingAndItsInvertedForm)
{
    struct Case
    {
        int style;
        double x;
        float n;
    };
    // Position is (x + 18) / 36, so 9.0 gives 27 / 36 = 0.75. The inverted style takes one minus
    // that, 0.25. Values beyond either end get the end's position.
    const Case cases[] = {
        { 0, -18.0, 0.0f },
        { 0, 18.0, 1.0f },
        { 0, 0.0, 0.5f },
        { 0, 9.0, 0.75f },
        { 0, -40.0, 0.0f },
        { 0, 40.0, 1.0f },
        { ParameterStyle::inverted, -18.0, 1.0f },
        { ParameterStyle::inverted, 18.0, 0.0f },
        { ParameterStyle::inverted, 9.0, 0.25f },
    };

    for (const auto& c : cases)
    {
        const auto p = makeGain (c.style);
        EXPECT_EQ (p.convertToNormalised (c.x), c.n) << c.style << " " << c.x;

        // Only values inside the range survive the round trip: -40.0 clamps to position 0.0, which
        // reads back as -18.0.
        if (c.x >= -18.0 && c.x <= 18.0)
        {
            EXPECT_EQ (p.convertFromNormalised (c.n), c.x) << c.style << " " << c.x;
        }
    }

    const auto p = makeGain();
    EXPECT_EQ (p.convertFromNormalised (-0.5f), -18.0);
    EXPECT_EQ (p.convertFromNormalised (1.5f), 18.0);
    // NaN must still give a usable position, and the low end is the one chosen.
    EXPECT_EQ (p.convertToNormalised (notANumber), 0.0f);
}

TEST (Parameter, RoundingGoesHalfUpwards)
{
    struct Case
    {
        double x;
        int decimals;
        double expected;
    };
    // Halves go towards positive infinity, not away from zero: 2.25 gives 2.3 but -2.25 gives
    // -2.2. The inputs 2.25 and 2.5 are exact in binary, so these rows really test a tie.
    const Case cases[] = {
        { 2.25, 1, 2.3 }, { -2.25, 1, -2.2 }, { 2.5, 0, 3.0 },     { -2.5, 0, -2.0 },
        { 0.04, 1, 0.0 }, { -0.06, 1, -0.1 }, { 12.345, 0, 12.0 },
    };

    const auto p = makeGain();
    const auto unrounded = makeGain (ParameterStyle::noRounding);

    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (p.roundToDecimals (c.x, c.decimals), c.expected) << c.x;
        // The noRounding style wins even over a number of decimals passed in: the value comes back
        // bit for bit.
        EXPECT_EQ (unrounded.roundToDecimals (c.x, c.decimals), c.x) << c.x;
    }

    EXPECT_DOUBLE_EQ (p.roundValue (2.25), 2.3);
    EXPECT_EQ (unrounded.roundValue (2.25), 2.25);
}

TEST (Parameter, ValueTexts)
{
    const Parameter whole ("w", "", "%", -10.0, 10.0, 0.0, 0, "", 0);
    const Parameter labelled ("l", "", "%", 0.0, 10.0, 0.0, 1, "Off|Mid|Full", 0);
    const auto gain = makeGain();

    struct Case
    {
        const Parameter* p;
        double x;
        const char* text;
        const char* withUnit;
    };
    // A minimum or maximum label replaces number and unit, also for a value beyond the end (-1.0
    // gives "Off"), while the centre label keeps the unit. The centre must be met exactly: 5.01
    // prints as "5.0", not "Mid". A small negative such as -0.04 prints without a minus sign.
    const Case cases[] = {
        { &whole, 2.5, "3", "3 %" },         { &whole, -2.5, "-2", "-2 %" },      { &whole, 2.49, "2", "2 %" },
        { &whole, -10.0, "-10", "-10 %" },   { &gain, 2.25, "2.3", "2.3 dB" },    { &gain, -2.25, "-2.2", "-2.2 dB" },
        { &gain, 0.0, "0.0", "0.0 dB" },     { &gain, -0.04, "0.0", "0.0 dB" },   { &labelled, 0.0, "Off", "Off" },
        { &labelled, -1.0, "Off", "Off" },   { &labelled, 10.0, "Full", "Full" }, { &labelled, 5.0, "Mid", "Mid %" },
        { &labelled, 5.01, "5.0", "5.0 %" }, { &labelled, 2.0, "2.0", "2.0 %" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.p->valueToText (c.x), c.text) << c.x;
        EXPECT_EQ (c.p->valueToTextWithUnit (c.x), c.withUnit) << c.x;
    }

    const Parameter noUnit ("n", "", "", 0.0, 10.0, 0.0, 1, "", 0);
    EXPECT_EQ (noUnit.valueToTextWithUnit (2.0), "2.0");
}

TEST (Parameter, TextsReadANumberPrefixOrALabelAndNeverANonFiniteNumber)
{
    Parameter p ("l", "", "dB", -18.0, 18.0, 0.0, 1, "Off|Mid|Full", 0);
    // A current value of 3.0 differs from the default and from each readable text in the table, so
    // a result of 3.0 shows that the fallback is the current value.
    p.setValue (3.0, false);

    struct Case
    {
        const char* text;
        bool reads;
        double value;
    };
    // A comma counts as a decimal point, and reading stops at the first character that does not
    // fit, so "0x10" gives the 0 before the x. Labels match with their exact case: "Off" reads,
    // "off" does not. "1e999" overflows to infinity and is refused like a written "inf". The
    // result is not clamped: "1e3" gives 1000 in a range that ends at 18.
    const Case cases[] = {
        { "2,5 dB", true, 2.5 }, { "  -3.5", true, -3.5 }, { "1e3", true, 1000.0 }, { "+4", true, 4.0 },
        { "0x10", true, 0.0 },   { ".5", true, 0.5 },      { "Off", true, -18.0 },  { "Full", true, 18.0 },
        { "Mid", true, 0.0 },    { "off", false, 3.0 },    { "abc", false, 3.0 },   { "", false, 3.0 },
        { "nan", false, 3.0 },   { "inf", false, 3.0 },    { "-inf", false, 3.0 },  { "infinity", false, 3.0 },
        { "1e999", false, 3.0 }, { "NAN(1)", false, 3.0 },
    };

    for (const auto& c : cases)
    {
        // A start value found nowhere in the table proves that the output is written even when the
        // text does not read.
        double x = -99.0;
        EXPECT_EQ (p.textToValue (c.text, x), c.reads) << c.text;
        EXPECT_EQ (x, c.value) << c.text;

        EXPECT_EQ (p.textWithUnitToValue (c.text, x), c.reads) << c.text;
        EXPECT_EQ (x, c.value) << c.text;

        // The position is clamped although the plain value is not: "1e3" ends at 1.0. A refused
        // text gives the position of the current 3.0, 21 / 36.
        float n = -1.0f;
        EXPECT_EQ (p.textToNormalised (c.text, n), c.reads) << c.text;
        EXPECT_EQ (n, p.convertToNormalised (c.value)) << c.text;
    }
}

TEST (Parameter, SetValueFromTextMovesTheValueOnlyWhenTheTextReads)
{
    auto p = makeGain();

    // The text lands through the single-precision position, as a host's text does.
    EXPECT_TRUE (p.setValueFromText ("6,5"));
    // 6.5 lies at 24.5 / 36, which a float cannot hold exactly, hence the tolerance.
    EXPECT_NEAR (p.getValue(), 6.5, 1e-5);
    EXPECT_EQ (p.getChangeFlags(), ParameterChange::allPending);

    // Clearing the flags first lets the zero below prove that refused texts raise none.
    p.consumeChangeFlags (ParameterChange::allPending);
    EXPECT_FALSE (p.setValueFromText ("nan"));
    EXPECT_FALSE (p.setValueFromText ("loud"));
    EXPECT_NEAR (p.getValue(), 6.5, 1e-5);
    EXPECT_EQ (p.getChangeFlags(), 0);

    // Out of range reads are held at the end of the scale.
    EXPECT_TRUE (p.setValueFromText ("1e300"));
    // 1e300 is finite, so it reads. Its position clamps to 1.0, which gives 18.0 exactly.
    EXPECT_EQ (p.getValue(), 18.0);
}

TEST (Parameter, TextsIgnoreTheProcessLocale)
{
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // setlocale may reuse the memory it returns at the next call, so the name is copied before the
    // locale is switched.
    const std::string saved = previous != nullptr ? previous : "C";
    // Either locale writes a decimal comma. The French one is tried only when the German one is
    // not installed.
    const bool switched =
        std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale (LC_NUMERIC, "fr_FR.UTF-8") != nullptr;

    const auto p = makeGain();
    double x = 0.0;
    EXPECT_EQ (p.valueToText (2.25), "2.3");
    EXPECT_TRUE (p.textToValue ("2.5", x));
    EXPECT_EQ (x, 2.5);
    EXPECT_TRUE (p.textToValue ("2,5", x));
    EXPECT_EQ (x, 2.5);

    // The locale belongs to the whole process, so it is restored before GTEST_SKIP leaves the
    // test. Otherwise later tests would run with a decimal comma.
    std::setlocale (LC_NUMERIC, saved.c_str());

    if (! switched)
        GTEST_SKIP() << "no decimal-comma locale installed; the point form was still checked";
}

TEST (Parameter, SetValueFlagsEveryConsumerOnlyForAChangeOrWhenForced)
{
    auto p = makeGain();

    // makeGain starts at 0.0, so this sets nothing new: the call returns false and no consumer is
    // told.
    EXPECT_FALSE (p.setValue (0.0, false));
    EXPECT_EQ (p.getChangeFlags(), 0);

    EXPECT_TRUE (p.setValue (0.0, true));
    EXPECT_EQ (p.getChangeFlags(), 0xffff);

    // Consuming reports whether the bit was up and takes it down, so the second call returns
    // false. The other fifteen bits stay for their own consumers: 0xffff becomes 0xfffe.
    EXPECT_TRUE (p.consumeChangeFlags (ParameterChange::dspPending));
    EXPECT_FALSE (p.consumeChangeFlags (ParameterChange::dspPending));
    // One matching bit is enough: dspPending is already gone, but editorPending is still up.
    EXPECT_TRUE (p.hasChangeFlags (ParameterChange::editorPending | ParameterChange::dspPending));
    EXPECT_EQ (p.getChangeFlags(), 0xfffe);

    p.consumeChangeFlags (ParameterChange::allPending);
    EXPECT_TRUE (p.setValue (30.0, false));
    EXPECT_EQ (p.getValue(), 18.0);
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);
    EXPECT_TRUE (p.hasChangeFlags (ParameterChange::hostPending));
}

TEST (Parameter, NonFiniteValuesAreRefused)
{
    auto p = makeGain();
    p.setValue (6.0, false);
    p.setDefaultValue (1.0);
    // Clears every bit, including the defaultChanged raised just above, so the final check for
    // zero covers the refused calls alone.
    p.consumeChangeFlags (~0);

    for (const double bad : { notANumber, infinity, -infinity })
    {
        // Forcing does not get past the check: a value that is not finite is refused before any
        // flag is raised.
        EXPECT_FALSE (p.setValue (bad, true));
        p.setNormalisedValue ((float) bad, true, ParameterChange::allPending);
        p.setDefaultValue (bad);
    }

    EXPECT_EQ (p.getValue(), 6.0);
    EXPECT_EQ (p.getNormalisedValue(), p.convertToNormalised (6.0));
    EXPECT_EQ (p.getDefaultValue(), 1.0);
    EXPECT_EQ (p.getChangeFlags(), 0);
}

TEST (Parameter, SetNormalisedValueUsesTheMaskAndStaysSilentWithinAStep)
{
    auto p = makeGain();

    // Position 0.75 is 0.75 * 36 - 18 = 9.0. Only the bits in the mask are raised, so a caller can
    // leave out consumers that need no notice.
    p.setNormalisedValue (0.75f, false, ParameterChange::dspPending);
    EXPECT_EQ (p.getValue(), 9.0);
    EXPECT_EQ (p.getChangeFlags(), ParameterChange::dspPending);

    // The position is unchanged and not forced, so the wider mask adds nothing to the bit already
    // up.
    p.setNormalisedValue (0.75f, false, ParameterChange::allPending);
    EXPECT_EQ (p.getChangeFlags(), ParameterChange::dspPending);

    // Forcing raises the mask without a change. The dspPending from before is part of it, so the
    // result is the mask itself, 0xfffb, with hostPending left out.
    p.setNormalisedValue (0.75f, true, ParameterChange::allPendingExceptHost);
    EXPECT_EQ (p.getChangeFlags(), 0xfffb);

    // A stepped parameter: 0..2 in three steps.
    struct SteppedParameter : Parameter
    {
        using Parameter::Parameter;
        int getNumSteps() const override { return 3; }
    } choice ("c", "", "", 0.0, 2.0, 1.0, 0, "", 0);

    // 0.6 * 2 = 1.2 still belongs to step 1, where the parameter started. The finer position is
    // stored and can be read back, but nobody is told.
    choice.setNormalisedValue (0.6f, false, ParameterChange::allPending);
    EXPECT_NEAR (choice.getValue(), 1.2, 1e-6);
    EXPECT_EQ (choice.getNormalisedValue(), 0.6f);
    EXPECT_EQ (choice.getChangeFlags(), 0);

    // 0.8 * 2 = 1.6 rounds to step 2, so the step changes and all consumers are flagged.
    choice.setNormalisedValue (0.8f, false, ParameterChange::allPending);
    EXPECT_EQ (choice.getIntValue(), 2);
    EXPECT_EQ (choice.getChangeFlags(), 0xffff);

    choice.consumeChangeFlags (~0);
    // 1.8 is still step 2, so here only the force raises the flags.
    choice.setNormalisedValue (0.9f, true, ParameterChange::allPending);
    EXPECT_EQ (choice.getChangeFlags(), 0xffff);

    // The unclamped position is stored; reads clamp it.
    Parameter plain ("p", "", "", 0.0, 2.0, 1.0, 0, "", 0);
    plain.setNormalisedValue (1.5f, false, ParameterChange::allPending);
    EXPECT_EQ (plain.getValue(), 2.0);
    EXPECT_EQ (plain.getNormalisedValue(), 1.0f);
}

TEST (Parameter, LimitsClampReadsAndFlagWhatTheyMove)
{
    auto p = makeGain();
    p.setValue (10.0, false);
    p.consumeChangeFlags (~0);

    // The value 10.0 now reads as 6.0. Because the read value moved, all consumers are flagged in
    // addition to limitsChanged.
    p.setLimits (-6.0, 6.0, 0.5, 2);
    EXPECT_EQ (p.getValue(), 6.0);
    EXPECT_EQ (p.getNormalisedValue(), p.convertToNormalised (6.0));
    EXPECT_EQ (p.getLimitDefault(), 0.5);
    EXPECT_EQ (p.getDecimals(), 2);
    EXPECT_EQ (p.getChangeFlags(), ParameterChange::allPending | ParameterChange::limitsChanged);

    p.consumeChangeFlags (~0);
    // Setting the same limits again is no change and must stay silent.
    p.setLimits (-6.0, 6.0, 0.5, 2);
    EXPECT_EQ (p.getChangeFlags(), 0);

    // Limits beyond the range are held to it.
    p.setLimits (-40.0, 40.0, 0.0, 1);
    EXPECT_EQ (p.getLimitLow(), -18.0);
    EXPECT_EQ (p.getLimitHigh(), 18.0);
    EXPECT_EQ (p.getValue(), 10.0);

    // Limits clamp the read, not the store: 10.0 stays in getStoredValue and comes back once the
    // limits open. setMinMax opens them to the full range even though the range itself is the
    // same.
    p.setLimits (-6.0, 6.0, 0.0, 1);
    EXPECT_EQ (p.getValue(), 6.0);
    EXPECT_EQ (p.getStoredValue(), 10.0);
    p.setMinMax (-18.0, 18.0);
    EXPECT_EQ (p.getValue(), 10.0);
    EXPECT_EQ (p.getLimitLow(), -18.0);

    // A change of limits that leaves the value where it was tells only the editors.
    auto q = makeGain();
    q.setLimits (-6.0, 6.0, 0.0, 1);
    EXPECT_EQ (q.getChangeFlags(), ParameterChange::limitsChanged);
}

TEST (Parameter, InvertedLimitsSwapTheirPositions)
{
    Parameter p ("p", "", "", 0.0, 10.0, 9.0, 0, "", ParameterStyle::inverted);
    p.setLimits (2.0, 8.0, 5.0, 0);

    // The default 9.0 exceeds the upper limit and reads as 8.0. Inverted, that is 1 - 0.8 = 0.2,
    // so the upper limit gives the lowest reachable position. A value of 1.0 reads as 2.0 and
    // gives 1 - 0.2 = 0.8.
    EXPECT_EQ (p.getValue(), 8.0);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.2f);

    p.setValue (1.0, false);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.8f);
}

TEST (Parameter, SetRangeKeepsEitherTheValueOrThePosition)
{
    auto keep = makeGain();
    keep.setValue (15.0, false);
    keep.consumeChangeFlags (~0);

    // The last argument true keeps the plain value: 15.0 stays stored and reads as the new maximum
    // 12.0.
    keep.setRange (-12.0, 12.0, 0.0, 1, true);
    EXPECT_EQ (keep.getValue(), 12.0);
    EXPECT_EQ (keep.getNormalisedValue(), 1.0f);
    EXPECT_EQ (keep.getChangeFlags(), ParameterChange::allPending | ParameterChange::rangeChanged);

    // The plain value survived the narrower range.
    keep.setRange (-18.0, 18.0, 0.0, 1, true);
    EXPECT_EQ (keep.getValue(), 15.0);

    auto move = makeGain();
    move.setValue (9.0, false);
    // With false the position stays at 0.75 and the value follows the new range: 0.75 * 24 - 12 =
    // 6.0.
    move.setRange (-12.0, 12.0, 2.0, 2, false);
    EXPECT_EQ (move.getValue(), 6.0);
    EXPECT_EQ (move.getDefaultValue(), 2.0);
    EXPECT_EQ (move.getLimitDefault(), 2.0);
    EXPECT_EQ (move.getDecimals(), 2);
    EXPECT_EQ (move.getLimitLow(), -12.0);
    EXPECT_EQ (move.getCentre(), 0.0);
    EXPECT_TRUE (move.hasChangeFlags (ParameterChange::defaultChanged));

    move.consumeChangeFlags (~0);
    move.setRange (-12.0, 12.0, 2.0, 2, false);
    EXPECT_EQ (move.getChangeFlags(), 0);

    // An empty, a reversed and two non-finite ranges give no usable mapping, so both setters must
    // leave the old range in place.
    const std::pair<double, double> unmappable[] = { { 5.0, 5.0 },
                                                     { 6.0, -6.0 },
                                                     { notANumber, 1.0 },
                                                     { 0.0, infinity } };

    for (const auto& [low, high] : unmappable)
    {
        // Default 0.0 and one decimal differ from the present 2.0 and two decimals, yet no flag
        // goes up: a refused range brings nothing else along.
        move.setRange (low, high, 0.0, 1, false);
        move.setMinMax (low, high);
        EXPECT_EQ (move.getMinimum(), -12.0);
        EXPECT_EQ (move.getMaximum(), 12.0);
    }

    EXPECT_EQ (move.getChangeFlags(), 0);
}

TEST (Parameter, SetDefaultValueFlagsOnlyAChange)
{
    auto p = makeGain();
    p.setDefaultValue (0.0);
    EXPECT_EQ (p.getChangeFlags(), 0);

    // The default and the limits' own default are separate: this moves only the first, and
    // getLimitDefault stays 0.0.
    p.setDefaultValue (3.0);
    EXPECT_EQ (p.getDefaultValue(), 3.0);
    EXPECT_EQ (p.getLimitDefault(), 0.0);
    EXPECT_EQ (p.getChangeFlags(), ParameterChange::defaultChanged);

    // 0.25 * 36 - 18 = -9.0.
    p.setDefaultNormalised (0.25f);
    EXPECT_EQ (p.getDefaultValue(), -9.0);
    EXPECT_EQ (p.getIntDefault(), -9);
}

TEST (Parameter, IntegerAndBooleanReads)
{
    Parameter p ("p", "", "", -10.0, 10.0, 0.0, 2, "", 0);

    struct Case
    {
        double x;
        int integer;
        bool on;
        double process;
    };
    // The integer and boolean reads start from the unrounded value, the process value from the one
    // rounded to two decimals. So 0.499 reads as 0 and off while its process value is 0.5. Integer
    // halves go upwards: -2.5 gives -2.
    const Case cases[] = {
        { -2.5, -2, false, -2.5 }, { 2.5, 3, true, 2.5 },    { 0.499, 0, false, 0.5 },
        { 0.5, 1, true, 0.5 },     { 1.234, 1, true, 1.23 }, { 12.0, 10, true, 10.0 },
    };

    for (const auto& c : cases)
    {
        p.setValue (c.x, true);
        EXPECT_EQ (p.getIntValue(), c.integer) << c.x;
        EXPECT_EQ (p.getBoolValue(), c.on) << c.x;
        EXPECT_DOUBLE_EQ (p.getProcessValue(), c.process) << c.x;
    }

    EXPECT_EQ (p.getIntMinimum(), -10);
    EXPECT_EQ (p.getIntMaximum(), 10);
    // The last row left the value clamped at 10.0. A value beyond an end counts as being at it, as
    // -11.0 shows.
    EXPECT_TRUE (p.isValueAtMaximum());
    EXPECT_FALSE (p.isValueAtMinimum());
    EXPECT_TRUE (p.isAtMinimum (-11.0));
    EXPECT_FALSE (p.isAtMaximum (9.9));
}

TEST (Parameter, NiceStepCount)
{
    struct Case
    {
        double span, low, high;
        int maxSteps;
        double count;
    };
    // The step is the range over the smaller of span and maxSteps, taken to the nearest 1, 2 or 5
    // times a power of ten. First row: 36 / 90 = 0.4 becomes 0.5, and 36 / 0.5 = 72. Second row:
    // 36 / 15 = 2.4 becomes 2, which gives 18, so the count can exceed maxSteps. A falling range
    // gives a negative count.
    const Case cases[] = {
        { 360.0, -18.0, 18.0, 90, 72.0 },
        { 360.0, -18.0, 18.0, 15, 18.0 },
        { 10.0, 0.0, 15.0, 90, 15.0 }, // step 1.5: 1 and 2 are as near; the smaller wins
        { 10.0, 0.0, 35.0, 90, 17.5 }, // step 3.5 rounds to 2; the count need not be whole
        { 10.0, 0.0, 75.0, 90, 15.0 }, // step 7.5 rounds to 5
        { 10.0, 0.0, 80.0, 90, 8.0 },  // step 8 rounds to 10
        { 2000.0, 0.0, 200.0, 90, 100.0 },
        { 10.0, 10.0, 0.0, 90, -10.0 },
        // Nothing to divide: one step, and never an endless loop.
        { 0.0, 0.0, 1.0, 90, 1.0 },
        { 10.0, 5.0, 5.0, 90, 1.0 },
        { infinity, 0.0, 1.0, 90, 1.0 },
        { notANumber, 0.0, 1.0, 90, 1.0 },
        { 10.0, 0.0, infinity, 90, 1.0 },
        { 10.0, 0.0, 1.0, 0, 1.0 },
        { 10.0, 0.0, 1.0, -3, 1.0 },
        { -5.0, 0.0, 1.0, 90, 1.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (niceStepCount (c.span, c.low, c.high, c.maxSteps), c.count)
            << c.span << " " << c.low << " " << c.high << " " << c.maxSteps;
}

TEST (Parameter, NormalisedStepIsANiceFractionOfTheScale)
{
    auto p = makeGain();
    // 36 dB divide into 72 steps of 0.5 dB. With the limits still at the full range, both forms
    // agree.
    EXPECT_FLOAT_EQ (p.getNormalisedStep (false), 1.0f / 72.0f);
    EXPECT_FLOAT_EQ (p.getNormalisedStep (true), 1.0f / 72.0f);

    // Limits -6..6: 60 nice steps of 0.2 dB, a third of the scale.
    p.setLimits (-6.0, 6.0, 0.0, 1);
    EXPECT_FLOAT_EQ (p.getNormalisedStep (true), (float) (1.0 / 60.0 * 12.0 / 36.0));

    // Limits that meet leave no width to step through, so the step is 0 rather than a division by
    // zero.
    p.setLimits (3.0, 3.0, 3.0, 1);
    EXPECT_EQ (p.getNormalisedStep (true), 0.0f);
}

TEST (Parameter, ChangeFlagHelpers)
{
    auto p = makeGain();
    p.setChangeFlags (ParameterChange::editorPending | ParameterChange::hostPending);
    EXPECT_FALSE (p.hasChangeFlags (ParameterChange::dspPending));
    EXPECT_TRUE (p.hasChangeFlags (ParameterChange::hostPending));
    EXPECT_FALSE (p.consumeChangeFlags (ParameterChange::dspPending));
    // Consuming several bits returns true when at least one was up. Here hostPending was and
    // dspPending was not.
    EXPECT_TRUE (p.consumeChangeFlags (ParameterChange::hostPending | ParameterChange::dspPending));
    EXPECT_EQ (p.getChangeFlags(), ParameterChange::editorPending);
}

TEST (Parameter, UnmappableRangesAreReplacedAndMarked)
{
    struct Case
    {
        double minimum, maximum;
    };
    // The constructor cannot refuse as setRange does, so it falls back to 0..1 and reports it
    // through isValid. The default 0.5 fits that range and is kept.
    const Case cases[] = { { 5.0, 5.0 }, { 6.0, -6.0 }, { notANumber, 1.0 }, { 0.0, infinity }, { -infinity, 0.0 } };

    for (const auto& c : cases)
    {
        Parameter p ("p", "", "", c.minimum, c.maximum, 0.5, 1, "", 0);
        EXPECT_FALSE (p.isValid()) << c.minimum << " " << c.maximum;
        EXPECT_EQ (p.getMinimum(), 0.0);
        EXPECT_EQ (p.getMaximum(), 1.0);
        EXPECT_EQ (p.getLimitLow(), 0.0);
        EXPECT_EQ (p.getLimitHigh(), 1.0);
        EXPECT_EQ (p.getValue(), 0.5);
        EXPECT_EQ (p.getNormalisedValue(), 0.5f);
        // With equal ends a mapping would divide by zero; the replaced range keeps the position
        // finite.
        EXPECT_TRUE (std::isfinite (p.convertToNormalised (0.3)));
    }

    EXPECT_TRUE (makeGain().isValid());
}
