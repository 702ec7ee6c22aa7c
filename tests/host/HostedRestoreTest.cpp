#include "tests/host/HostTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

// A restored session reads back, through each host's own view of every parameter, as the instance
// that saved it read, right after the restore and from then on: in the same instance and in a
// fresh one, after restores in quick succession, with and without audio and the host's message
// loop in between, as a plug-in validator replays it. And nothing reaches the host as
// automation that no user did and no value really changed.
namespace
{
using namespace hosted;

constexpr int bandSize = 18;
constexpr int band2Type = bandSize + 5, band2Q = bandSize + 3;
constexpr int band1Attack = 15;
constexpr int band4Q = 3 * bandSize + 3, band4Frequency = 3 * bandSize + 4;
constexpr int band4SidechainQ = 3 * bandSize + 6, band4SidechainFrequency = 3 * bandSize + 7;
constexpr int band4Link = 3 * bandSize + 8;

// Every value change the plug-in reports to the host as automation: VST2 hands audioMasterAutomate
// to the hosted parameter's listeners, JUCE's VST3 host does so with the edit controller's
// performEdit. A VST3 host also tells the listeners every value it reads back while it restores
// a session: that is the host's own doing, and not counted.
class HostAutomation : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostAutomation (juce::AudioPluginInstance& pluginToWatch) : plugin (pluginToWatch)
    {
        for (int p = 0; p < modelParameterCount; ++p)
            plugin.getParameters()[p]->addListener (this);
    }

    ~HostAutomation() override
    {
        for (int p = 0; p < modelParameterCount; ++p)
            plugin.getParameters()[p]->removeListener (this);
    }

    std::vector<std::pair<int, float>> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (told, {});
    }

    // A call of the host's into the plug-in (a restore), made on this thread.
    template <typename HostCall>
    void hostCalls (HostCall&& call)
    {
        hostCallThread = juce::Thread::getCurrentThreadId();
        call();
        hostCallThread = nullptr;
    }

    juce::String describe (const std::vector<std::pair<int, float>>& changes) const
    {
        juce::String text;

        for (const auto& [p, value] : changes)
            text << "\n  " << plugin.getParameters()[p]->getName (64) << " (" << p << ") to " << value;

        return text;
    }

private:
    void parameterValueChanged (int p, float value) override
    {
        if (hostCallThread.load() == juce::Thread::getCurrentThreadId())
            return;

        const std::lock_guard<std::mutex> lock (mutex);
        told.emplace_back (p, value);
    }

    void parameterGestureChanged (int, bool) override {}

    juce::AudioPluginInstance& plugin;
    std::atomic<juce::Thread::ThreadID> hostCallThread { nullptr };
    std::mutex mutex;
    std::vector<std::pair<int, float>> told;
};

// The same state, whatever a format's wrapper adds around the plug-in's own block.
bool sameState (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto first = juce::AudioProcessor::getXmlFromBinary (a.getData(), (int) a.getSize());
    const auto second = juce::AudioProcessor::getXmlFromBinary (b.getData(), (int) b.getSize());
    return first != nullptr && second != nullptr && first->isEquivalentTo (second.get(), false);
}

const Signal quiet = [] (int channel, int frame) { return 0.01 * std::sin (0.02 * frame + channel); };

void playBlocks (juce::AudioPluginInstance& plugin, int blocks)
{
    play<float> (plugin, 512 * blocks, { 512 }, quiet);
}

// Long enough for the plug-in's message thread to have done whatever it leaves for later
// (its timer runs every 50 ms), with audio running meanwhile.
void playWithTheMessageLoop (juce::AudioPluginInstance& plugin)
{
    for (int i = 0; i < 5; ++i)
    {
        runMessageLoop (60);
        playBlocks (plugin, 1);
    }
}

// A validator's round: how the random values come in, and what happens around the restore.
struct Round
{
    bool intoAFreshInstance;
    bool blocks;   // audio between the changes and the save, and before the restore
    bool dispatch; // the host's message loop between them, and after the restore
    bool fromAnotherThread;
    bool programToo; // the VST3 wrapper's program parameter among the random values

    juce::String describe() const
    {
        return juce::String (intoAFreshInstance ? "into a fresh instance" : "into the same instance")
               + (blocks ? ", with audio" : ", without audio") + (dispatch ? ", with the message loop" : ", without it")
               + (fromAnotherThread ? ", values from another thread" : "") + (programToo ? ", the program too" : "");
    }
};

class HostedRestore : public HostedPluginTest
{
protected:
    void SetUp() override
    {
        HostedPluginTest::SetUp();
        ASSERT_NE (plugin, nullptr);
        defaults = saveState (*plugin);
        plugin->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();

        HostedPluginTest::TearDown();
    }

    // Every parameter the host lists at a random value, as a validator sets them: the model's,
    // and, first, the wrapper's program parameter when asked for (JUCE's VST3 wrapper gives a
    // plug-in no way to have the host read the values a program brings but as automation, which
    // the plug-in does not send; the random values that follow replace them). Side chains are
    // only ever unlinked: relinking one copies the band to it from the message thread, a change
    // of the plug-in's own at a moment of its choosing (relinks have tests of their own).
    void randomise (juce::AudioPluginInstance& instance, juce::Random& random, bool fromAnotherThread, bool programToo)
    {
        std::vector<std::pair<int, float>> values;

        if (programToo && instance.getParameters().size() > modelParameterCount)
            values.emplace_back (modelParameterCount, random.nextFloat());

        for (int p = 0; p < modelParameterCount; ++p)
        {
            const bool link = p < 6 * bandSize && p % bandSize == 8;
            values.emplace_back (p, ! link              ? random.nextFloat()
                                    : random.nextBool() ? 0.0f
                                                        : instance.getParameters()[p]->getValue());
        }

        const auto setAll = [&instance, &values] {
            for (const auto& [p, value] : values)
                setHostValue (instance, p, value);
        };

        if (! fromAnotherThread)
        {
            setAll();
            return;
        }

        std::atomic<bool> done { false };
        std::thread validator ([&] {
            setAll();
            done = true;
        });

        while (! done)
            runMessageLoop (1);

        validator.join();
    }

    // The restored instance reads what the saved one read, now and after audio (and the message
    // loop), keeps the same state, and tells the host nothing as automation.
    void expectReadsAsSaved (juce::AudioPluginInstance& restored, HostAutomation& automation,
                             const std::vector<juce::String>& expected, const juce::MemoryBlock& savedBlock,
                             bool dispatch, const juce::String& what)
    {
        EXPECT_EQ (differences (restored, expected), "") << what << ", at once";

        playBlocks (restored, 2);
        EXPECT_EQ (differences (restored, expected), "") << what << ", after audio";

        if (dispatch)
        {
            playWithTheMessageLoop (restored);
            EXPECT_EQ (differences (restored, expected), "") << what << ", after audio and the message loop";
        }

        EXPECT_TRUE (pluginStateBlock (restored, GetParam()) == savedBlock)
            << what << ": the state saved again differs";

        const auto told = automation.take();
        EXPECT_TRUE (told.empty()) << what << ": automation without a user" << automation.describe (told);
    }

    void runRound (const Round& round, juce::Random& random, const juce::String& what)
    {
        randomise (*plugin, random, round.fromAnotherThread, round.programToo);

        if (round.blocks)
            playBlocks (*plugin, 2);

        if (round.dispatch)
            dispatchPendingMessages();

        const auto session = saveState (*plugin);
        const auto savedBlock = pluginStateBlock (*plugin, GetParam());

        // What a fresh instance reads right after taking the session.
        auto fresh = createInstance();
        ASSERT_NE (fresh, nullptr);
        fresh->setStateInformation (session.getData(), (int) session.getSize());
        HostAutomation freshAutomation (*fresh);
        const auto restoredTexts = hostTexts (*fresh);

        // The instance that saved comes to read the same: a VST2 host reads the values from the
        // plug-in as they are, a VST3 host hears of those the plug-in moved itself (a Q its
        // band's type holds back) from the plug-in's message thread.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return hostTexts (*plugin) == restoredTexts; }))
            << what << ": the instance that saved never reads as its session" << differences (*plugin, restoredTexts);
        EXPECT_TRUE (pluginStateBlock (*plugin, GetParam()) == savedBlock)
            << what << ": the instance that saved moved on";

        // JUCE's VST3 host keeps a value the plug-in told it from a thread other than the
        // host's message thread, to hand to the plug-in's edit controller later, and hands it on
        // even after the host has set that parameter anew: its next save hands it on now, before
        // the next round's values.
        saveState (*plugin);

        if (round.intoAFreshInstance)
        {
            fresh->prepareToPlay (48000.0, 512);
            expectReadsAsSaved (*fresh, freshAutomation, restoredTexts, savedBlock, round.dispatch, what);
            fresh->releaseResources();
            return;
        }

        // The same instance restores another session and then this one: in quick succession,
        // or with audio and the message loop between.
        plugin->setStateInformation (defaults.getData(), (int) defaults.getSize());

        if (round.blocks)
            playBlocks (*plugin, 2);

        if (round.dispatch)
            dispatchPendingMessages();

        plugin->setStateInformation (session.getData(), (int) session.getSize());

        HostAutomation automation (*plugin);
        expectReadsAsSaved (*plugin, automation, restoredTexts, savedBlock, round.dispatch, what);
    }

    // The plug-in's own state block with some of its values replaced.
    juce::MemoryBlock blockWith (const std::vector<std::pair<const char*, const char*>>& values)
    {
        const auto block = pluginStateBlock (*plugin, GetParam());
        auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

        if (state == nullptr)
        {
            ADD_FAILURE() << "no state block";
            return {};
        }

        for (const auto& [id, value] : values)
            state->setAttribute (id, value);

        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*state, edited);
        return edited;
    }

    juce::MemoryBlock defaults;
};
} // namespace

TEST_P (HostedRestore, ReadsAsSavedThroughAValidatorsShuffledRounds)
{
    // Every combination of instance, audio and message loop, with the values coming from the
    // host's message thread or another one, and the program parameter among them in two rounds.
    // (From another thread, a VST3 host hands the program on last, after the other values.)
    const Round rounds[] = {
        { false, false, false, false, false }, { false, true, false, true, false }, { false, false, true, true, false },
        { false, true, true, false, true },    { true, false, false, true, false }, { true, true, false, false, false },
        { true, false, true, false, false },   { true, true, true, false, true },
    };

    juce::Random random (18);

    for (int repeat = 0; repeat < 3; ++repeat)
    {
        std::vector<Round> order (std::begin (rounds), std::end (rounds));
        std::shuffle (order.begin(), order.end(), std::mt19937 ((unsigned) (1800 + repeat)));

        for (const auto& round : order)
        {
            runRound (round, random, "repeat " + juce::String (repeat + 1) + ", " + round.describe());

            if (HasFatalFailure())
                return;
        }
    }
}

TEST_P (HostedRestore, AValueItsLimitsHoldBackReadsTheSameAtOnceAndLater)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> values;
        int position;
        const char* text; // what every host reads after the restore
    };

    // Quality 3 is "Precise-" (attacks from 0.1 ms), 2 "Insane" (from 0.01 ms); band type 0 is
    // "Low S" (Q from 0.3 to 1.6), 1 "Bell" (0.1 to 12), 2 "High S".
    const Case cases[] = {
        { "a low shelf below its Q", { { "bandType_2", "0" }, { "bandQ_2", "0.13" } }, band2Q, "0.30" },
        { "a high shelf above its Q", { { "bandType_2", "2" }, { "bandQ_2", "4" } }, band2Q, "1.60" },
        { "a bell", { { "bandType_2", "1" }, { "bandQ_2", "0.13" } }, band2Q, "0.13" },
        { "a coarse quality", { { "qualityParam", "3" }, { "bandDynAttack_1", "0.05" } }, band1Attack, "0.10" },
        { "a fine quality", { { "qualityParam", "2" }, { "bandDynAttack_1", "0.05" } }, band1Attack, "0.05" },
    };

    for (const auto& c : cases)
    {
        const auto block = blockWith (c.values);

        for (const bool fresh : { false, true })
        {
            // The instance starts from the other side of each limit.
            auto other = fresh ? createInstance() : nullptr;
            auto& instance = fresh ? *other : *plugin;

            if (fresh)
                instance.prepareToPlay (48000.0, 512);

            setHostValue (instance, band2Type, 0.5f);
            setHostValue (instance, quality,
                          c.position == band1Attack && std::string (c.text) == "0.10" ? 0.5f : 0.75f);
            playBlocks (instance, 1);

            // The host's loop runs before the session loads, so the plug-in has told it of what the
            // limit moved: JUCE's VST3 host queues a value told from another thread and hands it
            // back to the plug-in with a later block, which would otherwise be after the restore.
            playWithTheMessageLoop (instance);

            restorePluginStateBlock (instance, GetParam(), block);
            HostAutomation automation (instance);
            const juce::String what = juce::String (c.what) + (fresh ? ", a fresh instance" : ", the same instance");
            EXPECT_EQ (hostText (instance, c.position), c.text) << what << ", at once";

            playBlocks (instance, 2);
            EXPECT_EQ (hostText (instance, c.position), c.text) << what << ", after audio";
            playWithTheMessageLoop (instance);
            EXPECT_EQ (hostText (instance, c.position), c.text) << what << ", after the message loop";

            // Restored again, the same; and what the limit holds back is kept.
            automation.hostCalls ([&] { restorePluginStateBlock (instance, GetParam(), block); });
            EXPECT_EQ (hostText (instance, c.position), c.text) << what << ", restored again";
            EXPECT_TRUE (sameState (pluginStateBlock (instance, GetParam()), block)) << what;

            const auto told = automation.take();
            EXPECT_TRUE (told.empty()) << what << automation.describe (told);

            if (fresh)
                instance.releaseResources();
        }
    }
}

TEST_P (HostedRestore, ARestoredLinkedSidechainIsNoRelinkOfTheUsers)
{
    // Band 4 linked, its side chain at the band: the "Default" preset.
    const auto session = saveState (*plugin);
    auto reference = createInstance();
    ASSERT_NE (reference, nullptr);
    reference->setStateInformation (session.getData(), (int) session.getSize());
    ASSERT_EQ (hostText (*reference, band4Link), "Linked");
    const auto sidechainQ = hostText (*reference, band4SidechainQ);
    const auto sidechainFrequency = hostText (*reference, band4SidechainFrequency);

    // The user moves band 4 while linked, unlinks it and sets its side chain apart.
    playBlocks (*plugin, 1);
    setHostValue (*plugin, band4Q, 0.2f);
    setHostValue (*plugin, band4Frequency, 0.3f);
    playBlocks (*plugin, 1);
    setHostValue (*plugin, band4Link, 0.0f);
    playBlocks (*plugin, 1);
    setHostValue (*plugin, band4SidechainQ, 0.9f);
    setHostValue (*plugin, band4SidechainFrequency, 0.8f);
    playWithTheMessageLoop (*plugin);
    ASSERT_NE (hostText (*plugin, band4SidechainQ), sidechainQ);

    plugin->setStateInformation (session.getData(), (int) session.getSize());
    HostAutomation automation (*plugin);

    for (int i = 0; i < 2; ++i)
    {
        playWithTheMessageLoop (*plugin);
        EXPECT_EQ (hostText (*plugin, band4Link), "Linked");
        EXPECT_EQ (hostText (*plugin, band4SidechainQ), sidechainQ);
        EXPECT_EQ (hostText (*plugin, band4SidechainFrequency), sidechainFrequency);
    }

    const auto told = automation.take();
    EXPECT_TRUE (told.empty()) << automation.describe (told);
}

TEST_P (HostedRestore, NothingReachesTheHostAsAutomationWithoutAUserOrAChange)
{
    // A session whose band 1 is linked with its side chain set apart from the band: a relink
    // copy there would be a change the host hears of.
    setHostValue (*plugin, 6, 0.9f);
    setHostValue (*plugin, 7, 0.8f);
    ASSERT_EQ (hostText (*plugin, 8), "Linked");
    const auto session = saveState (*plugin);
    plugin->releaseResources();

    for (const bool restored : { false, true })
    {
        const juce::String what = restored ? "a restored instance" : "a fresh instance";
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        if (restored)
            instance->setStateInformation (session.getData(), (int) session.getSize());

        const auto texts = hostTexts (*instance);
        HostAutomation automation (*instance);

        // Opened, resumed, played; suspended and resumed again.
        for (int resume = 0; resume < 2; ++resume)
        {
            instance->prepareToPlay (48000.0, 512);
            playWithTheMessageLoop (*instance);
            instance->releaseResources();
            runMessageLoop (60);
        }

        const auto told = automation.take();
        EXPECT_TRUE (told.empty()) << what << automation.describe (told);
        EXPECT_EQ (differences (*instance, texts), "") << what;

        // What a user does, and what changes with it, does reach the host: the band's type
        // limits a Q of 4 (its position on the scale from 0.1 to 12) to a shelf's 1.6.
        instance->prepareToPlay (48000.0, 512);
        setHostValue (*instance, 3, (float) (std::log (40.0) / std::log (120.0)));
        playWithTheMessageLoop (*instance);
        ASSERT_EQ (hostText (*instance, 3), "4.00") << what;
        automation.take();

        // A VST2 host reads the plug-in's value at once; a VST3 host once it hears of it.
        setHostValue (*instance, 5, 0.0f);

        if (! GetParam().isVst3)
        {
            EXPECT_EQ (hostText (*instance, 3), "1.60") << what << ", at once";
        }

        const float shelfTop = (float) (std::log (16.0) / std::log (120.0));
        std::vector<std::pair<int, float>> heard;
        // A VST2 plug-in tells its host within the host's own calls: its user interface reads
        // a parameter's text meanwhile, as a host's generic editor does.
        const auto heardOfTheQ = [&] {
            hostText (*instance, 0);

            for (const auto& change : automation.take())
                heard.push_back (change);

            return std::any_of (heard.begin(), heard.end(), [shelfTop] (const auto& change) {
                return change.first == 3 && std::abs (change.second - shelfTop) < 1e-6f;
            });
        };

        EXPECT_TRUE (runMessageLoopUntil (heardOfTheQ)) << what << automation.describe (heard);
        EXPECT_EQ (hostText (*instance, 3), "1.60") << what;

        instance->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedRestore, testing::ValuesIn (bothFormats()), formatName);
