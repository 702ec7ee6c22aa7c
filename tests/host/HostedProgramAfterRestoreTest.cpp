#include "tests/host/HostTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

// A session comes back at the program it was saved at, as each host sees the program: JUCE's
// VST3 host through the wrapper's program parameter, a VST2 host by asking for it. And a host
// that asks for a program the plug-in cannot select (an empty user slot) is told the one that
// stays.
namespace
{
using namespace hosted;

class HostedProgramAfterRestore : public HostedPluginTest
{
protected:
    // The program as the host shows it: the VST3 wrapper's program parameter (the host's own
    // record, read back from the plug-in's edit controller), or the VST2 plug-in's answer.
    juce::String hostProgramName (juce::AudioPluginInstance& instance)
    {
        if (GetParam().isVst3)
            return instance.getParameters()[modelParameterCount]->getCurrentValueAsText();

        return instance.getProgramName (instance.getCurrentProgram());
    }

    // Every model parameter at a random position, as automation or a validator sets them.
    static void randomise (juce::AudioPluginInstance& instance, juce::Random& random)
    {
        for (int p = 0; p < modelParameterCount; ++p)
            setHostValue (instance, p, random.nextFloat());
    }
};
} // namespace

TEST_P (HostedProgramAfterRestore, AFreshInstanceShowsTheProgramTheSessionWasSavedAt)
{
    struct Case
    {
        int program;
        bool randomValues; // the user moved everything after choosing the program
    };

    // The first and last factory programs, some between, each as chosen and as edited.
    const Case cases[] = { { 21, false }, { 14, true }, { 9, false }, { 24, true },
                           { 1, false },  { 0, true },  { 5, true },  { 17, false } };

    juce::Random random (63);

    for (const auto& c : cases)
    {
        const auto name = plugin->getProgramName (c.program);
        const juce::String what = "saved at \"" + name + "\"" + (c.randomValues ? ", edited" : "");

        auto saver = createInstance();
        ASSERT_NE (saver, nullptr);
        saver->setCurrentProgram (c.program);

        if (c.randomValues)
            randomise (*saver, random);

        dispatchPendingMessages();
        ASSERT_EQ (saver->getCurrentProgram(), c.program) << what;
        const auto session = saveState (*saver);

        auto fresh = createInstance();
        ASSERT_NE (fresh, nullptr);
        fresh->setStateInformation (session.getData(), (int) session.getSize());

        EXPECT_EQ (fresh->getCurrentProgram(), c.program) << what << ", at once";
        EXPECT_EQ (hostProgramName (*fresh), name) << what << ", at once";
        const auto texts = hostTexts (*fresh);

        // The plug-in's own later word leaves the program and the values there.
        runMessageLoop (150);
        EXPECT_EQ (fresh->getCurrentProgram(), c.program) << what << ", later";
        EXPECT_EQ (hostProgramName (*fresh), name) << what << ", later";
        EXPECT_EQ (differences (*fresh, texts), "") << what << ", later";

        // Saved again, the same session: the values and the program.
        EXPECT_TRUE (pluginStateBlock (*fresh, GetParam()) == pluginStateBlock (*saver, GetParam())) << what;
    }
}

TEST_P (HostedProgramAfterRestore, AHostThatAsksForAnEmptyUserSlotIsToldTheProgramThatStays)
{
    plugin->setCurrentProgram (6);
    dispatchPendingMessages();
    ASSERT_EQ (plugin->getCurrentProgram(), 6);
    const auto texts = hostTexts (*plugin);

    // The first user slot holds nothing in a fresh data folder.
    plugin->setCurrentProgram (factoryPresetCount);

    EXPECT_TRUE (runMessageLoopUntil ([&] { return plugin->getCurrentProgram() == 6; }))
        << "the host shows program " << plugin->getCurrentProgram();
    EXPECT_EQ (hostProgramName (*plugin), plugin->getProgramName (6));
    EXPECT_EQ (differences (*plugin, texts), "");
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedProgramAfterRestore, testing::ValuesIn (bothFormats()), formatName);
