#include "params/kinds/BooleanParameter.h"
#include "params/kinds/DecibelParameter.h"
#include "params/kinds/FrequencyParameter.h"
#include "params/kinds/LogParameter.h"
#include "params/kinds/RatioParameter.h"
#include "params/kinds/TimeParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<double> rulerOf (const Parameter& p)
{
    const auto& values = p.getRulerValues();
    return { values.begin(), values.end() };
}

std::vector<double> steps (double first, double last, double step)
{
    std::vector<double> values;

    for (int i = 0; first + i * step <= last + 1e-9; ++i)
        values.push_back (first + i * step);

    return values;
}

void expectRuler (const Parameter& p, const std::vector<double>& expected, double tolerance = 1e-9)
{
    const auto actual = rulerOf (p);
    ASSERT_EQ (actual.size(), expected.size()) << p.getRulerText();

    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << "index " << i << " of " << p.getRulerText();
}

std::vector<double> defaultRulerOf (Parameter& p)
{
    p.buildDefaultRuler();
    return rulerOf (p);
}
} // namespace

TEST (ParameterRuler, DefaultRulerHoldsTheShownValuesAndBothEnds)
{
    DecibelParameter gain ("bandGain_1", "", "dB", -18.0, 18.0, 0.0, "");
    gain.buildDefaultRuler();

    // Eighteen steps of 2 dB; the summed position passes 1 before the last one, so the list
    // adds the maximum.
    expectRuler (gain, steps (-18.0, 18.0, 2.0));
    EXPECT_EQ (gain.getRulerValues().size(), 19);
    EXPECT_EQ (gain.getRulerText(), "-18.0,-16.0,-14.0,-12.0,-10.0,-8.0,-6.0,-4.0,-2.0,0.0,2.0,4.0,"
                                    "6.0,8.0,10.0,12.0,14.0,16.0,18.0");

    Parameter mix ("dryMix_master", "", "%", 0.0, 100.0, 0.0, 1, "", 0);
    mix.buildDefaultRuler();
    expectRuler (mix, steps (0.0, 100.0, 10.0));

    // A logarithmic kind: the texts of equal positions, read back, plus the maximum.
    FrequencyParameter frequency ("bandFreq_1", "", 10.0, 40000.0, 50.0, "");
    frequency.buildDefaultRuler();
    const auto values = rulerOf (frequency);
    ASSERT_GE (values.size(), 3u);
    EXPECT_EQ (values.front(), 10.0);
    EXPECT_EQ (values.back(), 40000.0);

    // Shown values: whole hertz up to 2500, steps of 100 Hz above.
    for (const double x : values)
        EXPECT_EQ (std::fmod (x, x <= 2500.0 ? 1.0 : 100.0), 0.0) << x;
}

TEST (ParameterRuler, RangeForms)
{
    Parameter amount ("amount", "", "%", -100.0, 100.0, 30.0, 1, "", 0);
    amount.setRulerValues (":::5");
    expectRuler (amount, steps (-100.0, 100.0, 5.0));
    EXPECT_EQ (amount.getRulerValues().size(), 41);

    // Steps in normalised position are summed in single precision: ten steps of 0.1 pass 1.
    Parameter unit ("u", "", "", 0.0, 1.0, 0.0, 2, "", 0);
    unit.setRulerValues (":::5S");
    expectRuler (unit, steps (0.0, 1.0, 0.2), 1e-6);
    EXPECT_EQ (unit.getRulerValues().size(), 6);

    unit.setRulerValues (":::10S");
    expectRuler (unit, steps (0.0, 0.9, 0.1), 1e-6);
    EXPECT_EQ (unit.getRulerValues().size(), 10);

    unit.setRulerValues (":::S");
    EXPECT_EQ (unit.getRulerValues().size(), 10);
    unit.setRulerValues (":::0S");
    EXPECT_EQ (unit.getRulerValues().size(), 10);

    // A plain step on a logarithmic kind is the normalised step from low to low + step:
    // 0.1 to 0.2 is a doubling, so the ruler doubles up to the maximum.
    LogParameter q ("bandQ_1", "", "", 0.1, 12.0, 1.0, "");
    q.setRulerValues (":0.1:12.0:0.1");
    expectRuler (q, { 0.1, 0.2, 0.4, 0.8, 1.6, 3.2, 6.4 }, 1e-5);

    q.setRulerValues (":1:5:1L");
    expectRuler (q, { 1.0, 2.0, 3.0, 4.0, 5.0 });

    q.setRulerValues (":0.5::3S");
    expectRuler (q, { 0.5, 0.5 * std::pow (24.0, 1.0 / 3.0), 0.5 * std::pow (24.0, 2.0 / 3.0), 12.0 }, 1e-5);

    // Ends are read as texts, labels included; unreadable ends fall back to the limits.
    RatioParameter ratio ("ratio", "", 11.0, 2.0, 0.5, true);
    ratio.setRulerValues (":2:inf:2L");
    expectRuler (ratio, { 2.0, 4.0, 6.0, 8.0, 10.0 });

    Parameter limited ("l", "", "", -18.0, 18.0, 0.0, 1, "", 0);
    limited.setLimits (-6.0, 6.0, 0.0, 1);
    limited.setRulerValues (":abc::3");
    expectRuler (limited, { -6.0, -3.0, 0.0, 3.0, 6.0 });

    limited.setRulerValues (":4:-4:1");
    EXPECT_TRUE (limited.getRulerValues().isEmpty());

    FrequencyParameter frequency ("f", "", 10.0, 40000.0, 50.0, "");
    frequency.setRulerValues (":1k:4k:1000L");
    expectRuler (frequency, { 1000.0, 2000.0, 3000.0, 4000.0 });
}

TEST (ParameterRuler, ListForm)
{
    LogParameter q ("bandQ_1", "", "", 0.1, 12.0, 1.0, "");
    q.setRulerValues ("0.3,0.35,0.4,0.5,0.6,0.7,0.8,1.0,1.3,1.6");
    expectRuler (q, { 0.1, 0.3, 0.35, 0.4, 0.5, 0.6, 0.7, 0.8, 1.0, 1.3, 1.6, 12.0 });

    Parameter p ("p", "", "", -18.0, 18.0, 0.0, 1, "", 0);

    struct Case
    {
        const char* text;
        std::vector<double> ruler;
    };
    const Case cases[] = {
        { "-6,0,6", { -18.0, -6.0, 0.0, 6.0, 18.0 } },
        { "-18,0,18", { -18.0, 0.0, 18.0 } },
        { "a,b,-6,0,6", { -6.0, 0.0, 6.0, 18.0 } }, // the minimum only goes before a readable first piece
        { "nan,inf,1e999,5", { 5.0, 18.0 } },
        { "-6,x,6", { -18.0, -6.0, 6.0, 18.0 } },
        { "", { 18.0 } },
        { "\"1,5\",3", { 3.0, 18.0 } },
    };

    for (const auto& c : cases)
    {
        p.setRulerValues (c.text);
        expectRuler (p, c.ruler);
    }

    // An empty list ends at 0, so a maximum of 0 is not added.
    Parameter negative ("n", "", "", -10.0, 0.0, 0.0, 0, "", 0);
    negative.setRulerValues ("");
    EXPECT_TRUE (negative.getRulerValues().isEmpty());

    TimeParameter time ("t", "", 0.01, 500.0, 10.0, "");
    time.setRulerValues ("1 sec,0.5");
    expectRuler (time, { 0.01, 1000.0, 0.5, 500.0 });
}

TEST (ParameterRuler, TextReadsBackAsTheSameRuler)
{
    std::vector<std::unique_ptr<Parameter>> parameters;
    parameters.push_back (std::make_unique<DecibelParameter> ("g", "", "dB", -18.0, 18.0, 0.0, ""));
    parameters.push_back (std::make_unique<FrequencyParameter> ("f", "", 10.0, 40000.0, 50.0, ""));
    parameters.push_back (std::make_unique<LogParameter> ("q", "", "", 0.1, 12.0, 1.0, ""));
    parameters.push_back (std::make_unique<RatioParameter> ("r", "", 11.0, 2.0, 0.5, true));
    parameters.push_back (std::make_unique<TimeParameter> ("t", "", 0.01, 500.0, 10.0, ""));

    for (const auto& p : parameters)
    {
        p->buildDefaultRuler();
        const auto before = rulerOf (*p);
        const auto text = p->getRulerText();

        p->setRulerValues (text);
        EXPECT_EQ (rulerOf (*p), before) << p->getId() << " " << text;
        EXPECT_EQ (p->getRulerText(), text);
    }

    RatioParameter ratio ("r", "", 11.0, 2.0, 0.5, true);
    ratio.setRulerValues ("1,2,4,11");
    EXPECT_EQ (ratio.getRulerText(), "0.5,1.0,2.0,4.0,inf");

    Parameter empty ("e", "", "", 0.0, 1.0, 0.0, 0, "", 0);
    EXPECT_EQ (empty.getRulerText(), "");
}

TEST (ParameterRuler, RulerTextsThatNeverEndOrAreTooLongGiveTheDefaultRuler)
{
    Parameter p ("p", "", "", -18.0, 18.0, 0.0, 1, "", 0);
    const auto defaultRuler = defaultRulerOf (p);
    ASSERT_EQ (defaultRuler.size(), 19u);

    juce::StringArray longList;

    for (int i = 0; i < 1500; ++i)
        longList.add (juce::String (-18.0 + i * 0.02, 2));

    const juce::String texts[] = {
        ":::-1",      // steps backwards
        ":::1e-300L", // lost in rounding
        ":::0.001",   // 36001 values
        ":-18:18:-2L",
        ":3:3:5S", // equal ends, a count
        ":::-5S",      ":::2147483647S", ":::99999999999999999999S", longList.joinIntoString (","),
    };

    for (const auto& text : texts)
    {
        p.setRulerValues (":::6"); // a different ruler first, so the fallback is visible
        ASSERT_EQ (p.getRulerValues().size(), 7);

        p.setRulerValues (text);
        EXPECT_EQ (rulerOf (p), defaultRuler) << text.substring (0, 40);
    }

    // Rulers up to the limit are kept.
    Parameter wide ("w", "", "", 0.0, 998.0, 0.0, 0, "", 0);
    wide.setRulerValues (":::1");
    EXPECT_EQ (wide.getRulerValues().size(), Parameter::maxRulerValues - 1);

    Parameter full ("w", "", "", 0.0, 999.0, 0.0, 0, "", 0);
    full.setRulerValues (":::1");
    EXPECT_EQ (full.getRulerValues().size(), Parameter::maxRulerValues);

    full.setRulerValues (":0:1000:1");
    EXPECT_EQ (full.getRulerValues().size(), 11); // 1001 values: the default ruler instead

    // A logarithmic scale whose step does not move ends as well.
    LogParameter q ("q", "", "", 0.1, 12.0, 1.0, "");
    const auto qDefault = defaultRulerOf (q);
    q.setRulerValues (":12:12:1");
    EXPECT_EQ (rulerOf (q), qDefault);
}

TEST (ParameterRuler, SnapsToTheNearestCandidateAndTheEarlierOnATie)
{
    // Positions 0, 0.25, 0.5, 0.75; no ruler value at 1.
    Parameter p ("p", "", "", 0.0, 16.0, 0.0, 0, "", 0);
    p.setRulerValues (":0:12:4L");
    ASSERT_EQ (p.getRulerValues().size(), 4);

    struct Case
    {
        float n;
        float snapped;
        int index;
    };
    const Case cases[] = {
        { 0.1f, 0.0f, 0 },    { 0.125f, 0.0f, 0 }, { 0.2f, 0.25f, 1 }, { 0.375f, 0.25f, 1 }, { 0.376f, 0.5f, 2 },
        { 0.875f, 0.75f, 3 }, { 0.9f, 1.0f, 3 },   { 1.0f, 1.0f, 3 },  { -0.2f, 0.0f, 0 },   { 1.4f, 1.0f, 3 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (p.snapToRuler (c.n), c.snapped) << c.n;
        EXPECT_EQ (p.getNearestRulerIndex (c.n), c.index) << c.n;
    }

    // A ruler without a value at 0: snapping to the end gives the first index below 0.5.
    Parameter upper ("u", "", "", 0.0, 16.0, 0.0, 0, "", 0);
    upper.setRulerValues (":8:16:4L");
    EXPECT_EQ (upper.snapToRuler (0.1f), 0.0f);
    EXPECT_EQ (upper.getNearestRulerIndex (0.1f), 0);
    EXPECT_EQ (upper.getNearestRulerIndex (0.8f), 1);

    Parameter empty ("e", "", "", 0.0, 1.0, 0.0, 0, "", 0);
    EXPECT_EQ (empty.snapToRuler (0.3f), 0.0f);
    EXPECT_EQ (empty.snapToRuler (0.7f), 1.0f);
    EXPECT_EQ (empty.getNearestRulerIndex (0.2f), 0);
    EXPECT_EQ (empty.getNearestRulerIndex (0.7f), -1);
}

TEST (ParameterRuler, StepsOnTheLogarithmicScale)
{
    // The ruler positions of a logarithmic kind are its own positions.
    LogParameter q ("q", "", "", 0.1, 12.0, 1.0, "");
    q.setRulerValues ("1");
    const float one = q.convertToNormalised (1.0);
    EXPECT_EQ (q.snapToRuler (one + 0.01f), one);
    EXPECT_EQ (q.getNearestRulerIndex (one - 0.01f), 1);

    BooleanParameter on ("b", "", "", false, "Off|On", 0);
    on.setRulerValues ("Off,On");
    expectRuler (on, { 0.0, 1.0 });
}
