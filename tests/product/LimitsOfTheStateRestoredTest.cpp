#include "tests/product/ProductTestSupport.h"

#include <gtest/gtest.h>

// Whatever replaces the values as a whole (a restored session, a preset, A or B, an undo step)
// applies them against the limits of the state it brings: the ranges of the version that saved
// a session, the Q limits of its band types and the attack limits of its quality. Never against
// those of the state it replaces, whatever that held.
using namespace productTest;

namespace
{
const int attackIndex = bandIndex (0, bandDynAttack);
const int typeIndex = bandIndex (1, bandType); // band 2
const int qIndex = bandIndex (1, bandQ);
const int gainIndex = bandIndex (2, bandGain); // band 3

// A processor's state block with some values replaced, and the version that saved it.
juce::MemoryBlock sessionWith (const std::vector<std::pair<const char*, const char*>>& values,
                               const char* version = nullptr)
{
    KestruneVeskZQAudioProcessor source;
    const auto block = saveState (source);
    auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    for (const auto& [id, value] : values)
        state->setAttribute (id, value);

    if (version != nullptr)
        state->setAttribute ("_Version_", version);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*state, edited);
    return edited;
}
} // namespace

TEST (LimitsOfTheStateRestored, TheGainRangeIsTheSavedVersionsWhateverSessionCameBefore)
{
    // Before 1.3.0 the band gains went to 12 dB; since then to 18 dB.
    const auto current = sessionWith ({ { "bandGain_3", "15" }, { "bandGain_wide", "-15" } });
    const auto legacy = sessionWith ({ { "bandGain_3", "15" }, { "bandGain_wide", "-15" } }, "1.2.0");

    struct Case
    {
        const char* what;
        const juce::MemoryBlock* before; // restored first; none for a fresh instance
        const juce::MemoryBlock& session;
        const char* gain;
        const char* wideGainText;
    };

    const Case cases[] = {
        { "a current session into a fresh instance", nullptr, current, "15.0", "-15.0" },
        { "a current session after an old one", &legacy, current, "15.0", "-15.0" },
        { "a current session after a current one", &current, current, "15.0", "-15.0" },
        { "an old session into a fresh instance", nullptr, legacy, "12.0", "-12.0" },
        { "an old session after a current one", &current, legacy, "12.0", "-12.0" },
        { "an old session after an old one", &legacy, legacy, "12.0", "-12.0" },
    };

    KestruneVeskZQAudioProcessor fresh;
    restoreState (fresh, current);
    const float currentPosition = fresh.getParameters()[gainIndex]->getValue();

    for (const auto& c : cases)
    {
        KestruneVeskZQAudioProcessor processor;

        if (c.before != nullptr)
            restoreState (processor, *c.before);

        restoreState (processor, c.session);
        EXPECT_EQ (hostText (processor, gainIndex), c.gain) << c.what;
        EXPECT_EQ (hostText (processor, wideGain), c.wideGainText) << c.what;

        // The host's scale is the saved version's too: 15 dB of 18 lies where it did.
        if (&c.session == &current)
        {
            EXPECT_EQ (processor.getParameters()[gainIndex]->getValue(), currentPosition) << c.what;
        }
    }
}

TEST (LimitsOfTheStateRestored, ABUndoAndPresetsReadWithinTheirOwnLimitsAtOnce)
{
    // A: "Insane" with band 1's attack at 0.02 ms and band 2 a bell over a Q of 4. B the same but
    // "Precise-" and band 2 a low shelf. No block runs: the limits move with the values.
    auto processor = makePrepared (transparentSettings());
    auto& state = processor->getStateController();
    setText (*processor, quality, "Insane");
    setText (*processor, attackIndex, "0.02");
    setText (*processor, qIndex, "4.0");
    state.copyAtoB();
    state.selectB();
    setText (*processor, quality, "Precise-");
    setText (*processor, typeIndex, "Low S");
    ASSERT_EQ (hostText (*processor, attackIndex), "0.10");
    ASSERT_EQ (hostText (*processor, qIndex), "1.60");

    state.selectA();
    EXPECT_EQ (hostText (*processor, attackIndex), "0.02") << "A";
    EXPECT_EQ (hostText (*processor, qIndex), "4.00") << "A";

    state.selectB();
    EXPECT_EQ (hostText (*processor, attackIndex), "0.10") << "B";
    EXPECT_EQ (hostText (*processor, qIndex), "1.60") << "B";

    // B and back to A kept what B's limits hid: under A's limits it reads as before.
    state.selectA();
    EXPECT_EQ (hostText (*processor, attackIndex), "0.02") << "A again";
    EXPECT_EQ (hostText (*processor, qIndex), "4.00") << "A again";

    // Undo goes back to B, redo to A.
    ASSERT_TRUE (state.undo());
    EXPECT_EQ (hostText (*processor, attackIndex), "0.10") << "undone";
    EXPECT_EQ (hostText (*processor, qIndex), "1.60") << "undone";
    ASSERT_TRUE (state.redo());
    EXPECT_EQ (hostText (*processor, attackIndex), "0.02") << "redone";
    EXPECT_EQ (hostText (*processor, qIndex), "4.00") << "redone";

    // A preset brings band types of its own, and with them their Q limits; back in the
    // "Default" preset, the bell's Q of 4 is there again.
    for (int preset = 1; preset < 25; ++preset)
    {
        KestruneVeskZQAudioProcessor reference;
        reference.setCurrentProgram (preset);
        state.selectPreset (preset);

        for (int band = 0; band < bandCount; ++band)
            EXPECT_EQ (hostText (*processor, bandIndex (band, bandQ)), hostText (reference, bandIndex (band, bandQ)))
                << "preset " << preset << ", band " << band + 1;
    }

    state.selectPreset (0);
    EXPECT_EQ (hostText (*processor, qIndex), "4.00") << "the Default preset again";
}

TEST (LimitsOfTheStateRestored, AValueALimitHidesComesBackWithTheStateThatLetsItThrough)
{
    // The values a state keeps are its stored ones: a revert of the preset's values undone, and
    // an A/B round trip, keep the attack that "Precise-" hides, which "Insane" shows again.
    auto processor = makePrepared (transparentSettings());
    auto& state = processor->getStateController();
    setText (*processor, quality, "Insane");
    setText (*processor, attackIndex, "0.03");
    setText (*processor, quality, "Precise-");
    ASSERT_EQ (hostText (*processor, attackIndex), "0.10");

    state.selectB();
    state.selectA();
    state.revertCurrentPreset();
    ASSERT_TRUE (state.undo());

    setText (*processor, quality, "Insane");
    EXPECT_EQ (hostText (*processor, attackIndex), "0.03");
}
