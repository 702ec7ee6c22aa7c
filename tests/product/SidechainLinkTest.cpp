#include "tests/product/ProductTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

// What relinking a band's side chain copies, and when it copies nothing: a state that replaced
// the values as a whole (a restore, a program, A/B, undo) or the first look at a band after
// construction is nobody's relink, so the side chain keeps the values that state holds and the
// host hears of nothing.
using namespace productTest;

namespace
{
constexpr int band = 3; // band 4
const int bandQIndex = bandIndex (band, bandQ);
const int bandFrequencyIndex = bandIndex (band, bandFreq);
const int sidechainQIndex = bandIndex (band, bandSCQ);
const int sidechainFrequencyIndex = bandIndex (band, bandSCFreq);
const int linkIndex = bandIndex (band, bandSCType);

void setNormalised (KestruneVeskZQAudioProcessor& processor, int index, float normalised)
{
    processor.setParameterFromEditor (index, normalised);
}

void play (KestruneVeskZQAudioProcessor& processor)
{
    render (processor, noise (2, 512, 5), 512);
}

// What a relink would copy is not what the side chain holds: the band moved while linked, was
// unlinked, and its side chain was set elsewhere.
void moveUnlinkAndSetTheSidechain (KestruneVeskZQAudioProcessor& processor)
{
    setNormalised (processor, bandQIndex, 0.2f);
    setNormalised (processor, bandFrequencyIndex, 0.3f);
    play (processor);
    setText (processor, linkIndex, "Unlinked");
    setNormalised (processor, sidechainQIndex, 0.9f);
    setNormalised (processor, sidechainFrequencyIndex, 0.8f);
    play (processor);
}

// A band whose side chain is linked and set apart from the band.
juce::MemoryBlock sessionWithALinkedSidechainApart()
{
    KestruneVeskZQAudioProcessor source;
    setText (source, bandIndex (band, bandQ), "1.0");
    setText (source, bandIndex (band, bandFreq), "1000");
    setText (source, bandIndex (band, bandSCQ), "3.0");
    setText (source, bandIndex (band, bandSCFreq), "5000");
    setText (source, linkIndex, "Linked");
    return saveState (source);
}
} // namespace

TEST (SidechainLink, OpeningAndResumingCopyNothingAndTellTheHostNothing)
{
    const auto session = sessionWithALinkedSidechainApart();

    for (const bool restored : { false, true })
    {
        KestruneVeskZQAudioProcessor processor;

        if (restored)
            restoreState (processor, session);

        const auto before = saveState (processor);
        HostNotices host (processor);

        // Opened, resumed, played; suspended and resumed again, as hosts do.
        for (int resume = 0; resume < 2; ++resume)
        {
            prepare (processor, 48000.0, 512);
            play (processor);
            processor.performDeferredWork();
            processor.releaseResources();
        }

        EXPECT_TRUE (host.take().empty()) << (restored ? "restored" : "fresh");
        EXPECT_EQ (saveState (processor), before) << (restored ? "restored" : "fresh");
        EXPECT_FALSE (processor.getStateController().canUndo()) << (restored ? "restored" : "fresh");
    }
}

TEST (SidechainLink, AStateThatReplacedTheValuesIsNoRelink)
{
    struct Case
    {
        const char* what;
        std::function<void (KestruneVeskZQAudioProcessor&)> before; // keeps the state to come back to
        std::function<void (KestruneVeskZQAudioProcessor&)> replace;
    };

    juce::MemoryBlock session;
    const Case cases[] = {
        { "a restore", [&session] (KestruneVeskZQAudioProcessor& p) { session = saveState (p); },
          [&session] (KestruneVeskZQAudioProcessor& p) { restoreState (p, session); } },
        { "a program", [] (KestruneVeskZQAudioProcessor&) {},
          [] (KestruneVeskZQAudioProcessor& p) { p.setCurrentProgram (6); } },
        { "B", [] (KestruneVeskZQAudioProcessor& p) { p.getStateController().copyAtoB(); },
          [] (KestruneVeskZQAudioProcessor& p) { p.getStateController().selectB(); } },
        { "undo", [] (KestruneVeskZQAudioProcessor&) {},
          [] (KestruneVeskZQAudioProcessor& p) {
              while (p.getStateController().undo())
              {
              }
          } },
    };

    const auto started = [] (KestruneVeskZQAudioProcessor& processor) {
        // Every band as the "Default" preset has it: band 4 linked, its side chain at the band.
        prepare (processor, 48000.0, 512);
        play (processor);
        ASSERT_EQ (parameterOf (processor, linkIndex).getText(), "Linked");
    };

    for (const auto& c : cases)
    {
        // What the replacement brings when nothing moved before it.
        KestruneVeskZQAudioProcessor reference;
        started (reference);
        c.before (reference);
        c.replace (reference);
        play (reference);
        const auto sidechainQ = hostText (reference, sidechainQIndex);
        const auto sidechainFrequency = hostText (reference, sidechainFrequencyIndex);

        KestruneVeskZQAudioProcessor processor;
        started (processor);
        c.before (processor);
        moveUnlinkAndSetTheSidechain (processor);
        ASSERT_NE (hostText (processor, sidechainQIndex), sidechainQ) << c.what;
        ASSERT_NE (hostText (processor, sidechainFrequencyIndex), sidechainFrequency) << c.what;

        HostNotices host (processor);
        c.replace (processor);
        const int steps = processor.getStateController().getHistory().getUndoCount();

        // The message thread's later work included.
        for (int round = 0; round < 3; ++round)
        {
            play (processor);
            processor.performDeferredWork();
        }

        EXPECT_EQ (parameterOf (processor, linkIndex).getText(), "Linked") << c.what;
        EXPECT_EQ (hostText (processor, sidechainQIndex), sidechainQ) << c.what;
        EXPECT_EQ (hostText (processor, sidechainFrequencyIndex), sidechainFrequency) << c.what;
        EXPECT_EQ (processor.getStateController().getHistory().getUndoCount(), steps) << c.what << ": no copy recorded";

        for (const auto& [position, value] : host.take())
            EXPECT_TRUE (position != sidechainQIndex && position != sidechainFrequencyIndex)
                << c.what << ": told " << position;

        // The user's own relink after it still hands over what moved while linked.
        setText (processor, bandQIndex, "2.0");
        setText (processor, linkIndex, "Unlinked");
        setText (processor, linkIndex, "Linked");
        EXPECT_EQ (hostText (processor, sidechainQIndex), "2.00") << c.what;
    }
}

TEST (SidechainLink, ARelinkAppliedOnAHostsThreadIsCopiedAndToldFromTheMessageThread)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    KestruneVeskZQAudioProcessor processor;
    prepare (processor, 48000.0, 512);
    play (processor);

    // The band moves while linked, and the host unlinks and relinks it between blocks.
    setText (processor, bandFrequencyIndex, "2000");
    auto* link = processor.getParameters()[linkIndex];
    link->setValue (0.0f);
    play (processor);
    link->setValue (1.0f);

    // A host resumes on a thread of its own: the relink is applied there.
    HostNotices host (processor);
    std::thread resume ([&processor] { processor.prepareToPlay (48000.0, 512); });
    resume.join();

    EXPECT_EQ (hostText (processor, sidechainFrequencyIndex), "1200") << "no copy off the message thread";
    EXPECT_TRUE (host.take().empty());

    processor.performDeferredWork();
    EXPECT_EQ (hostText (processor, sidechainFrequencyIndex), "2000");
    const auto told = host.take();
    ASSERT_EQ (told.size(), 1u);
    EXPECT_EQ (told[0].first, sidechainFrequencyIndex);
}
