/*
 * Pins the plug-in IDs for pairs of main input and output formats, from two rules on the same
 * processor. The product's own override looks the channel counts up in a short list, and a match
 * numbers the ID by its place there. The framework's rule instead numbers a pair by the places of
 * both formats in one ordered table.
 */
#include "tests/processor/aax/AaxTestSupport.h"

#include "product/KestruneVeskZQAudioProcessor.h"

#include <gtest/gtest.h>

using namespace aaxTest;

namespace
{
const juce::AudioChannelSet disabled = juce::AudioChannelSet::disabled();
const juce::AudioChannelSet mono = juce::AudioChannelSet::mono();
const juce::AudioChannelSet stereo = juce::AudioChannelSet::stereo();

// The formats in the order that numbers them for the framework's IDs (0 for no bus).
const juce::AudioChannelSet numberedFormats[] = {
    disabled,
    mono,
    stereo,
    juce::AudioChannelSet::createLCR(),
    juce::AudioChannelSet::createLCRS(),
    juce::AudioChannelSet::quadraphonic(),
    juce::AudioChannelSet::create5point0(),
    juce::AudioChannelSet::create5point1(),
    juce::AudioChannelSet::create6point0(),
    juce::AudioChannelSet::create6point1(),
    juce::AudioChannelSet::create7point0(),
    juce::AudioChannelSet::create7point1(),
    juce::AudioChannelSet::create7point0SDDS(),
    juce::AudioChannelSet::create7point1SDDS(),
    juce::AudioChannelSet::create7point0point2(),
    juce::AudioChannelSet::create7point1point2(),
    juce::AudioChannelSet::ambisonic (1),
    juce::AudioChannelSet::ambisonic (2),
    juce::AudioChannelSet::ambisonic (3),
};
} // namespace

TEST (AaxPlugInIds, TheProductsLegacyIdsFollowTheFirstMatchingChannelCounts)
{
    KestruneVeskZQAudioProcessor processor;

    struct Case
    {
        juce::AudioChannelSet in, out;
        juce::int32 native, audioSuite;
    };
    // Each base ID grows by the index of the first match: quadraphonic to stereo is 0, stereo to
    // stereo 1, mono to mono 2, so the native IDs run 0x6a636161, jcab, jcac. With no match the
    // index acts as -1, which gives 0x6a636160.
    const Case cases[] = {
        { juce::AudioChannelSet::quadraphonic(), stereo, 0x6a636161, 0x6a796161 },       // jcaa, jyaa
        { juce::AudioChannelSet::discreteChannels (4), stereo, 0x6a636161, 0x6a796161 }, // counts, not layouts
        { stereo, stereo, jcab, jyab },
        { juce::AudioChannelSet::discreteChannels (2), stereo, jcab, jyab },
        { mono, mono, jcac, jyac },
        { mono, stereo, 0x6a636160, 0x6a796160 }, // jcaa minus 1
        { stereo, mono, 0x6a636160, 0x6a796160 },
        { juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), 0x6a636160, 0x6a796160 },
        { disabled, disabled, 0x6a636160, 0x6a796160 },
    };

    for (const auto& c : cases)
    {
        const auto where = c.in.getDescription() + " to " + c.out.getDescription();
        EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (c.in, c.out, false), c.native) << where;
        EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (c.in, c.out, true), c.audioSuite) << where;
    }
}

TEST (AaxPlugInIds, TheFrameworksRuleNumbersEveryFormatPair)
{
    // The framework's own rule, which the product overrides and the description still asks for.
    KestruneVeskZQAudioProcessor processor;
    const juce::AudioProcessor& framework = processor;

    // Naming the base class in the call switches off virtual dispatch; without it the product's
    // override would answer even through a framework reference. Mono is format 1, so mono to mono
    // is 0x6a636161 + 256 + 1 = 0x6a636262, which reads jcbb.
    EXPECT_EQ (framework.juce::AudioProcessor::getAAXPluginIDForMainBusConfig (mono, mono, false), jcbb);
    EXPECT_EQ (framework.juce::AudioProcessor::getAAXPluginIDForMainBusConfig (mono, mono, true), jybb);
    EXPECT_EQ (framework.juce::AudioProcessor::getAAXPluginIDForMainBusConfig (stereo, stereo, false), jccc);
    EXPECT_EQ (framework.juce::AudioProcessor::getAAXPluginIDForMainBusConfig (stereo, stereo, true), jycc);

    const auto count = (int) std::size (numberedFormats);

    // Input moves the second lowest byte and output the lowest. With 19 formats the highest number
    // is 18, so each byte reaches 0x61 + 0x12 = 0x73 at most and the output never carries into the
    // input. The assertion is fatal, so a shifted table gives one failure instead of hundreds.
    for (int in = 0; in < count; ++in)
        for (int out = 0; out < count; ++out)
            ASSERT_EQ (framework.juce::AudioProcessor::getAAXPluginIDForMainBusConfig (numberedFormats[in],
                                                                                       numberedFormats[out], false),
                       0x6a636161 + in * 256 + out)
                << in << " to " << out;
}
