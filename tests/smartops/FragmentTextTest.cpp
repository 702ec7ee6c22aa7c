/*
 * Checks the text form of fragments: how numbers are written, which are refused, and how
 * attributes are gathered into a single XML element. Expected strings are compared whole, so
 * attribute order, spacing and quoting count as well as values. Some tests also parse the text
 * back, as a fragment has to be readable XML.
 */
#include "smartops/writers/FragmentText.h"
#include "tests/smartops/SmartopsTestSupport.h"

#include <limits>

using namespace smartopsTest;

TEST (FragmentText, NumbersHaveTwoDecimalsAndNoSignedZero)
{
    struct Case
    {
        double value;
        const char* text;
    };

    // -0.001 rounds to zero and must lose its sign, while -0.005 keeps it: the nearest double lies
    // slightly beyond -0.005, so it rounds to -0.01.
    const Case cases[] = { { -3.5, "-3.50" },       { 3.14159, "3.14" },     { 0.0, "0.00" },
                           { -0.0, "0.00" },        { -0.001, "0.00" },      { -0.005, "-0.01" },
                           { 31.6227766, "31.62" }, { 40000.0, "40000.00" }, { -18.0, "-18.00" } };

    for (const auto& c : cases)
    {
        const auto text = formatNumber (c.value);
        // Stops the test before an empty optional would be dereferenced below.
        ASSERT_TRUE (text.has_value()) << c.value;
        EXPECT_EQ (*text, c.text) << c.value;
    }
}

TEST (FragmentText, NumbersThatAreNotFiniteAreRefused)
{
    EXPECT_FALSE (formatNumber (std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_FALSE (formatNumber (std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE (formatNumber (-std::numeric_limits<double>::infinity()).has_value());

    FragmentText text;
    // A refused number leaves its attribute out altogether, and the fragment goes on accepting
    // later ones.
    text.addNumber ("bandGain_1", std::numeric_limits<double>::quiet_NaN());
    text.addNumber ("bandGain_2", -2.0);
    EXPECT_FALSE (text.find ("bandGain_1").has_value());
    EXPECT_EQ (text.toString(), "<KZVVeskZQ bandGain_2=\"-2.00\" />");
}

TEST (FragmentText, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    const ScopedDecimalCommaLocale locale;

    // Without the comma locale printf would write a point, so this check makes sense only after a
    // successful switch.
    if (locale.isSwitched())
    {
        char viaPrintf[32];
        std::snprintf (viaPrintf, sizeof (viaPrintf), "%.2f", -3.5);
        EXPECT_STREQ (viaPrintf, "-3,50"); // the locale really is in force
    }

    EXPECT_EQ (*formatNumber (-3.5), "-3.50");

    if (! locale.isSwitched())
        GTEST_SKIP() << "no de_DE.UTF-8 locale installed; the point form was still checked";
}

TEST (FragmentText, TheTextIsOneElementThatParsesBack)
{
    FragmentText text;
    // bandId counts bands from 0 while the ids count from 1, so index 0 gives bandActive_1.
    text.add (bandId ("bandActive", 0), "On");
    text.addNumber (bandId ("bandGain", 0), -3.5);
    text.add ("bandType_6", "High S");
    text.add ("hpType_master", "24dB/oct");

    EXPECT_EQ (
        text.toString(),
        "<KZVVeskZQ bandActive_1=\"On\" bandGain_1=\"-3.50\" bandType_6=\"High S\" hpType_master=\"24dB/oct\" />");

    const auto element = parseFragment (text.toString());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "KZVVeskZQ");
    EXPECT_EQ (element->getNumAttributes(), 4);
    EXPECT_EQ (attributeOf (*element, "bandGain_1"), "-3.50");
    EXPECT_EQ (attributeOf (*element, "bandType_6"), "High S");
}

TEST (FragmentText, AnIdGivenAgainTakesTheNewValueInItsPlace)
{
    FragmentText text;
    text.addNumber ("gain_master", 1.0);
    text.add ("eqAutoGainParam", "On");
    // XML forbids the same attribute twice in one element, so the second value must replace the
    // first. It keeps the first position, ahead of eqAutoGainParam, although it was set later.
    text.addNumber ("gain_master", 2.5);

    EXPECT_EQ (text.toString(), "<KZVVeskZQ gain_master=\"2.50\" eqAutoGainParam=\"On\" />");
    EXPECT_EQ (*text.find ("gain_master"), "2.50");
}

TEST (FragmentText, AnEmptyFragmentIsStillOneElement)
{
    const FragmentText text;
    EXPECT_TRUE (text.isEmpty());
    EXPECT_EQ (text.toString(), "<KZVVeskZQ />");
    // With nothing added, the text must still parse, so a caller gets an element with no
    // attributes and not null.
    EXPECT_NE (parseFragment (text.toString()), nullptr);
}
