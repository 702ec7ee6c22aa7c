/*
 * Pushes parameters of several kinds through their text conversions and checks how much precision
 * survives. everyKind pairs each parameter with the error its text may cause, sweep supplies the
 * normalised positions, and expectRoundTrip turns a position into a value, then text, then a value
 * again, twice over. The first two tests use only those conversions, so current values play no
 * part. The third sets a current value and feeds its own text back in.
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
#include <functional>
#include <memory>
#include <vector>

// Every kind: a value written as text (as presets and hosts see it) reads back within half a
// step of what the text shows, and the value read is a fixed point of the next round trip.
namespace
{
using Tolerance = std::function<double (double x)>;

struct Kind
{
    std::shared_ptr<Parameter> parameter;
    Tolerance tolerance;         // of valueToText
    Tolerance toleranceWithUnit; // of valueToTextWithUnit
};

// Suits kinds whose step is the same over the whole range: one decimal gives 0.05. halfStep is
// captured by value, since the returned function outlives this call.
Tolerance fixed (double halfStep)
{
    return [halfStep] (double) { return halfStep; };
}

// The allowed error grows with the value, as fewer decimals are shown: 3.14 may come back as 3.1,
// which is 0.04 away and within 0.05.
double timeHalfStep (double x)
{
    return x < 1.0 ? 0.005 : (x < 10.0 ? 0.05 : 0.5);
}

std::vector<Kind> everyKind()
{
    // Up to 2500 whole hertz are shown, above that steps of 100, so 2530 may come back 30 away.
    const Tolerance frequency = [] (double x) { return x <= 2500.0 ? 0.5 : 50.0; };
    const Tolerance time = timeHalfStep;
    // Above 500 the text with a unit is coarser, in steps of 100: 1234 may return as 1200, which
    // the 0.5 of timeHalfStep would reject.
    const Tolerance timeWithUnit = [] (double x) { return x > 500.0 ? 50.0 : timeHalfStep (x); };

    return {
        { std::make_shared<Parameter> ("mix", "", "%", 0.0, 100.0, 0.0, 1, "", 0), fixed (0.05), fixed (0.05) },
        { std::make_shared<Parameter> ("whole", "", "", -10.0, 10.0, 0.0, 0, "Off|Mid|Full", 0), fixed (0.5),
          fixed (0.5) },
        { std::make_shared<Parameter> ("inv", "", "", 1.0, 200.0, 100.0, 0, "", ParameterStyle::inverted), fixed (0.5),
          fixed (0.5) },
        { std::make_shared<DiscreteParameter> ("quality", "", "", 0, 4, 3, "Eco|Precise|Insane|Precise-|Insane-", 0),
          fixed (0.5), fixed (0.5) },
        { std::make_shared<DiscreteParameter> ("count", "", "", 1, 200, 100, "", 0), fixed (0.5), fixed (0.5) },
        { std::make_shared<BooleanParameter> ("on", "", "", false, "Off|On", 0), fixed (0.5), fixed (0.5) },
        { std::make_shared<DecibelParameter> ("gain", "", "dB", -18.0, 18.0, 0.0, ""), fixed (0.05), fixed (0.05) },
        { std::make_shared<DecibelParameter> ("threshold", "", "dB", -50.0, 0.0, 0.0, ""), fixed (0.05), fixed (0.05) },
        { std::make_shared<LogParameter> ("q", "", "", 0.1, 12.0, 1.0, ""), fixed (0.005), fixed (0.005) },
        { std::make_shared<FrequencyParameter> ("freq", "", 10.0, 40000.0, 1000.0, ""), frequency, frequency },
        { std::make_shared<RatioParameter> ("ratio", "", 11.0, 2.0, 0.5, true), fixed (0.05), fixed (0.05) },
        { std::make_shared<RatioParameter> ("ratio10", "", 10.0, 2.0, 0.5, false), fixed (0.05), fixed (0.05) },
        { std::make_shared<TimeParameter> ("time", "", 0.01, 5000.0, 10.0, ""), time, timeWithUnit },
        { std::make_shared<LogTimeParameter> ("release", "", 10.0, 3000.0, 80.0, ""), time, timeWithUnit },
        { std::make_shared<PowerTimeParameter> ("attack", "", 4.0, 0.01, 500.0, 10.0, ""), time, timeWithUnit },
    };
}

// Positions 0, 1/512 ... 1 and a few just inside the ends.
std::vector<float> sweep()
{
    std::vector<float> positions;

    // Dividing by a power of two keeps these floats exact, so both ends and 0.5 are hit precisely.
    for (int i = 0; i <= 512; ++i)
        positions.push_back ((float) i / 512.0f);

    for (const float n : { 1.0e-6f, 0.001f, 0.999f, 0.999999f })
        positions.push_back (n);

    return positions;
}

// A failed ASSERT leaves only this helper, so the caller's loops go on to the next position.
void expectRoundTrip (const Parameter& p, float n, bool withUnit, const Tolerance& tolerance)
{
    const double x = p.convertFromNormalised (n);
    const auto text = withUnit ? p.valueToTextWithUnit (x) : p.valueToText (x);
    const auto read = [&] (const juce::String& t, double& out) {
        return withUnit ? p.textWithUnitToValue (t, out) : p.textToValue (t, out);
    };

    double y = 0.0;
    ASSERT_TRUE (read (text, y)) << p.getId() << " n " << n << " \"" << text << "\"";
    // The relative slack absorbs floating-point error when x lies exactly between two shown
    // values; at 40000 it is only 0.00004.
    EXPECT_NEAR (y, x, tolerance (x) + 1e-9 * std::abs (x)) << p.getId() << " n " << n << " \"" << text << "\"";

    double z = 0.0;
    const auto again = withUnit ? p.valueToTextWithUnit (y) : p.valueToText (y);
    ASSERT_TRUE (read (again, z)) << p.getId() << " \"" << again << "\"";
    // Compared exactly: y already is a shown value, so a second trip must not move it, or repeated
    // saving and loading would drift.
    EXPECT_EQ (z, y) << p.getId() << " \"" << text << "\" then \"" << again << "\"";
}
} // namespace

TEST (ParameterRoundTrip, ValueToTextToValueForEveryKind)
{
    const auto positions = sweep();

    for (const auto& kind : everyKind())
        for (const float n : positions)
            expectRoundTrip (*kind.parameter, n, false, kind.tolerance);
}

TEST (ParameterRoundTrip, ValueToTextWithUnitToValueForEveryKind)
{
    const auto positions = sweep();

    for (const auto& kind : everyKind())
        for (const float n : positions)
            expectRoundTrip (*kind.parameter, n, true, kind.toleranceWithUnit);
}

TEST (ParameterRoundTrip, SetValueFromTextOfTheCurrentTextKeepsTheShownValue)
{
    for (const auto& kind : everyKind())
    {
        auto& p = *kind.parameter;

        for (const float n : { 0.0f, 0.1f, 0.37f, 0.5f, 0.81f, 1.0f })
        {
            p.setNormalisedValue (n, true, ParameterChange::allPending);
            const auto shown = p.getText();
            ASSERT_TRUE (p.setValueFromText (shown)) << p.getId() << " \"" << shown << "\"";
            // Texts are compared, not values, because the stored value may move to the rounded
            // one: gain at 0.37 is -4.68, shown rounded to -4.7, and must still show that
            // afterwards.
            EXPECT_EQ (p.getText(), shown) << p.getId() << " n " << n;
        }
    }
}
