#include "tests/processor/ProcessorTestSupport.h"
#include "tests/product/ProductTestSupport.h"
#include "tests/support/ModePrinting.h"

#include "processor/DataIds.h"

#include <gtest/gtest.h>

#include <limits>

using namespace productTest;

namespace
{
constexpr double rate = 48000.0;

// One active band 1 at 1 kHz with a boost, on a transparent engine.
Settings bandOne (const char* type, const char* q)
{
    auto settings = transparentSettings();
    settings.insert (settings.end(), { { bandIndex (0, bandActive), "On" },
                                       { bandIndex (0, bandFreq), "1000" },
                                       { bandIndex (0, bandGain), "9" },
                                       { bandIndex (0, bandType), type },
                                       { bandIndex (0, bandQ), q } });
    return settings;
}

Settings cutFilters (bool highPassOn, const char* highPass, bool lowPassOn, const char* lowPass)
{
    auto settings = transparentSettings();
    settings.insert (settings.end(), { { hpActive, highPassOn ? "On" : "Off" },
                                       { hpFreq, highPass },
                                       { hpType, "24dB/oct" },
                                       { lpActive, lowPassOn ? "On" : "Off" },
                                       { lpFreq, lowPass },
                                       { lpType, "24dB/oct" } });
    return settings;
}

Signal renderNoise (KestruneVeskZQAudioProcessor& processor, unsigned seed = 4)
{
    return render (processor, noise (2, 8192, seed), 512);
}

// The processor with the settings renders exactly what the reference settings render. The
// processor is prepared again first, so that both start from silence.
void expectSameOutput (KestruneVeskZQAudioProcessor& processor, const Settings& reference, const char* what)
{
    prepare (processor, rate, 512);
    auto expected = makePrepared (reference);
    EXPECT_EQ (largestDifference (renderNoise (processor), renderNoise (*expected)), 0.0) << what;
}

// Takes the parameter's entry out of the settings section "snap" on disk, as a user may.
void removeStoredRuler (KestruneVeskZQAudioProcessor& processor, const char* id)
{
    const auto file = processorTest::settingsFile();
    auto content = readXmlFile (file);
    ASSERT_NE (content.root, nullptr);
    auto* snap = findChildElement (*content.root, "snap");
    ASSERT_NE (snap, nullptr);
    ASSERT_TRUE (snap->hasAttribute (id));
    snap->removeAttribute (id);
    ASSERT_TRUE (writeXmlFile (*content.root, file));
    processor.getStateController().reloadSettingsIfChanged();
}

// A processor that can show an editor, so that the analyser runs.
struct ProcessorWithEditor : KestruneVeskZQAudioProcessor
{
    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (100, 100); }
    };

    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }
    bool hasEditor() const override { return true; }
};

// The analyser's level histograms hold nothing (a reset clears them).
bool analyserIsEmpty (KestruneVeskZQAudioProcessor& processor)
{
    const auto levels = processor.getData (DataId::bandGatedLevels);

    for (const auto& level : *levels.getArray())
        if ((double) level > -200.0)
            return false;

    return true;
}
} // namespace

TEST (ApplyParameter, TheBandTypeLimitsTheQ)
{
    auto processor = makePrepared (bandOne ("Bell", "4.0"));
    const int q = bandIndex (0, bandQ);

    setText (*processor, bandIndex (0, bandType), "Low S");
    expectSameOutput (*processor, bandOne ("Low S", "1.6"), "a shelf takes 4.0 as 1.6");
    EXPECT_DOUBLE_EQ (parameterOf (*processor, q).getLimitLow(), 0.3);
    EXPECT_DOUBLE_EQ (parameterOf (*processor, q).getLimitHigh(), 1.6);
    EXPECT_DOUBLE_EQ (parameterOf (*processor, q).getLimitDefault(), 0.7071067811865476);
    EXPECT_EQ (parameterOf (*processor, q).getDecimals(), 2);

    setText (*processor, bandIndex (0, bandType), "Bell");
    expectSameOutput (*processor, bandOne ("Bell", "4.0"), "back to a bell, the stored 4.0 returns");
    EXPECT_DOUBLE_EQ (parameterOf (*processor, q).getLimitLow(), 0.1);
    EXPECT_DOUBLE_EQ (parameterOf (*processor, q).getLimitHigh(), 12.0);
    EXPECT_DOUBLE_EQ (parameterOf (*processor, q).getLimitDefault(), 1.0);
    EXPECT_EQ (parameterOf (*processor, q).getDecimals(), 2);

    setText (*processor, bandIndex (0, bandType), "High S");
    expectSameOutput (*processor, bandOne ("High S", "1.6"), "the high shelf too");
}

TEST (ApplyParameter, TheBandTypeChoosesTheQRulerUnlessTheSettingsHoldOne)
{
    auto processor = makePrepared (bandOne ("Bell", "4.0"));
    const int q = bandIndex (0, bandQ);
    const auto shelfRuler = rulerFromText (q, "0.3,0.35,0.4,0.5,0.6,0.7,0.8,1.0,1.3,1.6");
    const auto bellRuler = rulerFromText (q, ":0.1:12.0:0.1");
    ASSERT_EQ (shelfRuler.size(), 12u);

    // The constructor stored every ruler in section "snap": the stored one wins.
    const auto stored = rulerOf (*processor, q);
    setText (*processor, bandIndex (0, bandType), "Low S");
    EXPECT_EQ (rulerOf (*processor, q), stored);

    removeStoredRuler (*processor, "bandQ_1");

    setText (*processor, bandIndex (0, bandType), "High S");
    EXPECT_EQ (rulerOf (*processor, q), shelfRuler);

    setText (*processor, bandIndex (0, bandType), "Bell");
    EXPECT_EQ (rulerOf (*processor, q), bellRuler);
}

TEST (ApplyParameter, OnTheAudioThreadTheQRulerWaitsForTheMessageThread)
{
    auto processor = makePrepared (bandOne ("Bell", "4.0"));
    const int q = bandIndex (0, bandQ);
    removeStoredRuler (*processor, "bandQ_1");
    setText (*processor, bandIndex (0, bandType), "Bell");
    const auto bellRuler = rulerOf (*processor, q);

    auto* type = processor->getParameters()[bandIndex (0, bandType)];
    type->setValue (type->getValueForText ("Low S"));
    render (*processor, noise (2, 512, 1), 512);

    EXPECT_DOUBLE_EQ (parameterOf (*processor, q).getLimitHigh(), 1.6) << "the limits apply at once";
    EXPECT_EQ (rulerOf (*processor, q), bellRuler) << "the settings file is not read on the audio thread";

    processor->performDeferredWork();
    EXPECT_EQ (rulerOf (*processor, q), rulerFromText (q, "0.3,0.35,0.4,0.5,0.6,0.7,0.8,1.0,1.3,1.6"));
}

TEST (ApplyParameter, CutFiltersAreClampedAndExchangedWhenBothAreOn)
{
    struct Case
    {
        const char* what;
        Settings settings;
        Settings reference;
    };
    const Case cases[] = {
        { "high-pass at 15000 Hz is designed at 10000 Hz", cutFilters (true, "15000", false, "30000"),
          cutFilters (true, "10000", false, "30000") },
        { "low-pass at 15 Hz is designed at 20 Hz", cutFilters (false, "20", true, "15"),
          cutFilters (false, "20", true, "20") },
        { "both on, 8000 over 2000: exchanged", cutFilters (true, "8000", true, "2000"),
          cutFilters (true, "2000", true, "8000") },
    };

    for (const auto& c : cases)
    {
        auto processor = makePrepared (c.settings);
        expectSameOutput (*processor, c.reference, c.what);
    }

    // Only one of them on: nothing is exchanged.
    auto onlyHighPass = makePrepared (cutFilters (true, "8000", false, "2000"));
    auto exchanged = makePrepared (cutFilters (true, "2000", false, "8000"));
    EXPECT_GT (largestDifference (renderNoise (*onlyHighPass), renderNoise (*exchanged)), 1e-3);

    // The reference cases above would pass trivially if the filters did nothing.
    auto at25 = makePrepared (cutFilters (false, "20", true, "25"));
    auto at20 = makePrepared (cutFilters (false, "20", true, "20"));
    EXPECT_GT (largestDifference (renderNoise (*at25), renderNoise (*at20)), 1e-6);
}

TEST (ApplyParameter, RelinkingCopiesWhatMovedWhileLinked)
{
    auto processor = makePrepared (bandOne ("Bell", "1.0"));
    const int q = bandIndex (0, bandQ);
    const int sidechainQ = bandIndex (0, bandSCQ);
    const int link = bandIndex (0, bandSCType);
    ASSERT_EQ (parameterOf (*processor, link).getText(), "Linked");

    setText (*processor, q, "2.0");
    setText (*processor, link, "Unlinked");
    EXPECT_EQ (parameterOf (*processor, sidechainQ).getText(), "0.50") << "nothing copied while unlinking";

    setText (*processor, link, "Linked");
    EXPECT_EQ (parameterOf (*processor, sidechainQ).getText(), "2.00") << "the Q moved while linked";

    // A Q changed only while unlinked stays the band's own.
    setText (*processor, link, "Unlinked");
    setText (*processor, q, "3.0");
    setText (*processor, link, "Linked");
    EXPECT_EQ (parameterOf (*processor, sidechainQ).getText(), "2.00");

    // The copy is a change like any other: it can be undone.
    auto& state = processor->getStateController();
    EXPECT_TRUE (state.canUndo());
}

TEST (ApplyParameter, OnTheAudioThreadTheRelinkCopyWaitsForTheMessageThread)
{
    auto processor = makePrepared (bandOne ("Bell", "1.0"));
    const int sidechainFrequency = bandIndex (0, bandSCFreq);
    auto* link = processor->getParameters()[bandIndex (0, bandSCType)];
    auto* frequency = processor->getParameters()[bandIndex (0, bandFreq)];

    struct HostListener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override { told.push_back (index); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<int> told;
    } host;

    processor->getParameters()[sidechainFrequency]->addListener (&host);

    const auto playWith = [&] (juce::AudioProcessorParameter* parameter, float value) {
        parameter->setValue (value);
        render (*processor, noise (2, 64, 1), 64);
    };

    // The set-up moved the frequency from the preset's 50 Hz while linked: a first relink copies it.
    playWith (link, 0.0f);
    playWith (link, 1.0f);
    processor->performDeferredWork();
    ASSERT_EQ (parameterOf (*processor, sidechainFrequency).getText(), "1000");
    host.told.clear();

    // A frequency that moved only while unlinked is not copied.
    playWith (link, 0.0f);
    playWith (frequency, frequency->getValueForText ("2000"));
    playWith (link, 1.0f);
    processor->performDeferredWork();
    EXPECT_EQ (parameterOf (*processor, sidechainFrequency).getText(), "1000");

    playWith (frequency, frequency->getValueForText ("3000"));
    playWith (link, 0.0f);
    playWith (link, 1.0f);

    EXPECT_EQ (parameterOf (*processor, sidechainFrequency).getText(), "1000") << "no undo step on the audio thread";
    EXPECT_TRUE (host.told.empty());

    processor->performDeferredWork();
    EXPECT_EQ (parameterOf (*processor, sidechainFrequency).getText(), "3000");
    EXPECT_EQ (host.told, std::vector<int> { sidechainFrequency });
    EXPECT_FALSE (processor->getStateController().isDspUpdatePending (sidechainFrequency)) << "applied at once";

    processor->getParameters()[sidechainFrequency]->removeListener (&host);
}

TEST (ApplyParameter, ARelinkCopiesOnceEvenWhenTheBandMovesMeanwhile)
{
    // Another thread's automation moves band 1's Q whenever the copy reaches the engine: each
    // move counts as one made while linked.
    struct MovingBand : KestruneVeskZQAudioProcessor
    {
        void applyParameter (int index) override
        {
            if (index == bandIndex (0, bandSCQ) && moving && ++moves < 1000)
                getParameters()[bandIndex (0, bandQ)]->setValue (moves % 2 == 0 ? 0.4f : 0.6f);

            KestruneVeskZQAudioProcessor::applyParameter (index);
        }

        bool moving = false;
        int moves = 0;
    } processor;

    applySettings (processor, bandOne ("Bell", "1.0"));
    prepare (processor, rate, 512);
    setText (processor, bandIndex (0, bandQ), "2.0");
    setText (processor, bandIndex (0, bandSCType), "Unlinked");

    processor.moving = true;
    setText (processor, bandIndex (0, bandSCType), "Linked");

    // The relink copied the Q it found, once; the moves that followed are the band's own.
    EXPECT_EQ (processor.moves, 1);
    EXPECT_EQ (parameterOf (processor, bandIndex (0, bandSCQ)).getText(), "2.00");
}

TEST (ApplyParameter, ARelinkDuringARelinkCopyWaitsInsteadOfNesting)
{
    // Whenever the copied Q reaches the engine, band 1's Q moves, its side chain is unlinked
    // and linked again, each applied at once: as another thread's automation, applied between
    // two of this thread's applications, would. A fresh relink with something to copy.
    struct TogglingLink : KestruneVeskZQAudioProcessor
    {
        void applyParameter (int index) override
        {
            if (index != bandIndex (0, bandSCQ) || ! toggling || toggles >= 200)
            {
                KestruneVeskZQAudioProcessor::applyParameter (index);
                return;
            }

            maximumNesting = std::max (maximumNesting, ++nesting);
            KestruneVeskZQAudioProcessor::applyParameter (index);

            ++toggles;
            setParameterFromEditor (bandIndex (0, bandQ), toggles % 2 == 0 ? 0.4f : 0.6f);
            setParameterFromEditor (bandIndex (0, bandSCType), 0.0f);
            setParameterFromEditor (bandIndex (0, bandSCType), 1.0f);
            --nesting;
        }

        bool toggling = false;
        int toggles = 0, nesting = 0, maximumNesting = 0;
    } processor;

    applySettings (processor, bandOne ("Bell", "1.0"));
    prepare (processor, rate, 512);
    setText (processor, bandIndex (0, bandQ), "2.0");
    setText (processor, bandIndex (0, bandSCType), "Unlinked");

    processor.toggling = true;
    setText (processor, bandIndex (0, bandSCType), "Linked");

    // One copy now; the relink it met is left to the message thread, like one on the audio
    // thread, instead of copying from within the copy as deep as the other thread keeps going.
    EXPECT_EQ (processor.toggles, 1);
    EXPECT_EQ (processor.maximumNesting, 1);

    processor.performDeferredWork();
    EXPECT_EQ (processor.toggles, 2);
    EXPECT_EQ (processor.maximumNesting, 1);
}

TEST (ApplyParameter, ARestoreDropsTheRelinkCopiesLeftBeforeIt)
{
    // Band 1 linked at 1 kHz, its side-chain frequency still the preset's 50 Hz: the session.
    auto processor = makePrepared (bandOne ("Bell", "1.0"));
    const int sidechainFrequency = bandIndex (0, bandSCFreq);
    auto* link = processor->getParameters()[bandIndex (0, bandSCType)];
    ASSERT_EQ (parameterOf (*processor, sidechainFrequency).getText(), "50");

    juce::MemoryBlock session;
    processor->getStateInformation (session);

    // The audio thread relinks band 1 and leaves the copy of the moved frequency for later; the
    // host loads the session before the message thread gets to it.
    for (const float value : { 0.0f, 1.0f })
    {
        link->setValue (value);
        render (*processor, noise (2, 64, 1), 64);
    }

    processor->setStateInformation (session.getData(), (int) session.getSize());
    processor->performDeferredWork();

    EXPECT_EQ (parameterOf (*processor, sidechainFrequency).getText(), "50");
    juce::MemoryBlock restored;
    processor->getStateInformation (restored);
    EXPECT_EQ (restored, session);
}

TEST (ApplyParameter, TheFilterModeRedesignsBandsAndCutFiltersOnlyWhenItChanges)
{
    auto processor = makePrepared (transparentSettings());
    auto& state = processor->getStateController();
    const std::vector<int> redesigned = { 2, 20, 38, 56, 74, 92, hpType, lpType };
    const platform::ScopedLock processing (processor->getCallbackLock());

    for (const char* text : { "Surgical", "Musical" })
    {
        // The value changes without raising any flag, as if the propagation had taken it.
        float wanted = 0.0f;
        ASSERT_TRUE (state.textToNormalised (filterMode, text, wanted));
        parameterOf (*processor, filterMode).setNormalisedValue (wanted, true, 0);
        processor->applyParameter (filterMode);

        const bool changes = juce::String (text) == "Musical";

        for (int index = 0; index < numParameters; ++index)
        {
            const bool expected =
                changes && std::find (redesigned.begin(), redesigned.end(), index) != redesigned.end();
            EXPECT_EQ (state.isDspUpdatePending (index), expected) << text << " " << index;
        }

        EXPECT_EQ (processor->getEngineFront().getFilterMode(), changes ? FilterMode::musical : FilterMode::surgical);
        processor->applyAllPendingParameters();
    }
}

TEST (ApplyParameter, ARatioAtItsMaximumIsInfinite)
{
    auto compressor = [] (const char* ratio) {
        auto settings = transparentSettings();
        settings.insert (
            settings.end(),
            { { wideDynActive, "On" }, { wideDynThreshold, "-40" }, { wideDynRatio, ratio }, { wideDynAttack, "1" } });
        return makePrepared (settings);
    };

    // The finite ratios end at 10.9: an 11 that were not infinite would sound as 10.9.
    auto infinite = compressor ("inf");
    auto finite = compressor ("10.9");
    auto finiteAgain = compressor ("10.9");
    const auto finiteOutput = renderNoise (*finite);
    EXPECT_GT (largestDifference (renderNoise (*infinite), finiteOutput), 1e-4);
    EXPECT_EQ (largestDifference (renderNoise (*finiteAgain), finiteOutput), 0.0);
}

TEST (ApplyParameter, AnAnalyserComingOnStartsEmpty)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    ProcessorWithEditor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto settings = transparentSettings();
    settings.push_back ({ analyserMode, "Analyzer: In" });
    applySettings (processor, settings);
    prepare (processor, rate, 512);

    // The histograms fill while the learn capture accumulates.
    processor.performCommand (CommandId::setLearnCapture, true);

    const auto play = [&] { render (processor, noise (2, 9600, 3), 480); };
    play();
    ASSERT_FALSE (analyserIsEmpty (processor));

    struct Step
    {
        const char* mode;
        bool resets;
    };
    const Step steps[] = {
        { "Analyzer: Out", false },                               // from In
        { "Analyzer: Off", false },   { "Analyzer: SC", true },   // from Off
        { "Display: Hidden", false }, { "Analyzer: Off", false }, // from Hidden
        { "Display: Hidden", false }, { "Analyzer: In", true },   // from Hidden
    };

    for (const auto& step : steps)
    {
        setText (processor, analyserMode, step.mode);
        EXPECT_EQ (analyserIsEmpty (processor), step.resets) << step.mode;
        EXPECT_EQ ((int) processor.getData (DataId::analyserMode),
                   static_cast<int> (processor.getAppliedAnalyserMode()));
        play();
    }
}

TEST (ApplyParameter, IndexesOutsideTheParametersChangeNothing)
{
    auto processor = makePrepared (bandOne ("Bell", "2.0"));
    auto reference = makePrepared (bandOne ("Bell", "2.0"));

    {
        const platform::ScopedLock processing (processor->getCallbackLock());

        for (const int index : { 139, -1, 1000, std::numeric_limits<int>::min() })
            processor->applyParameter (index);
    }

    for (int index = 0; index < numParameters; ++index)
        EXPECT_FALSE (processor->getStateController().isDspUpdatePending (index)) << index;

    EXPECT_EQ (largestDifference (renderNoise (*processor), renderNoise (*reference)), 0.0);
}
