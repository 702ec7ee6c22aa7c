/*
 * Checks what a newly constructed processor tells its host and its editor, without running audio:
 * start values, buses, engine state, cut filter range, rulers, parameter order and saved state.
 * Each test builds its own processor, sets parameters through the state controller where it needs
 * to, and compares the answers with literal tables or with the factory preset document. Two things
 * outlive a processor and are shared between tests: the settings file on disk and JUCE's static
 * wrapper type. A test that depends on either sets it before constructing the processor.
 */
#include "tests/processor/ProcessorTestSupport.h"
#include "tests/product/ProductTestSupport.h"
#include "tests/support/ModePrinting.h"

#include "processor/ProductParameterIndex.h"
#include "product/KestruneVeskZQAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

using processorTest::settingInFile;
using processorTest::writeSettingsFile;
using namespace ProductParam;
using productTest::parameterOf;
using productTest::rulerFromText;
using productTest::rulerOf;

namespace
{
// The "Default" preset's texts, by parameter id, as the committed factory document holds them.
std::map<juce::String, juce::String> defaultPresetTexts()
{
    std::map<juce::String, juce::String> texts;
    const auto document = juce::parseXML (juce::File (KZV_FACTORY_PRESET_FILE));

    // A document that cannot be parsed or has no child element gives an empty map. The caller must
    // check the size, or a missing file would show up as a missing parameter.
    if (document == nullptr || document->getChildElement (0) == nullptr)
        return texts;

    // The first child of the root is taken to be the Default preset. The name check only reports a
    // mismatch, and the texts are still collected.
    const auto* preset = document->getChildElement (0);
    EXPECT_EQ (preset->getStringAttribute ("_Name_"), "Default");

    // Each attribute of this element is one parameter, with the id as name and the display text as
    // value. Without the element the map stays empty.
    if (const auto* values = preset->getChildByName ("Kestrune"))
        for (int i = 0; i < values->getNumAttributes(); ++i)
            texts[values->getAttributeName (i)] = values->getAttributeValue (i);

    return texts;
}

// Sets a parameter from its text, as the editor would.
void setFromText (KestruneVeskZQAudioProcessor& processor, int index, const juce::String& text)
{
    float normalised = 0.0f;
    // A text the parameter cannot read ends this helper but not the calling test, which goes on
    // with the value the parameter had before.
    ASSERT_TRUE (processor.getStateController().textToNormalised (index, text, normalised)) << text;
    processor.getStateController().setNormalisedWithUndo (index, normalised);
}

void expectValues (const std::vector<double>& actual, const std::vector<double>& expected, const juce::String& what)
{
    // Stops before the loop, which indexes both vectors by the size of the first.
    ASSERT_EQ (actual.size(), expected.size()) << what;

    // The tolerance is relative above 1 and absolute below it: 40000 may be off by 0.04, while
    // 0.01 may be off by 0.000001.
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-6 * std::max (1.0, std::abs (expected[i]))) << what << " [" << i << "]";
}

// A ruler of even steps in value from the range's lower end: the steps summed by the
// parameter model may end one short of the upper end.
void expectEvenSteps (const std::vector<double>& actual, double first, double last, double step,
                      const juce::String& what)
{
    // front() and back() need a value to read, and the step loop needs a pair to compare.
    ASSERT_GE (actual.size(), 2u) << what;
    EXPECT_NEAR (actual.front(), first, 1e-4) << what;
    EXPECT_NEAR (actual.back(), last, step + 1e-4) << what;
    // From -18 to 18 in steps of 0.5 the formula gives 73 values, so 72 to 74 pass. The last value
    // may accordingly lie up to one step away from 18.
    EXPECT_NEAR (actual.size(), (last - first) / step + 1.0, 1.0) << what;

    // Comparing neighbours instead of absolute positions keeps rounding that builds up over a long
    // ruler from failing the later steps.
    for (size_t i = 1; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i] - actual[i - 1], step, 1e-4) << what << " [" << i << "]";
}

// Announces a wrapper type for the processors created in its scope, as a wrapper does.
struct ScopedWrapperType
{
    // The type is one static for the whole program, so this object has to be declared before the
    // processor that is to see it.
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    }

    ~ScopedWrapperType()
    {
        // Resets to undefined, not to the type found at construction. Scopes must therefore follow
        // one another and not nest: an inner one would clear the outer one's type on leaving.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }
};

const juce::AudioChannelSet mono = juce::AudioChannelSet::mono();
const juce::AudioChannelSet stereo = juce::AudioChannelSet::stereo();
// A set without channels, which is how JUCE marks a bus that exists but is switched off.
const juce::AudioChannelSet disabled = juce::AudioChannelSet::disabled();

// The side chain of a layout: absent means the layout has no second input bus.
enum class Sidechain
{
    // With absent the layout has one input bus; with disabledBus it has two, the second without
    // channels. The processor has to accept both forms.
    absent,
    disabledBus,
    monoBus,
    stereoBus
};

juce::AudioProcessor::BusesLayout makeLayout (juce::AudioChannelSet in, juce::AudioChannelSet out, Sidechain sidechain)
{
    juce::AudioProcessor::BusesLayout layout;
    // The order of adding decides the bus number: the main input must come first to be input bus
    // 0, which leaves bus 1 for the side chain.
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);

    if (sidechain != Sidechain::absent)
        layout.inputBuses.add (sidechain == Sidechain::monoBus     ? mono
                               : sidechain == Sidechain::stereoBus ? stereo
                                                                   : disabled);

    return layout;
}
} // namespace

TEST (KestruneVeskZQAudioProcessor, StartsWithEveryValueAndDefaultOfTheDefaultPreset)
{
    KestruneVeskZQAudioProcessor processor;
    const auto texts = defaultPresetTexts();
    // Stops on an empty map, and pins the number of values in the preset so that one added or
    // dropped in the document is noticed here.
    ASSERT_EQ (texts.size(), 139u);

    for (int index = 0; index < numParameters; ++index)
    {
        auto& p = parameterOf (processor, index);
        const auto found = texts.find (p.getId());
        ASSERT_NE (found, texts.end()) << p.getId();

        double expected = 0.0;
        // The preset's text goes through the parameter's own parser, so the comparison is made in
        // the parameter's units and not between two spellings of a number.
        ASSERT_TRUE (p.textToValue (found->second, expected)) << p.getId() << " " << found->second;
        EXPECT_DOUBLE_EQ (p.getValue(), expected) << p.getId();
        // The default is checked apart from the current value, since a parameter could start at
        // the preset's value and still reset to another.
        EXPECT_DOUBLE_EQ (p.getDefaultValue(), expected) << p.getId();
    }

    struct Case
    {
        int index;
        const char* text;
    };
    // The loop above only turns text into values. These cases check the other direction, the text
    // shown for a start value, including list entries and units.
    const Case shown[] = {
        { bandIndex (0, bandActive), "On" },
        { quality, "Precise-" },
        { fixedLatency, "On" },
        { analyserMode, "Analyzer: Off" },
        { hpFreq, "15" },
        { hpType, "24dB/oct" },
        { lpFreq, "30000" },
        { lpType, "24dB/oct" },
        { bandIndex (5, bandType), "High S" },
    };

    for (const auto& c : shown)
        EXPECT_EQ (parameterOf (processor, c.index).getText(), c.text) << c.index;

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_FALSE (processor.getStateController().isModified());
    EXPECT_EQ (processor.getNumPrograms(), 85);
}

TEST (KestruneVeskZQAudioProcessor, DeclaresMainAndSidechainBuses)
{
    KestruneVeskZQAudioProcessor processor;

    // The counts must hold before the loop asks for buses by number.
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);

    struct Case
    {
        bool isInput;
        int bus;
        const char* name;
        juce::AudioChannelSet layout;
    };
    const Case buses[] = {
        { true, 0, "Input", stereo },
        { false, 0, "Output", stereo },
        { true, 1, "Sidechain", mono },
    };

    for (const auto& c : buses)
    {
        const auto* bus = processor.getBus (c.isInput, c.bus);
        ASSERT_NE (bus, nullptr) << c.name;
        EXPECT_EQ (bus->getName(), c.name);
        EXPECT_EQ (bus->getCurrentLayout(), c.layout) << c.name;
        EXPECT_TRUE (bus->isEnabledByDefault()) << c.name;
    }

    // Two main channels plus the mono side chain, which counts because it is enabled by default.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 3);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (KestruneVeskZQAudioProcessor, ComesUpStoppedWithBothEnginesPreparedAtTheBaseRate)
{
    KestruneVeskZQAudioProcessor processor;
    const auto& front = processor.getEngineFront();

    // The engines have a sample rate from construction on, while isPrepared stays false because no
    // host has prepared the processor. Code must not take a valid rate as a sign of being
    // prepared.
    EXPECT_EQ (processor.getPreparedSampleRate(), 44100.0);
    EXPECT_FALSE (processor.isPrepared());
    EXPECT_EQ (front.getStereoEngine().getSampleRate(), 44100.0);
    EXPECT_EQ (front.getMonoEngine().getSampleRate(), 44100.0);
    EXPECT_EQ (front.getChannelMode(), ChannelMode::stereo);
    EXPECT_FALSE (front.isExternalSidechain());
    // The mono engine is prepared at the same rate although the stereo start layout does not use
    // it.
    EXPECT_FALSE (front.isMonoEngineInUse());

    EXPECT_FALSE (processor.isMonoInput());
    EXPECT_TRUE (processor.isSidechainEnabled());
    EXPECT_FALSE (processor.isHostBypassed());
    EXPECT_EQ (processor.getAppliedAnalyserMode(), AnalyserMode::off);

    // This program links no editor: without the factory the plug-in installs, hosts are told
    // there is none and show their generic view.
    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditor(), nullptr);
}

TEST (KestruneVeskZQAudioProcessor, AcceptsMonoOrStereoThroughWithAFittingSidechain)
{
    KestruneVeskZQAudioProcessor processor;

    struct Case
    {
        juce::AudioChannelSet in, out;
        Sidechain sidechain;
        bool accepted;
    };
    // Of the eight pairings one is refused: a stereo side chain on a mono main bus. A mono side
    // chain fits both widths.
    const Case cases[] = {
        { mono, mono, Sidechain::absent, true },      { mono, mono, Sidechain::disabledBus, true },
        { mono, mono, Sidechain::monoBus, true },     { mono, mono, Sidechain::stereoBus, false },
        { stereo, stereo, Sidechain::absent, true },  { stereo, stereo, Sidechain::disabledBus, true },
        { stereo, stereo, Sidechain::monoBus, true }, { stereo, stereo, Sidechain::stereoBus, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (makeLayout (c.in, c.out, c.sidechain)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription() << ", side chain " << (int) c.sidechain;

    // Whatever the side chain: other main layouts are refused.
    const std::pair<juce::AudioChannelSet, juce::AudioChannelSet> refused[] = {
        { mono, stereo },
        { stereo, mono },
        { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR() },
        { juce::AudioChannelSet::create5point1(), stereo },
        { stereo, juce::AudioChannelSet::quadraphonic() },
        { disabled, stereo },
        { stereo, disabled },
    };

    // Seven main layouts with four side chains each give 28 refusals, so no side chain can make an
    // unsuitable main layout acceptable.
    for (const auto& [in, out] : refused)
        for (const auto sidechain :
             { Sidechain::absent, Sidechain::disabledBus, Sidechain::monoBus, Sidechain::stereoBus })
            EXPECT_FALSE (processor.isBusesLayoutSupported (makeLayout (in, out, sidechain)))
                << in.getDescription() << " -> " << out.getDescription() << ", side chain " << (int) sidechain;

    // A layout without input buses has no main input.
    juce::AudioProcessor::BusesLayout outputOnly;
    // The input list is empty here, unlike the disabled main input above, which still has an
    // entry. A check that reads bus 0 has to cope with both.
    outputOnly.outputBuses.add (stereo);
    EXPECT_FALSE (processor.isBusesLayoutSupported (outputOnly));

    // The framework's negotiation follows the test: the product can run mono, and refuses a
    // stereo side chain there.
    EXPECT_TRUE (processor.setBusesLayout (makeLayout (mono, mono, Sidechain::monoBus)));
    // One main channel and one side-chain channel. After the refused request, the stereo layout
    // below gives two and two.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_FALSE (processor.setBusesLayout (makeLayout (mono, mono, Sidechain::stereoBus)));
    EXPECT_TRUE (processor.setBusesLayout (makeLayout (stereo, stereo, Sidechain::stereoBus)));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 4);
}

TEST (KestruneVeskZQAudioProcessor, CutFilterRangeClampsBothEdgesAndSwapsOnlyWithBothFiltersOn)
{
    struct Case
    {
        const char* highPass;
        const char* lowPass;
        bool highPassOn, lowPassOn;
        double low, high;
    };

    // In the first row 12000 is limited to 10000 and 10 is raised to 20; with both filters on, the
    // pair is then exchanged to 20 and 10000. With either filter off it stays 10000 and 20, so low
    // may exceed high. The limits differ per filter: 15 passes for the high-pass and 30000 for the
    // low-pass. In the last row 3333 becomes 3300 and 1234.4 becomes 1234.
    const Case cases[] = {
        { "12000", "10", true, true, 20.0, 10000.0 }, // clamped, then exchanged
        { "12000", "10", true, false, 10000.0, 20.0 },
        { "12000", "10", false, true, 10000.0, 20.0 },
        { "12000", "10", false, false, 10000.0, 20.0 },
        { "8000", "2000", true, true, 2000.0, 8000.0 },
        { "8000", "2000", false, true, 8000.0, 2000.0 },
        { "1000", "5000", true, true, 1000.0, 5000.0 },
        { "15", "30000", true, true, 15.0, 30000.0 },
        { "3333", "1234.4", false, false, 3300.0, 1234.0 }, // as the engine receives them
    };

    // One processor serves all rows. That works because each row sets both frequencies and both
    // switches, leaving nothing from the row before.
    KestruneVeskZQAudioProcessor processor;

    for (const auto& c : cases)
    {
        setFromText (processor, hpFreq, c.highPass);
        setFromText (processor, lpFreq, c.lowPass);
        setFromText (processor, hpActive, c.highPassOn ? "On" : "Off");
        setFromText (processor, lpActive, c.lowPassOn ? "On" : "Off");

        double low = 0.0, high = 0.0;
        processor.getCutFilterRange (low, high);
        EXPECT_DOUBLE_EQ (low, c.low) << c.highPass << " " << c.lowPass << " " << c.highPassOn << c.lowPassOn;
        EXPECT_DOUBLE_EQ (high, c.high) << c.highPass << " " << c.lowPass << " " << c.highPassOn << c.lowPassOn;
    }
}

TEST (KestruneVeskZQAudioProcessor, CutFilterRangeMarksOnlyTheFrequenciesApplied)
{
    KestruneVeskZQAudioProcessor processor;
    auto& state = processor.getStateController();

    // All four are marked first, so a flag found clear below was cleared by getCutFilterRange and
    // not merely never set.
    for (const int index : { hpActive, hpFreq, lpActive, lpFreq })
        state.markDspUpdatePending (index);

    double low = 0.0, high = 0.0;
    processor.getCutFilterRange (low, high);

    EXPECT_FALSE (state.isDspUpdatePending (hpFreq));
    EXPECT_FALSE (state.isDspUpdatePending (lpFreq));
    // The switches decide whether the edges are exchanged, but reading them for that does not
    // count as applying them, so their updates stay pending.
    EXPECT_TRUE (state.isDspUpdatePending (hpActive));
    EXPECT_TRUE (state.isDspUpdatePending (lpActive));
}

TEST (KestruneVeskZQAudioProcessor, GivesTheControlsTheirDisplayRulersAndStoresThem)
{
    // Must come before the constructor: a ruler left in the file by an earlier run would be used
    // in place of the default one.
    processorTest::settingsFile().deleteFile();
    KestruneVeskZQAudioProcessor processor;

    const std::vector<double> frequencies = { 10,  15,   20,   25,   30,   40,   50,    60,    70,    80,   90,
                                              100, 120,  140,  160,  200,  240,  280,   320,   360,   400,  500,
                                              750, 1200, 1800, 2800, 4400, 7000, 10000, 16000, 25000, 40000 };
    const std::vector<double> releases = { 10,  12,  15,  18,  20,  25,  30,  35,  40,  50,   60,   80,   100,
                                           150, 180, 200, 250, 300, 400, 500, 600, 800, 1000, 1500, 2000, 3000 };
    // A list gains the range's ends where it lacks them: attacks reach down to 0.01 ms.
    const std::vector<double> attacks = { 0.01, 0.1, 0.5, 1,  2,  3,  4,  5,  6,   7,   8,   10,  12,  15, 18,
                                          20,   25,  30,  35, 40, 50, 60, 80, 100, 150, 180, 200, 250, 500 };

    // A ratio is not linear in value: its step becomes an even step in position.
    struct Case
    {
        int index;
        const char* text;
        // These three are read only for linear rulers; the ratio rows carry them without their
        // being checked.
        double first, last, step;
        bool linear;
    };
    std::vector<Case> stepped = {
        { wideGain, ":::0.5", -18.0, 18.0, 0.5, true },    { wideDynThreshold, ":::1.0", -50.0, 0.0, 1.0, true },
        { wideDynRatio, ":::0.1", 0.5, 11.0, 0.1, false }, { masterGain, ":::1.0", -20.0, 20.0, 1.0, true },
        { masterDryMix, ":::5.0", 0.0, 100.0, 5.0, true },
    };

    struct ListCase
    {
        int index;
        // A reference, so the lists above have to outlive the cases. They do, being declared
        // earlier in the same test.
        const std::vector<double>& values;
    };
    std::vector<ListCase> listed = {
        { wideDynAttack, attacks },
        { wideDynRelease, releases },
        { hpFreq, frequencies },
        { lpFreq, frequencies },
    };

    // Each band has the same rulers as the wide band's matching controls, and its frequency shares
    // the list of the cut filters.
    for (int band = 0; band < bandCount; ++band)
    {
        stepped.push_back ({ bandIndex (band, bandGain), ":::0.5", -18.0, 18.0, 0.5, true });
        stepped.push_back ({ bandIndex (band, bandDynThreshold), ":::1.0", -50.0, 0.0, 1.0, true });
        stepped.push_back ({ bandIndex (band, bandDynRatio), ":::0.1", 0.5, 11.0, 0.1, false });
        listed.push_back ({ bandIndex (band, bandFreq), frequencies });
        listed.push_back ({ bandIndex (band, bandDynAttack), attacks });
        listed.push_back ({ bandIndex (band, bandDynRelease), releases });
    }

    for (const auto& c : stepped)
    {
        const auto id = parameterOf (processor, c.index).getId();
        // This compares the ruler with what its text parses to, which alone would not notice a
        // wrong parser. The even-step check below uses literal ends and steps: a threshold from
        // -50 to 0 in steps of 1, for example.
        expectValues (rulerOf (processor, c.index), rulerFromText (c.index, c.text), id);

        if (c.linear)
            expectEvenSteps (rulerOf (processor, c.index), c.first, c.last, c.step, id);
    }

    for (const auto& c : listed)
        expectValues (rulerOf (processor, c.index), c.values, parameterOf (processor, c.index).getId());

    // Every ruler went into section "snap", where the next instance (and the user) finds it.
    for (const int index : { bandIndex (0, bandGain), bandIndex (5, bandDynRelease), int (wideDynAttack), int (lpFreq),
                             int (masterDryMix) })
    {
        auto& p = parameterOf (processor, index);
        // The file must hold the parameter's own ruler text, so reading it back gives the same
        // ruler.
        EXPECT_EQ (settingInFile ("snap", p.getId()), p.getRulerText()) << p.getId();
    }
}

TEST (KestruneVeskZQAudioProcessor, KeepsARulerStoredInTheSnapSection)
{
    // Written before the constructor, so that the processor finds a stored ruler for band 1 and
    // none for band 2. Ids count bands from 1, bandIndex from 0.
    writeSettingsFile ("snap", { { "bandGain_1", ":::3.0" } });
    KestruneVeskZQAudioProcessor processor;

    // Steps of 3 from -18 to 18 make 13 values, clearly different from the default's 73.
    expectEvenSteps (rulerOf (processor, bandIndex (0, bandGain)), -18.0, 18.0, 3.0, "stored ruler");
    expectEvenSteps (rulerOf (processor, bandIndex (1, bandGain)), -18.0, 18.0, 0.5, "default ruler");

    // The stored text is left as it was, while the missing entry of band 2 is filled in with its
    // default.
    EXPECT_EQ (settingInFile ("snap", "bandGain_1"), ":::3.0");
    EXPECT_EQ (settingInFile ("snap", "bandGain_2"), parameterOf (processor, bandIndex (1, bandGain)).getRulerText());
}

TEST (KestruneVeskZQAudioProcessor, PresentsModelOrderToVstHostsAndTheLegacyOrderToAax)
{
    {
        // This block ends before the AAX scope begins, so the reset on leaving it cannot clear the
        // AAX type.
        const ScopedWrapperType vst3 (juce::AudioProcessor::wrapperType_VST3);
        KestruneVeskZQAudioProcessor processor;

        for (int position = 0; position < numParameters; ++position)
            EXPECT_EQ (processor.getParameterAdaptor (position)->getModelIndex(), position);

        EXPECT_EQ (processor.getBypassParameter(), processor.getParameterAdaptor (masterBypass));
    }

    const ScopedWrapperType aax (juce::AudioProcessor::wrapperType_AAX);
    KestruneVeskZQAudioProcessor processor;

    struct Case
    {
        int position, modelIndex;
    };
    // Each pair is a host position and the model index found there. Position 9 holds model index
    // 11, while model index 9 sits at position 120, so the two numbers cannot be used for one
    // another.
    const Case cases[] = { { 9, 11 }, { 120, 9 }, { 118, 132 }, { 111, masterBypass } };

    for (const auto& c : cases)
        EXPECT_EQ (processor.getParameterAdaptor (c.position)->getModelIndex(), c.modelIndex) << c.position;

    // Bypass has to be the same adaptor object the host sees at its position, here 111 and in the
    // VST3 order masterBypass itself.
    EXPECT_EQ (processor.getBypassParameter(), processor.getParameterAdaptor (111));
}

// The editor's size and whether the smart-operations panel is open outlive every editor, but
// never enter the state a host saves.
TEST (KestruneVeskZQAudioProcessor, KeepsTheEditorsSizeAndPanelStateOutOfTheSavedState)
{
    KestruneVeskZQAudioProcessor processor;
    EXPECT_FALSE (*processor.getSmartOpsOpenFlag());
    // getIntAttribute gives 0 for an attribute that is not there, so 0 means no size has been kept
    // yet.
    EXPECT_EQ (processor.getEditorState().getIntAttribute ("width"), 0);
    EXPECT_EQ (processor.getEditorState().getIntAttribute ("height"), 0);

    juce::MemoryBlock before;
    processor.getStateInformation (before);

    *processor.getSmartOpsOpenFlag() = true;
    processor.getEditorState().setAttribute ("width", 1200);
    processor.getEditorState().setAttribute ("height", 700);

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    // Compares the blocks byte for byte, so saving twice with unchanged parameters must also give
    // identical data.
    EXPECT_EQ (after, before);

    KestruneVeskZQAudioProcessor restored;
    restored.setStateInformation (after.getData(), (int) after.getSize());
    EXPECT_FALSE (*restored.getSmartOpsOpenFlag());
    // Counts the attributes instead of reading width and height, so that nothing at all may have
    // come across with the state.
    EXPECT_EQ (restored.getEditorState().getNumAttributes(), 0);

    // Neither saving nor restoring another instance may disturb what this one keeps: flag and size
    // belong to the instance.
    EXPECT_TRUE (*processor.getSmartOpsOpenFlag());
    EXPECT_EQ (processor.getEditorState().getIntAttribute ("width"), 1200);
    EXPECT_EQ (processor.getEditorState().getIntAttribute ("height"), 700);
}
