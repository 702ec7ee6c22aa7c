/*
 * Restores saved blocks into the product, built either as the AAX deliverable or as another one,
 * and checks what a restore leaves behind: the stepped setting recorded in the next saved session,
 * the notice waiting for the editor, and the scale between host and parameter values. The settings
 * file is written before the instance is created, because construction reads it into process-wide
 * flags. Several tests run their restores in sequence on one instance, since a restore may be
 * compared with the one before it; there the order of the steps is part of the test.
 */
#include "tests/processor/aax/AaxTestSupport.h"

#include "processor/DataIds.h"
#include "processor/ProductParameterIndex.h"
#include "processor/aax/AaxPlugInInstance.h"
#include "product/KestruneVeskZQAudioProcessor.h"

#include <gtest/gtest.h>

using namespace aaxTest;
using namespace ProductParam;
using processorTest::restoreState;
using processorTest::saveState;

namespace
{
// Goes through the AAX entry function for true and plain construction for false. The settings file
// must already hold the wanted values, as construction reads them.
std::unique_ptr<KestruneVeskZQAudioProcessor> createProduct (bool asAax)
{
    if (! asAax)
        return std::make_unique<KestruneVeskZQAudioProcessor>();

    auto instance = createAaxPlugInInstance();
    auto* product = dynamic_cast<KestruneVeskZQAudioProcessor*> (instance.get());
    // An ASSERT macro cannot be used here: on failure it returns without a value, which does not
    // compile in a function that returns one.
    EXPECT_NE (product, nullptr);
    // Ownership passes by hand, because the cast yields only a raw pointer: instance lets go of
    // the object so that the returned pointer is its single owner.
    instance.release();
    return std::unique_ptr<KestruneVeskZQAudioProcessor> (product);
}

// The session element of a saved block, as the block's own text shows it.
juce::String sessionOf (const juce::MemoryBlock& block)
{
    const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    // The session points into the tree that state owns, so it is turned into text before the
    // function returns. The fallback text keeps a block that does not decode, or has no session,
    // apart from a session that is present but empty.
    const auto* session = state != nullptr ? state->getChildByName ("param") : nullptr;
    return session != nullptr ? session->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                              : juce::String ("<none>");
}

const juce::String mismatchNotice =
    "Incompatible automation recall in session state. Click here for details (or later, "
    "go to Settings > AAX Config).";
const juce::String legacySessionNotice = "Potentially incompatible automation recall. Click here for details (orlater, "
                                         "go to Settings > AAX Config).";

// The notice the editor would take now: empty when none is pending.
juce::String takeNotice (KestruneVeskZQAudioProcessor& processor)
{
    // Reading is what takes the notice: a second read with no restore in between gives an empty
    // string. Each expectation that calls this therefore uses up what it checks.
    return processor.getData (DataId::noticeText).toString();
}

// The user changes the stepped setting in an instance's settings overlay, and another instance
// is created afterwards: the deliverable now goes by the new setting.
void changeSteppedSetting (KestruneAudioProcessor& instance, const char* setting)
{
    instance.getStateController().setSetting ("on_load", "AAX_stepped_force_old_behavior", setting);
    // Created only for its constructor, which reads the setting just stored into the process-wide
    // flag. The flag keeps that value after this object is gone.
    KestruneVeskZQAudioProcessor newer;
    EXPECT_EQ (KestruneAudioProcessor::isAaxSteppedForceOldBehavior(), juce::String (setting) == "1");
}

// A block without a session element, as another build may have written it.
juce::MemoryBlock blockOfVersion (const char* version)
{
    // The root gets a version and no child, so a restore finds no recorded setting in it and has
    // only the version to go by.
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

        // Before any restore the session element exists but holds nothing. The restore below is
        // what makes the instance record its setting, so the next save carries "0" or "1".
        EXPECT_EQ (sessionOf (saveState (*processor)), "<param/>") << setting;
        restoreState (*processor, saveState (*processor));
        EXPECT_EQ (sessionOf (saveState (*processor)),
                   "<param AAX_stepped_force_old_behavior=\"" + juce::String (setting) + "\"/>")
            << setting;
    }
}

TEST (AaxStateRestore, ASessionRecordedUnderTheOtherSettingPostsTheNoticeOnce)
{
    writeAaxSettings ("0", "0");
    const auto processor = createProduct (true);

    // This block was saved before any restore and records no setting. Restoring it makes the next
    // save record "0".
    restoreState (*processor, saveState (*processor));
    EXPECT_EQ (takeNotice (*processor), "") << "the first restore has nothing to compare with";

    // Has to be saved before the setting changes: it holds "0", which matches the restore that
    // follows and differs from the "1" in force at the later one.
    const auto recordedOff = saveState (*processor);
    restoreState (*processor, recordedOff);
    EXPECT_EQ (takeNotice (*processor), "") << "same setting";

    changeSteppedSetting (*processor, "1");
    restoreState (*processor, recordedOff);
    EXPECT_EQ (takeNotice (*processor), mismatchNotice);
    EXPECT_EQ (takeNotice (*processor), "") << "taken once";

    // The session now records the new setting: saved and restored again, it posts nothing.
    restoreState (*processor, saveState (*processor));
    EXPECT_EQ (takeNotice (*processor), "");
}

TEST (AaxStateRestore, WithoutASessionInTheBlockTheLastRestoreIsCompared)
{
    writeAaxSettings ("0", "1");
    const auto processor = createProduct (true);
    const auto block = blockOfVersion ("2.1.6");

    // The first restore has nothing earlier to compare with; the second compares "1" with the "1"
    // of the first.
    restoreState (*processor, block);
    restoreState (*processor, block);
    EXPECT_EQ (takeNotice (*processor), "");

    changeSteppedSetting (*processor, "0");
    restoreState (*processor, block);
    EXPECT_EQ (takeNotice (*processor), mismatchNotice);

    // The restore that posted the notice also became the new reference, so this one compares "0"
    // with "0".
    restoreState (*processor, block);
    EXPECT_EQ (takeNotice (*processor), "") << "posted once";
}

TEST (AaxStateRestore, OtherDeliverablesNeverPostANotice)
{
    writeAaxSettings ("0", "0");
    const auto processor = createProduct (false);
    const auto block = blockOfVersion ("2.1.6");
    restoreState (*processor, block);

    // For an AAX instance, such a change between two restores posts the mismatch notice, as the
    // tests above show.
    changeSteppedSetting (*processor, "1");
    restoreState (*processor, block);
    restoreState (*processor, blockOfVersion ("1.2.9"));

    EXPECT_EQ (takeNotice (*processor), "");
}

TEST (AaxStateRestore, AnOlderSessionPostsTheLegacyNoticeWhileStepsAreInForce)
{
    struct Case
    {
        const char* stepped;
        const char* version;
        const juce::String notice;
    };
    // The first version that no longer counts as older lies above 1.2.9 and no later than 1.3.0; a
    // version of two parts, "1.0", counts as older too. With "1" the steps are not in force, so
    // even 1.2.9 posts nothing.
    const Case cases[] = {
        { "0", "1.2.9", legacySessionNotice },
        { "0", "1.0", legacySessionNotice },
        { "1", "1.2.9", "" },
        { "0", "1.3.0", "" },
    };

    for (const auto& c : cases)
    {
        writeAaxSettings ("0", c.stepped);
        // A new instance for each case has no earlier restore, so a changed setting from the
        // previous case cannot post the mismatch notice instead.
        const auto processor = createProduct (true);
        restoreState (*processor, blockOfVersion (c.version));

        EXPECT_EQ (takeNotice (*processor), c.notice) << c.stepped << " " << c.version;
    }
}

TEST (AaxStateRestore, OtherDeliverablesRecordNothing)
{
    writeAaxSettings ("0", "1");
    const auto processor = createProduct (false);

    restoreState (*processor, saveState (*processor));
    restoreState (*processor, blockOfVersion ("1.2.0"));

    EXPECT_EQ (sessionOf (saveState (*processor)), "<param/>");
}

TEST (AaxStateRestore, AnOlderSessionShowsTheHostTheChoicesOfThenWhileStepsAreInForce)
{
    // The plain values whose positions become the host's full span, and those positions worked
    // out from the parameters' ranges: quality 0..4, channels 0..8, analyser mode 0..4 and
    // side-chain mode 0..2.
    struct Scaled
    {
        int index;
        float position;
    };
    // Each position is the plain value divided by the top of its range, so channels 5 of 0..8
    // gives 0.625. The quality is already at 1.0, so its expectations are the same with and
    // without scaling.
    const Scaled scaled[] = { { quality, 1.0f },
                              { channels, 5.0f / 8.0f },
                              { analyserMode, 3.0f / 4.0f },
                              { sidechainMode, 1.0f / 2.0f } };

    struct Case
    {
        bool aax;
        const char* stepped;
        const char* version;
        bool scales;
    };
    const Case cases[] = {
        { true, "0", "1.2.9", true },
        { true, "1", "1.2.9", false }, // the host already reads stepped automation as continuous
        { true, "0", "1.3.0", false },
        { false, "0", "1.2.9", false },
    };

    for (const auto& c : cases)
    {
        const auto where = juce::String (c.aax ? "AAX " : "VST3 ") + c.stepped + " " + c.version;
        writeAaxSettings ("0", c.stepped);
        const auto processor = createProduct (c.aax);
        restoreState (*processor, blockOfVersion (c.version));

        const auto& controller = processor->getStateController();

        for (const auto& s : scaled)
        {
            // With scaling, the channels position 0.625 reaches the host as 1.0, and the host's
            // 1.0 comes back as 0.625. Without it, both directions return the value they were
            // given.
            const float host = c.scales ? 1.0f : s.position;
            EXPECT_FLOAT_EQ (controller.toHostValue (s.index, s.position), host) << where << " " << s.index;
            EXPECT_FLOAT_EQ (controller.fromHostValue (s.index, 1.0f), c.scales ? s.position : 1.0f)
                << where << " " << s.index;
        }

        // Only those four.
        EXPECT_FLOAT_EQ (controller.toHostValue (masterGain, 0.5f), 0.5f) << where;
        EXPECT_FLOAT_EQ (controller.toHostValue (filterMode, 0.5f), 0.5f) << where;
    }
}

TEST (AaxStateRestore, AnOlderSessionsHostScalesGoWithTheNextSessionRestored)
{
    // The host's full span of the quality is "Insane-" (4 of 0..4) only while an older session
    // stands: a current one restored after it is recalled over every choice again.
    writeAaxSettings ("0", "0");
    const auto processor = createProduct (true);
    const auto& controller = processor->getStateController();
    // Older and current versions alternate on one instance, so the scales must appear, go, appear
    // again and go again.
    const char* versions[] = { "1.2.9", "2.1.6", "1.2.9", "1.3.0" };

    for (const char* version : versions)
    {
        restoreState (*processor, blockOfVersion (version));
        // This test of the text suits only the versions listed here; an older one such as "1.0"
        // would need another condition.
        const bool older = juce::String (version).startsWith ("1.2");
        // Expected to be 1.0 for every version, as the quality's older span already ends at the
        // top of its range.
        EXPECT_FLOAT_EQ (controller.fromHostValue (quality, 1.0f), 1.0f) << version;
        EXPECT_FLOAT_EQ (controller.fromHostValue (channels, 1.0f), older ? 5.0f / 8.0f : 1.0f) << version;
        EXPECT_FLOAT_EQ (controller.fromHostValue (sidechainMode, 1.0f), older ? 0.5f : 1.0f) << version;
    }
}
