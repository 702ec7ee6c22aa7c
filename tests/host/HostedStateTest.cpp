#include "tests/host/HostTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

// Sessions as hosts save and load them: the state comes back exactly, in the same instance and
// in a fresh one, and whatever a damaged session hands the plug-in, it stays usable and never
// takes on half a state.
namespace
{
using namespace hosted;

// Every parameter at a random position: a state in which no value is a preset's.
void randomiseParameters (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    for (int p = 0; p < modelParameterCount; ++p)
        setHostValue (plugin, p, random.nextFloat());
}

bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a == b;
}

juce::MemoryBlock blockOf (const juce::XmlElement& element)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (element, block);
    return block;
}

class HostedState : public HostedPluginTest
{
protected:
    void SetUp() override
    {
        HostedPluginTest::SetUp();
        plugin->prepareToPlay (48000.0, 512);
    }

    // What the plug-in saves now: its own block inside the host's session data.
    juce::MemoryBlock savedBlock() { return pluginStateBlock (*plugin, GetParam()); }

    // The block of the "Default" preset's exact values, which a refused block restores: that of
    // a fresh instance.
    juce::MemoryBlock defaultBlock()
    {
        auto fresh = createInstance();
        return fresh != nullptr ? pluginStateBlock (*fresh, GetParam()) : juce::MemoryBlock();
    }

    std::unique_ptr<juce::XmlElement> savedElement()
    {
        const auto block = savedBlock();
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // The instance plays audio and every parameter the host sees has a finite value within its
    // range, with a text.
    void expectUsable (const juce::String& what)
    {
        for (int p = 0; p < modelParameterCount; ++p)
        {
            const float value = parameter (p).getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
                << what << ": parameter " << p << " at " << value;
            ASSERT_TRUE (hostText (*plugin, p).isNotEmpty()) << what << ": parameter " << p;
        }

        const auto check = play<float> (
            *plugin, 256, { 256 }, [] (int channel, int frame) { return 0.25 * std::sin (0.05 * frame + channel); });
        ASSERT_TRUE (check.clean()) << what << ": " << check.firstFault;
        ASSERT_GT (check.peak, 0.01) << what;
    }
};
} // namespace

TEST_P (HostedState, IsTheProductsXmlBlock)
{
    const auto block = savedBlock();
    ASSERT_GT (block.getSize(), 8u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (block.getData()), 4), "VC2!");

    const auto state = savedElement();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "KZVVeskZQ");

    // Saving twice gives the same bytes.
    EXPECT_TRUE (sameBytes (saveState (*plugin), saveState (*plugin)));
}

TEST_P (HostedState, ComesBackByteForByteInTheSameAndInAFreshInstance)
{
    juce::Random random (1301);
    plugin->setCurrentProgram (8);
    randomiseParameters (*plugin, random);
    const auto session = saveState (*plugin);

    // get, set, get: the same bytes.
    plugin->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_TRUE (sameBytes (saveState (*plugin), session));

    // Into a fresh instance: the same bytes.
    auto fresh = createInstance();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_TRUE (sameBytes (saveState (*fresh), session));

    // And the same sound: both play a signal identically from a fresh start.
    const auto render = [] (juce::AudioPluginInstance& instance) {
        instance.releaseResources();
        instance.prepareToPlay (48000.0, 512);
        std::vector<std::vector<double>> output;
        play<float> (
            instance, 4096, { 512 },
            [] (int channel, int frame) { return 0.3 * std::sin (0.031 * frame * (channel + 1)); }, &output);
        instance.releaseResources();
        return output;
    };

    EXPECT_EQ (render (*fresh), render (*plugin));
}

TEST_P (HostedState, ComesBackWholeIntoAnInstanceWhoseLimitsDiffer)
{
    // Band 3 a bell with a Q of about 4, and an attack of 0.05 ms, which the "Insane" quality
    // allows: both beyond what a shelf and the "Precise-" quality allow.
    constexpr int band3Type = 2 * 18 + 5, band3Q = 2 * 18 + 3, band1Attack = 15;
    const auto silence = [] (int, int) { return 0.0; };

    setHostValue (*plugin, band3Type, 0.5f);
    setHostValue (*plugin, band3Q, 0.77f);
    setHostValue (*plugin, quality, 0.5f);
    setHostValue (*plugin, band1Attack, 0.0946f);

    // The audio thread leaves the new quality's preparation to the message thread.
    const auto playAndSettle = [&silence] (juce::AudioPluginInstance& instance) {
        play<float> (instance, 512, { 512 }, silence);
        runMessageLoop (150);
        play<float> (instance, 512, { 512 }, silence);
    };

    playAndSettle (*plugin);
    ASSERT_EQ (hostText (*plugin, quality), "Insane");
    ASSERT_EQ (hostText (*plugin, band1Attack), "0.05");
    const auto session = saveState (*plugin);

    // An instance with band 3 a shelf in the "Precise-" quality loads the session and saves it
    // again before it plays: the session's values are what it saves.
    auto other = createInstance();
    ASSERT_NE (other, nullptr);
    setHostValue (*other, band3Type, 0.0f);
    other->prepareToPlay (48000.0, 512);
    playAndSettle (*other);

    other->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_TRUE (sameBytes (saveState (*other), session));

    // Once the band type and the quality reach its engine, it holds them as the source did.
    playAndSettle (*other);
    EXPECT_TRUE (sameBytes (saveState (*other), session));

    // Both hosts read the session's values within the limits it brings.
    EXPECT_EQ (hostText (*other, band1Attack), "0.05");
    EXPECT_EQ (hostText (*other, band3Q), hostText (*plugin, band3Q));

    other->releaseResources();
}

TEST_P (HostedState, ASavedStateOfAnotherSessionReplacesTheCurrentOne)
{
    juce::Random random (1302);
    randomiseParameters (*plugin, random);
    const auto first = saveState (*plugin);

    randomiseParameters (*plugin, random);
    const auto second = saveState (*plugin);
    ASSERT_FALSE (sameBytes (first, second));

    plugin->setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_TRUE (sameBytes (saveState (*plugin), first));
    plugin->setStateInformation (second.getData(), (int) second.getSize());
    EXPECT_TRUE (sameBytes (saveState (*plugin), second));
}

TEST_P (HostedState, ATruncatedBlockRestoresAllOrNothing)
{
    const auto defaults = defaultBlock();

    juce::Random random (1303);
    randomiseParameters (*plugin, random);
    const auto full = savedBlock();
    ASSERT_FALSE (sameBytes (full, defaults));

    std::vector<int> lengths;

    for (int length = 0; length < (int) full.getSize(); length += length < 100 ? 1 : 13)
        lengths.push_back (length);

    for (int tail = 1; tail <= 40; ++tail)
        lengths.push_back ((int) full.getSize() - tail);

    for (const int length : lengths)
    {
        juce::MemoryBlock truncated (full.getData(), (size_t) length);
        restorePluginStateBlock (*plugin, GetParam(), truncated);

        // Either the whole state came back (only the wrapper's own trailer was cut), or the
        // block was refused and the instance stands on its defaults.
        const auto now = savedBlock();
        ASSERT_TRUE (sameBytes (now, full) || sameBytes (now, defaults))
            << "cut at " << length << " of " << full.getSize();
        expectUsable ("cut at " + juce::String (length));

        restorePluginStateBlock (*plugin, GetParam(), full);
    }

    EXPECT_TRUE (sameBytes (savedBlock(), full));
}

TEST_P (HostedState, ADamagedOrForeignBlockRestoresTheDefaults)
{
    const auto defaults = defaultBlock();

    juce::Random random (1304);
    randomiseParameters (*plugin, random);
    const auto full = savedBlock();
    const auto state = savedElement();
    ASSERT_NE (state, nullptr);

    struct Case
    {
        juce::String what;
        juce::MemoryBlock block;
    };

    std::vector<Case> cases;

    // Random bytes, bare and behind the block's own header.
    for (int i = 0; i < 40; ++i)
    {
        juce::MemoryBlock bytes ((size_t) random.nextInt (3000));
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        cases.push_back ({ "random bytes " + juce::String (i), bytes });

        juce::MemoryOutputStream headed;
        headed.write ("VC2!", 4);
        headed.writeInt ((int) bytes.getSize());
        headed.write (bytes.getData(), bytes.getSize());
        cases.push_back ({ "random bytes behind the header " + juce::String (i), headed.getMemoryBlock() });
    }

    // The block with one character of its markup changed: whatever the parser makes of it, no
    // value changed, so the state comes back whole or not at all.
    for (int i = 0; i < 30; ++i)
    {
        auto flipped = full;
        const auto* text = static_cast<const char*> (full.getData()) + 8;
        const int textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (full.getData(), 4));
        int at = random.nextInt (textLength);

        while (! juce::String ("<>=\"/").containsChar (text[at]))
            at = (at + 1) % textLength;

        flipped[8 + at] = (char) (text[at] ^ (1 + random.nextInt (127)));
        cases.push_back ({ "markup changed at " + juce::String (at), flipped });
    }

    // The right content under another root.
    {
        auto foreign = *state;
        foreign.setTagName ("SomeOtherPlugin");
        cases.push_back ({ "another root", blockOf (foreign) });
    }

    // Headers that lie.
    {
        const auto withLength = [&full] (juce::uint32 length) {
            auto block = full;
            block.copyFrom (&length, 4, sizeof (length)); // little-endian, as the block stores it
            return block;
        };

        cases.push_back ({ "a text length of 0", withLength (0) });
        cases.push_back ({ "a negative text length", withLength (0x80000000u) });
    }

    // Markup built to exhaust a parser.
    {
        // Made at once: appended a tag at a time, the text is copied whole at each step, which
        // takes minutes under the thread sanitizer.
        const auto nested = "<?xml version=\"1.0\"?> <KZVVeskZQ>" + juce::String::repeatedString ("<a>", 100000);

        juce::MemoryOutputStream deep;
        deep.write ("VC2!", 4);
        deep.writeInt ((int) nested.getNumBytesAsUTF8() + 1);
        deep << nested;
        deep.writeByte (0);
        cases.push_back ({ "100000 nested elements", deep.getMemoryBlock() });

        const juce::String entities =
            "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><KZVVeskZQ bandGain_1=\"&c;\"/>";
        juce::MemoryOutputStream expanding;
        expanding.write ("VC2!", 4);
        expanding.writeInt ((int) entities.getNumBytesAsUTF8() + 1);
        expanding << entities;
        expanding.writeByte (0);
        cases.push_back ({ "a document type with entities", expanding.getMemoryBlock() });
    }

    for (const auto& c : cases)
    {
        restorePluginStateBlock (*plugin, GetParam(), full);
        restorePluginStateBlock (*plugin, GetParam(), c.block);

        const auto now = savedBlock();

        if (c.what.startsWith ("markup"))
            ASSERT_TRUE (sameBytes (now, defaults) || sameBytes (now, full)) << c.what;
        else
            ASSERT_TRUE (sameBytes (now, defaults)) << c.what;

        expectUsable (c.what);
    }
}

TEST_P (HostedState, ValuesBeyondTheirRangesOrUnreadableAreClampedOrLeftAtTheDefault)
{
    const auto defaults = savedElement();
    ASSERT_NE (defaults, nullptr);

    // Every value of a valid block replaced by something a parameter cannot take as it is.
    const char* const texts[] = { "nan", "inf", "-inf", "1e308", "-1e308", "abc", "", "99999", "-99999", "0x10" };
    juce::Random random (1305);
    auto state = *defaults;

    for (int a = 0; a < state.getNumAttributes(); ++a)
        if (! state.getAttributeName (a).startsWithChar ('_'))
            state.setAttribute (state.getAttributeName (a), texts[random.nextInt (juce::numElementsInArray (texts))]);

    restorePluginStateBlock (*plugin, GetParam(), blockOf (state));
    expectUsable ("unreadable and extreme values");

    // What it made of them saves and comes back unchanged.
    const auto session = saveState (*plugin);
    plugin->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_TRUE (sameBytes (saveState (*plugin), session));

    // Every saved value is a finite number.
    const auto saved = savedElement();
    ASSERT_NE (saved, nullptr);

    for (int a = 0; a < saved->getNumAttributes(); ++a)
    {
        if (! saved->getAttributeName (a).startsWithChar ('_'))
        {
            EXPECT_TRUE (std::isfinite (saved->getAttributeValue (a).getDoubleValue())) << saved->getAttributeName (a);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedState, testing::ValuesIn (bothFormats()), formatName);
