#include "tests/host/HostTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// A session comes back the same whatever the instance held when the host loaded it: every limit
// that follows another value (the attacks' by the quality, a band Q's by the band's type, a
// side chain's values by its link, the band gains' range by the version that saved the session)
// is that of the session restored, never that of the state it replaces, at once, after audio
// and later, in both formats.
namespace
{
using namespace hosted;

constexpr int bandCount = 6;
constexpr int bandSize = 18;
constexpr int qOffset = 3;
constexpr int attackOffset = 15;
constexpr int wideGain = 116;
constexpr int wideAttack = 120;

juce::String bandId (const char* name, int band)
{
    return juce::String (name) + "_" + juce::String (band + 1);
}

const Signal quiet = [] (int channel, int frame) { return 0.01 * std::sin (0.02 * frame + channel); };

void playBlocks (juce::AudioPluginInstance& plugin, int blocks, int frames = 512)
{
    play<float> (plugin, frames * blocks, { frames }, quiet);
}

// Audio with the host's message loop between its blocks: long enough for the plug-in's message
// thread to do what it leaves for later (its timer runs every 50 ms).
void playWithTheMessageLoop (juce::AudioPluginInstance& plugin)
{
    for (int i = 0; i < 5; ++i)
    {
        runMessageLoop (60);
        playBlocks (plugin, 1);
    }
}

// A session's values, by id, as the state block holds them (plain values); the version that
// saved it when given.
struct Session
{
    const char* what;
    std::vector<std::pair<juce::String, juce::String>> values;
    juce::String version;
};

// Two sessions on either side of every dependent limit:
//  - "fine": "Insane" (attacks from 0.01 ms), every band a shelf (Q from 0.3 to 1.6) and linked
//    with its side chain set apart from the band, saved by this version (gains to 18 dB);
//  - "coarse": "Precise-" (attacks from 0.1 ms), every band a bell (Q from 0.1 to 12) and
//    unlinked, saved before 1.3.0 (gains to 12 dB).
// Both hold attacks, Qs and gains that one side's limits let through and the other's hold back.
Session fineSession()
{
    Session session { "fine", { { "qualityParam", "2" } }, {} };

    for (int band = 0; band < bandCount; ++band)
    {
        session.values.emplace_back (bandId ("bandType", band), band % 2 == 0 ? "0" : "2");
        session.values.emplace_back (bandId ("bandQ", band), band < 3 ? "4" : "0.13");
        session.values.emplace_back (bandId ("bandSCType", band), "1");
        session.values.emplace_back (bandId ("bandSCQ", band), "0.9");
        session.values.emplace_back (bandId ("bandSCFreq", band), "5000");
        session.values.emplace_back (bandId ("bandDynAttack", band), "0.02");
        session.values.emplace_back (bandId ("bandGain", band), "15");
    }

    session.values.emplace_back ("bandDynAttack_wide", "0.02");
    session.values.emplace_back ("bandGain_wide", "-15");
    return session;
}

Session coarseSession()
{
    Session session { "coarse", { { "qualityParam", "3" } }, "1.2.0" };

    for (int band = 0; band < bandCount; ++band)
    {
        session.values.emplace_back (bandId ("bandType", band), "1");
        session.values.emplace_back (bandId ("bandQ", band), band < 3 ? "4" : "0.13");
        session.values.emplace_back (bandId ("bandSCType", band), "0");
        session.values.emplace_back (bandId ("bandSCQ", band), "2.5");
        session.values.emplace_back (bandId ("bandSCFreq", band), "300");
        session.values.emplace_back (bandId ("bandDynAttack", band), "0.05");
        session.values.emplace_back (bandId ("bandGain", band), "15");
    }

    session.values.emplace_back ("bandDynAttack_wide", "0.05");
    session.values.emplace_back ("bandGain_wide", "-15");
    return session;
}

// What every host reads of those values once the session is restored: the independent truth.
struct ExpectedText
{
    int position;
    const char* text;
};

std::vector<ExpectedText> expectedTexts (bool fine)
{
    std::vector<ExpectedText> texts;

    for (int band = 0; band < bandCount; ++band)
    {
        const int base = band * bandSize;
        texts.push_back ({ base + qOffset, fine ? (band < 3 ? "1.60" : "0.30") : (band < 3 ? "4.00" : "0.13") });
        texts.push_back ({ base + 6, fine ? "0.90" : "2.50" });
        texts.push_back ({ base + 7, fine ? "5000" : "300" });
        texts.push_back ({ base + 8, fine ? "Linked" : "Unlinked" });
        texts.push_back ({ base + attackOffset, fine ? "0.02" : "0.10" });
        texts.push_back ({ base + 2, fine ? "15.0" : "12.0" });
    }

    texts.push_back ({ wideAttack, fine ? "0.02" : "0.10" });
    texts.push_back ({ wideGain, fine ? "-15.0" : "-12.0" });
    texts.push_back ({ quality, fine ? "Insane" : "Precise-" });
    return texts;
}

class HostedRestoreFromAnyPriorState : public HostedPluginTest
{
protected:
    void SetUp() override
    {
        HostedPluginTest::SetUp();
        ASSERT_NE (plugin, nullptr);
        defaultBlock = pluginStateBlock (*plugin, GetParam());
    }

    // The default state block with the session's values.
    juce::MemoryBlock blockOf (const Session& session) const { return edited (defaultBlock, session); }

    static juce::MemoryBlock edited (const juce::MemoryBlock& block, const Session& session)
    {
        auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

        if (state == nullptr)
        {
            ADD_FAILURE() << "no state block";
            return {};
        }

        for (const auto& [id, value] : session.values)
            state->setAttribute (id, value);

        if (session.version.isNotEmpty())
            state->setAttribute ("_Version_", session.version);

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*state, result);
        return result;
    }

    void restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& block) const
    {
        restorePluginStateBlock (instance, GetParam(), block);
    }

    // As a validator restores a VST2 session: from its own thread, while the host's message
    // loop runs (and the plug-in's message thread does what the audio left for it).
    void restoreFromAnotherThread (juce::AudioPluginInstance& instance, const juce::MemoryBlock& block) const
    {
        std::atomic<bool> done { false };
        std::thread validator ([&] {
            restore (instance, block);
            done = true;
        });

        while (! done)
            runMessageLoop (1);

        validator.join();
    }

    // What a fresh instance reads right after taking the block, and still reads after audio.
    std::vector<juce::String> referenceTexts (const juce::MemoryBlock& block)
    {
        auto fresh = createInstance();

        if (fresh == nullptr)
            return {};

        restore (*fresh, block);
        auto texts = hostTexts (*fresh);

        fresh->prepareToPlay (48000.0, 512);
        playBlocks (*fresh, 2);
        EXPECT_EQ (differences (*fresh, texts), "") << "a fresh instance moved on after audio";
        fresh->releaseResources();
        return texts;
    }

    // Every parameter the host lists at a random value, as a validator sets them, and played so
    // that a VST3 host hands them to the plug-in before anything else happens.
    static void randomise (juce::AudioPluginInstance& instance, juce::Random& random)
    {
        for (int p = 0; p < modelParameterCount; ++p)
            setHostValue (instance, p, random.nextFloat());

        playBlocks (instance, 1, 64);
    }

    // A program as a host selects it, followed by one Q the user moves.
    static void selectProgramAndMoveAQ (juce::AudioPluginInstance& instance, int program, int band, float q)
    {
        instance.setCurrentProgram (program);
        playBlocks (instance, 1, 64);
        setHostValue (instance, band * bandSize + qOffset, q);
        playBlocks (instance, 1, 64);
    }

    juce::MemoryBlock defaultBlock;
};

// One way the instance comes to hold what it holds before the session is loaded.
struct Prior
{
    const char* what;
    std::function<void (juce::AudioPluginInstance&, const juce::MemoryBlock& fine, const juce::MemoryBlock& coarse)>
        reach;
};
} // namespace

TEST_P (HostedRestoreFromAnyPriorState, ASessionReadsTheSameWhateverTheInstanceHeldBefore)
{
    const auto fine = blockOf (fineSession());
    const auto coarse = blockOf (coarseSession());

    const Prior priors[] = {
        { "nothing: the instance as created", [] (auto&, auto&, auto&) {} },
        { "the fine session", [this] (auto& instance, auto& f, auto&) { restore (instance, f); } },
        { "the coarse session", [this] (auto& instance, auto&, auto& c) { restore (instance, c); } },
        { "the fine session, then a factory program and a moved Q",
          [this] (auto& instance, auto& f, auto&) {
              restore (instance, f);
              selectProgramAndMoveAQ (instance, 5, 2, 0.7f);
          } },
        { "the coarse session, then a factory program and a moved Q",
          [this] (auto& instance, auto&, auto& c) {
              restore (instance, c);
              selectProgramAndMoveAQ (instance, 17, 2, 0.2f);
          } },
        { "random host values",
          [] (auto& instance, auto&, auto&) {
              juce::Random random (47);
              randomise (instance, random);
          } },
    };

    for (const bool restoringFine : { true, false })
    {
        const auto& block = restoringFine ? fine : coarse;
        const auto reference = referenceTexts (block);
        ASSERT_EQ (reference.size(), (size_t) modelParameterCount);

        for (const auto& expected : expectedTexts (restoringFine))
            ASSERT_EQ (reference[(size_t) expected.position], expected.text)
                << (restoringFine ? "fine" : "coarse") << ", parameter " << expected.position;

        for (const auto& prior : priors)
        {
            const juce::String what =
                juce::String (restoringFine ? "the fine session" : "the coarse session") + " after " + prior.what;
            auto instance = createInstance();
            ASSERT_NE (instance, nullptr);
            instance->prepareToPlay (48000.0, 512);
            prior.reach (*instance, fine, coarse);
            playWithTheMessageLoop (*instance);

            restore (*instance, block);
            EXPECT_EQ (differences (*instance, reference), "") << what << ", at once";

            playBlocks (*instance, 2);
            EXPECT_EQ (differences (*instance, reference), "") << what << ", after audio";

            playWithTheMessageLoop (*instance);
            EXPECT_EQ (differences (*instance, reference), "") << what << ", later";

            instance->releaseResources();
        }
    }
}

TEST_P (HostedRestoreFromAnyPriorState, AThousandRandomRoundsRestoreEachSessionAsAFreshInstanceReadsIt)
{
    juce::Random random (4747);

    // Sessions of random values, each with attacks about the quality's limits, and some saved
    // before 1.3.0; the two on either side of every limit.
    std::vector<juce::MemoryBlock> blocks { blockOf (fineSession()), blockOf (coarseSession()) };

    {
        auto maker = createInstance();
        ASSERT_NE (maker, nullptr);
        maker->prepareToPlay (48000.0, 512);

        for (int i = 0; i < 10; ++i)
        {
            randomise (*maker, random);
            Session attacks { "attacks", {}, i % 3 == 2 ? "1.2.0" : "" };

            for (int band = 0; band < bandCount; ++band)
                attacks.values.emplace_back (bandId ("bandDynAttack", band),
                                             juce::String (0.01 + 0.14 * random.nextDouble()));

            attacks.values.emplace_back ("bandDynAttack_wide", juce::String (0.01 + 0.14 * random.nextDouble()));
            blocks.push_back (edited (pluginStateBlock (*maker, GetParam()), attacks));
        }

        maker->releaseResources();
    }

    std::vector<std::vector<juce::String>> references;

    for (const auto& block : blocks)
        references.push_back (referenceTexts (block));

    plugin->prepareToPlay (48000.0, 512);
    int mismatches = 0; // rounds in which any text differed at any time
    bool roundMismatched = false;
    juce::String firstMismatch;

    const auto check = [&] (size_t block, const juce::String& when, int round) {
        const auto found = differences (*plugin, references[block]);

        if (found.isEmpty())
            return;

        if (mismatches == 0)
            firstMismatch << "round " << round << ", session " << (int) block << ", " << when << found;

        if (! std::exchange (roundMismatched, true))
            ++mismatches;
    };

    constexpr int rounds = 1000;

    for (int round = 0; round < rounds; ++round)
    {
        // The instance comes to hold something else: random values, a program with a moved Q,
        // another session, in any mix.
        const int prior = random.nextInt (4);

        if (prior == 0 || prior == 3)
            randomise (*plugin, random);

        if (prior == 1 || prior == 3)
            selectProgramAndMoveAQ (*plugin, random.nextInt (factoryPresetCount), random.nextInt (bandCount),
                                    random.nextFloat());

        if (prior == 2)
            restore (*plugin, blocks[(size_t) random.nextInt ((int) blocks.size())]);

        // Now and then the host's loop runs before the session loads.
        if (round % 25 == 0)
            runMessageLoop (60);

        const auto block = (size_t) random.nextInt ((int) blocks.size());
        roundMismatched = false;

        // A VST3 host restores on its message thread only.
        if (! GetParam().isVst3 && random.nextBool())
            restoreFromAnotherThread (*plugin, blocks[block]);
        else
            restore (*plugin, blocks[block]);

        check (block, "at once", round);

        playBlocks (*plugin, 1, 64);
        check (block, "after audio", round);

        if (round % 50 == 0)
        {
            playWithTheMessageLoop (*plugin);
            check (block, "later", round);
        }
    }

    std::cout << GetParam().name << ": " << mismatches << " mismatches in " << rounds << " rounds" << std::endl;
    EXPECT_EQ (mismatches, 0) << "of " << rounds << " rounds; the first: " << firstMismatch;
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedRestoreFromAnyPriorState, testing::ValuesIn (bothFormats()), formatName);
