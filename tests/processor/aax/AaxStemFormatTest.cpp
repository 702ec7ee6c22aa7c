/*
 * Checks the table that ties AAX stem formats to JUCE channel sets, and the rule for which formats
 * a host handles. The mapping is followed from format to set and back, then compared with channel
 * counts written out by hand. The host rule is asked both without a host description and with one
 * that answers for some formats.
 */
#include "tests/processor/aax/AaxTestSupport.h"

#include <gtest/gtest.h>

#include <set>

TEST (AaxStemFormat, EachFormatHasItsOwnChannelSetAndBack)
{
    std::set<juce::String> seen;

    for (const auto format : aaxStemFormats)
    {
        const auto set = getChannelSetForStemFormat (format);
        EXPECT_FALSE (set.isDisabled()) << (int) format;
        // The insertion fails when the text is already in the set, which would mean that two
        // formats share one arrangement.
        EXPECT_TRUE (seen.insert (set.getSpeakerArrangementAsString()).second) << (int) format;
        EXPECT_EQ (getStemFormatForChannelSet (set), format) << (int) format;
    }

    // The loop checks only what the list contains, so a format dropped from it would go unnoticed
    // without this count.
    EXPECT_EQ (aaxStemFormats.size(), 18u);
    EXPECT_EQ (getChannelSetForStemFormat (AaxStemFormat::none), juce::AudioChannelSet::disabled());
    EXPECT_EQ (getStemFormatForChannelSet (juce::AudioChannelSet::disabled()), AaxStemFormat::none);
    // Five discrete channels are as many as surround50 has, yet they match no format: the lookup
    // goes by the layout and not by the count.
    EXPECT_EQ (getStemFormatForChannelSet (juce::AudioChannelSet::discreteChannels (5)), AaxStemFormat::none);
}

TEST (AaxStemFormat, TheChannelCountsAreTheFormatsOwn)
{
    struct Case
    {
        AaxStemFormat format;
        int channels;
    };
    // The height formats add their last digit, so 7.0.2 has 7 + 0 + 2 = 9 channels and 7.1.2 has
    // 10. Ambisonics of order n has (n + 1) squared: 4, 9 and 16.
    const Case cases[] = {
        { AaxStemFormat::mono, 1 },           { AaxStemFormat::stereo, 2 },         { AaxStemFormat::lcr, 3 },
        { AaxStemFormat::lcrs, 4 },           { AaxStemFormat::quad, 4 },           { AaxStemFormat::surround50, 5 },
        { AaxStemFormat::surround51, 6 },     { AaxStemFormat::surround60, 6 },     { AaxStemFormat::surround61, 7 },
        { AaxStemFormat::surround70Sdds, 7 }, { AaxStemFormat::surround71Sdds, 8 }, { AaxStemFormat::surround70, 7 },
        { AaxStemFormat::surround71, 8 },     { AaxStemFormat::surround702, 9 },    { AaxStemFormat::surround712, 10 },
        { AaxStemFormat::ambisonics1, 4 },    { AaxStemFormat::ambisonics2, 9 },    { AaxStemFormat::ambisonics3, 16 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getChannelSetForStemFormat (c.format).size(), c.channels) << (int) c.format;
}

TEST (AaxStemFormat, TheHostHandlesTheOlderFormatsUnlessItSaysOtherwise)
{
    ScriptedAaxHostDescription host;
    host.answers[AaxStemFormat::stereo] = false;
    host.answers[AaxStemFormat::surround712] = true;
    host.answers[AaxStemFormat::ambisonics1] = false;

    struct Case
    {
        AaxStemFormat format;
        bool silentHost, answeringHost;
    };
    // An answer from the host overrides the default in either direction: stereo goes from true to
    // false, surround712 from false to true. Formats without an answer, such as mono and
    // surround702, keep the result they have with no host description.
    const Case cases[] = {
        { AaxStemFormat::none, true, true },          { AaxStemFormat::mono, true, true },
        { AaxStemFormat::stereo, true, false },       { AaxStemFormat::surround71, true, true },
        { AaxStemFormat::surround702, false, false }, { AaxStemFormat::surround712, false, true },
        { AaxStemFormat::ambisonics1, false, false }, { AaxStemFormat::ambisonics3, false, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (hostHandlesStemFormat (c.format, nullptr), c.silentHost) << (int) c.format;
        EXPECT_EQ (hostHandlesStemFormat (c.format, &host), c.answeringHost) << (int) c.format;
    }
}
