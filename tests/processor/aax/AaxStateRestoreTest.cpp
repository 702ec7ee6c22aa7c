#include "AaxTestSupport.h"

#include "processor/KestruneVeskZQAudioProcessor.h"
#include "processor/ProductParameterIndex.h"
#include "processor/aax/AaxPlugInInstance.h"

#include <gtest/gtest.h>

using namespace aaxTest;
using namespace ProductParam;

namespace
{
std::unique_ptr<KestruneVeskZQAudioProcessor> createProduct (bool asAax)
{
    if (! asAax)
        return std::make_unique<KestruneVeskZQAudioProcessor>();

    auto instance = createAaxPlugInInstance();
    auto* product = dynamic_cast<KestruneVeskZQAudioProcessor*> (instance.get());
    EXPECT_NE (product, nullptr);
    instance.release();
    return std::unique_ptr<KestruneVeskZQAudioProcessor> (product);
}

juce::MemoryBlock save (KestruneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (KestruneAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// The session element of a saved block, as the block's own text shows it.
juce::String sessionOf (const juce::MemoryBlock& block)
{
    const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    const auto* session = state != nullptr ? state->getChildByName ("param") : nullptr;
    return session != nullptr ? session->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                              : juce::String ("<none>");
}

juce::MemoryBlock blockOfVersion (const char* version)
{
    juce::XmlElement state ("KZVVeskZQ");
    state.setAttribute ("_Version_", version);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}
} // namespace

TEST (AaxStateRestore, AnAaxRestoreRecordsTheSteppedSettingInTheSavedSession)
{
    for (const char* setting : { "0", "1" })
    {
        writeAaxSettings ("0", setting);
        const auto processor = createProduct (true);

        EXPECT_EQ (sessionOf (save (*processor)), "<param/>") << setting;
        restore (*processor, save (*processor));
        EXPECT_EQ (sessionOf (save (*processor)), "<param AAX_stepped_force_old_behavior=\"" + juce::String (setting) + "\"/>")
            << setting;
    }
}

TEST (AaxStateRestore, OtherDeliverablesRecordNothing)
{
    writeAaxSettings ("0", "1");
    const auto processor = createProduct (false);

    restore (*processor, save (*processor));
    restore (*processor, blockOfVersion ("1.2.0"));

    EXPECT_EQ (sessionOf (save (*processor)), "<param/>");
}

TEST (AaxStateRestore, AnOlderSessionShowsTheHostTheChoicesOfThenWhileStepsAreInForce)
{
    // The plain values whose positions become the host's full span, and those positions worked
    // out from the parameters' ranges: quality 0..4, channels 0..8, analyser mode 0..4 and
    // side-chain mode 0..2.
    struct Scaled { int index; float position; };
    const Scaled scaled[] = { { quality, 1.0f }, { channels, 5.0f / 8.0f }, { analyzerMode, 3.0f / 4.0f },
                              { sidechainMode, 1.0f / 2.0f } };

    struct Case { bool aax; const char* stepped; const char* version; bool scales; };
    const Case cases[] = {
        { true, "0", "1.2.9", true },
        { true, "1", "1.2.9", false },  // the host already reads stepped automation as continuous
        { true, "0", "1.3.0", false },
        { false, "0", "1.2.9", false },
    };

    for (const auto& c : cases)
    {
        const auto where = juce::String (c.aax ? "AAX " : "VST3 ") + c.stepped + " " + c.version;
        writeAaxSettings ("0", c.stepped);
        const auto processor = createProduct (c.aax);
        restore (*processor, blockOfVersion (c.version));

        const auto& controller = processor->getStateController();

        for (const auto& s : scaled)
        {
            const float host = c.scales ? 1.0f : s.position;
            EXPECT_FLOAT_EQ (controller.toHostValue (s.index, s.position), host) << where << " " << s.index;
            EXPECT_FLOAT_EQ (controller.fromHostValue (s.index, 1.0f), c.scales ? s.position : 1.0f) << where << " " << s.index;
        }

        // Only those four.
        EXPECT_FLOAT_EQ (controller.toHostValue (masterGain, 0.5f), 0.5f) << where;
        EXPECT_FLOAT_EQ (controller.toHostValue (filterMode, 0.5f), 0.5f) << where;
    }
}
