/*
 * Registers the plug-in library with recording descriptors and checks what the host would see: the
 * identity, one component per supported stem format, and the IDs, properties and fields of each.
 * registerLibrary runs the whole path; describeAaxPlugIn runs the effect's part alone,
 * createAaxComponentDescriptor one component, and getBusesLayoutForMainFormats finds a full layout
 * for a pair of main formats. The description makes a temporary processor, so the process-wide
 * instance registry, instance names and wrapper type must be the same afterwards. The
 * compatibility settings are read from the settings file at registration, so tests write the file
 * first.
 */
#include "tests/processor/aax/AaxTestSupport.h"

#include "processor/InstanceRegistry.h"
#include "processor/ProductParameterIndex.h"
#include "processor/aax/JuceAAX_Processor.h"
#include "product/HostParameterOrder.h"
#include "product/KestruneVeskZQAudioProcessor.h"

#include <gtest/gtest.h>

using namespace aaxTest;
using processorTest::settingInFile;
using FieldKind = RecordingAaxComponentDescriptor::FieldKind;

namespace
{
struct ExpectedComponent
{
    AaxStemFormat format;                                 // in and out alike
    // One entry for each processing description in the order they are added: with the legacy
    // setting on, the legacy pair stands before the framework pair.
    std::vector<std::pair<juce::int32, juce::int32>> ids; // native and AudioSuite, per description
};

// Compares components and descriptions by position, so their order is part of what is checked.
void expectComponents (const RecordingAaxEffectDescriptor& effect, const std::vector<ExpectedComponent>& expected)
{
    // The counts are asserted first because the loops index by the expected sizes. A fatal failure
    // here leaves only this helper, and the calling test goes on.
    ASSERT_EQ (effect.components.size(), expected.size());
    EXPECT_EQ (effect.misuses, 0);

    for (size_t c = 0; c < expected.size(); ++c)
    {
        const auto& component = *effect.components[c];
        EXPECT_EQ (component.misuses, 0) << c;
        ASSERT_EQ (component.processingDescriptions.size(), expected[c].ids.size()) << c;

        for (size_t d = 0; d < expected[c].ids.size(); ++d)
        {
            const auto& properties = component.processingDescriptions[d];
            const auto where = "component " + std::to_string (c) + ", description " + std::to_string (d);

            EXPECT_EQ (property (properties, AaxProperty::nativePlugInId), expected[c].ids[d].first) << where;
            EXPECT_EQ (property (properties, AaxProperty::audioSuitePlugInId), expected[c].ids[d].second) << where;
            EXPECT_EQ (property (properties, AaxProperty::inputStemFormat), (juce::int32) expected[c].format) << where;
            EXPECT_EQ (property (properties, AaxProperty::outputStemFormat), (juce::int32) expected[c].format) << where;
            EXPECT_EQ (property (properties, AaxProperty::manufacturerId), kstq) << where;
            EXPECT_EQ (property (properties, AaxProperty::productId), kv27) << where;
            EXPECT_EQ (property (properties, AaxProperty::canBypass), 1) << where;
            EXPECT_EQ (property (properties, AaxProperty::multiMonoSupport), 1) << where;
            EXPECT_EQ (property (properties, AaxProperty::supportsSidechainInput), 1) << where;
        }
    }
}

// An effect descriptor that looks at the process while the description runs: when the names
// arrive, the temporary processor exists.
struct ObservingEffectDescriptor : RecordingAaxEffectDescriptor
{
    void addName (const juce::String& name) override
    {
        RecordingAaxEffectDescriptor::addName (name);
        instancesDuring = InstanceRegistry::getNumInstances();
        loadedAsDuring = juce::PluginHostType::getPluginLoadedAs();

        // The wrapper type picks the AAX instance out of whatever the registry holds. The model
        // index at position 9 shows which order that instance presents: in model order it is
        // simply 9.
        for (const auto& instanceName : InstanceRegistry::getInstanceNames())
            InstanceRegistry::withInstance (instanceName, [this] (KestruneAudioProcessor& processor) {
                if (processor.wrapperType == juce::AudioProcessor::wrapperType_AAX)
                {
                    ++aaxInstancesDuring;
                    modelIndexAtPosition9 = processor.getParameterAdaptor (9)->getModelIndex();
                }

                return true;
            });
    }

    // The starting values of -1, 0 and -1 match none of the expected results, so a description
    // that never adds a name fails the test instead of passing unobserved.
    int instancesDuring = -1;
    int aaxInstancesDuring = 0;
    int modelIndexAtPosition9 = -1;
    juce::AudioProcessor::WrapperType loadedAsDuring = juce::AudioProcessor::wrapperType_Undefined;
};

// Restores the framework's process-wide wrapper type after a test that set it.
struct ScopedLoadedAs
{
    explicit ScopedLoadedAs (juce::AudioProcessor::WrapperType type)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    }

    ~ScopedLoadedAs() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous; }

    // The initialiser runs before the constructor's body, so this holds the old value even though
    // the body overwrites it at once.
    const juce::AudioProcessor::WrapperType previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
};
} // namespace

TEST (AaxPlugInDescription, RegistersTheProductsIdentity)
{
    const auto collection = registerLibrary();

    ASSERT_EQ (collection->effects.size(), 1u);
    EXPECT_EQ (collection->misuses, 0);
    EXPECT_EQ (collection->effects.front().identifier, "com.Kestrune.KZVVeskZQ");
    EXPECT_EQ (collection->manufacturerName, "Kestrune");
    EXPECT_EQ (collection->packageNames, juce::StringArray ("KZV Vesk ZQ", "KZV Vesk ZQ"));

    // One byte per part of the version the processor reports.
    const auto parts = juce::StringArray::fromTokens (KestruneAudioProcessor::version, ".", "");
    ASSERT_EQ (parts.size(), 3);
    // The version packs one part per byte: 2.1.6 becomes 0x02, 0x01, 0x06, or 0x20106. The literal
    // pins the number itself, and the next check ties it to the version string, so a new version
    // needs the literal changed too.
    EXPECT_EQ (collection->packageVersion, 0x20106u);
    EXPECT_EQ (collection->packageVersion, (juce::uint32) ((parts[0].getIntValue() << 16)
                                                           | (parts[1].getIntValue() << 8) | parts[2].getIntValue()));

    const auto& effect = onlyEffect (*collection);
    EXPECT_EQ (effect.names, juce::StringArray ("KZV Vesk ZQ"));
    EXPECT_EQ (effect.categories, std::vector<juce::uint32> { 1u });
    EXPECT_TRUE (effect.meters.empty());
    EXPECT_NE (effect.effectParametersFactory, nullptr);
}

TEST (AaxPlugInDescription, WithBothSettingsOffOffersMonoAndStereoUnderTheFrameworksIds)
{
    const auto collection = registerLibrary();

    expectComponents (onlyEffect (*collection),
                      { { AaxStemFormat::mono, { { jcbb, jybb } } }, { AaxStemFormat::stereo, { { jccc, jycc } } } });
}

TEST (AaxPlugInDescription, WithTheLegacySettingOnAlsoAnswersToTheLegacyIdsFirst)
{
    writeAaxSettings ("1", "0");
    const auto collection = registerLibrary();

    // Each component keeps the framework IDs and gains the product's own in front of them: jcac
    // for mono, third in the product's list, and jcab for stereo, the second.
    expectComponents (onlyEffect (*collection), { { AaxStemFormat::mono, { { jcac, jyac }, { jcbb, jybb } } },
                                                  { AaxStemFormat::stereo, { { jcab, jyab }, { jccc, jycc } } } });
}

TEST (AaxPlugInDescription, FollowsTheSettingsFileAsItIsWhenTheHostRegisters)
{
    struct Case
    {
        const char* legacy;
        const char* stepped;
        size_t descriptionsPerComponent;
    };
    const Case cases[] = {
        { "0", "1", 1 }, // the stepped setting is the registration's, not the description's
        { "2", "0", 2 }, // any non-zero number is on
        { "0", "0", 1 },
        { "yes", "0", 1 }, // no leading digits: off
    };

    for (const auto& c : cases)
    {
        // Each case rewrites the file and registers again within one process, so a value cached
        // from an earlier case would fail a later one.
        writeAaxSettings (c.legacy, c.stepped);
        const auto collection = registerLibrary();
        const auto& effect = onlyEffect (*collection);

        ASSERT_EQ (effect.components.size(), 2u) << c.legacy;

        for (const auto* component : effect.components)
            EXPECT_EQ (component->processingDescriptions.size(), c.descriptionsPerComponent) << c.legacy;
    }
}

TEST (AaxPlugInDescription, EveryComponentDeclaresItsFieldsOnceWithAMonoSideChain)
{
    // The legacy setting gives each component two descriptions, so this also shows that the fields
    // are not declared a second time with the second one.
    writeAaxSettings ("1", "0");
    const auto collection = registerLibrary();
    const auto& effect = onlyEffect (*collection);
    ASSERT_EQ (effect.components.size(), 2u);

    using Field = RecordingAaxComponentDescriptor::Field;
    // Each entry gives the kind, the byte size and the meter IDs. The product has no meters, yet
    // meterTaps stays in the map as pointer-sized private data, so its field number is still
    // declared.
    const std::map<int, Field> expected {
        { (int) AaxAlgorithmField::inputChannels, { FieldKind::audioInput, 0, {} } },
        { (int) AaxAlgorithmField::outputChannels, { FieldKind::audioOutput, 0, {} } },
        { (int) AaxAlgorithmField::bufferSize, { FieldKind::bufferLength, 0, {} } },
        { (int) AaxAlgorithmField::bypass, { FieldKind::dataInPort, sizeof (juce::int32), {} } },
        { (int) AaxAlgorithmField::pluginInstance, { FieldKind::privateData, sizeof (void*), {} } },
        { (int) AaxAlgorithmField::preparedFlag, { FieldKind::privateData, sizeof (juce::int32), {} } },
        { (int) AaxAlgorithmField::meterTaps, { FieldKind::privateData, sizeof (void*), {} } },
        { (int) AaxAlgorithmField::sidechainBuffers, { FieldKind::sidechainInput, 0, {} } },
    };

    for (const auto* component : effect.components)
    {
        EXPECT_EQ (component->misuses, 0);
        // Comparing whole maps also catches a field that should not be there, which looking up the
        // expected ones would miss.
        EXPECT_TRUE (component->fields == expected);
    }
}

TEST (AaxPlugInDescription, SkipsFormatsTheHostDoesNotHandle)
{
    ScriptedAaxHostDescription host;
    // A refusal from the host removes a format the processor accepts, and a yes from the host does
    // not add one the processor refuses. Both must agree, which leaves mono alone.
    host.answers[AaxStemFormat::stereo] = false;
    host.answers[AaxStemFormat::surround702] = true; // confirmed, but the processor refuses it

    const auto collection = registerLibrary (&host);
    expectComponents (onlyEffect (*collection), { { AaxStemFormat::mono, { { jcbb, jybb } } } });
}

TEST (AaxPlugInDescription, DeletesItsTemporaryProcessorAndLeavesTheProcessAsItWas)
{
    // The second pass starts from a wrapper type other than undefined, so a description that
    // merely reset it to undefined would be caught.
    for (const auto loadedAs : { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_VST3 })
    {
        const ScopedLoadedAs announced (loadedAs);

        ObservingEffectDescriptor effect;
        describeAaxPlugIn (effect, nullptr);

        // While it ran, the one processor was an AAX instance presenting the AAX host order,
        // and the framework's announcement had already ended.
        EXPECT_EQ (effect.instancesDuring, 1);
        EXPECT_EQ (effect.aaxInstancesDuring, 1);
        EXPECT_EQ (effect.modelIndexAtPosition9, getLegacyParameterOrder()[9]);
        EXPECT_EQ (effect.loadedAsDuring, loadedAs);

        EXPECT_EQ (InstanceRegistry::getNumInstances(), 0);
        EXPECT_EQ (juce::PluginHostType::getPluginLoadedAs(), loadedAs);
    }

    // The next processor is created as nothing in particular, presents model order and is the
    // first of its name.
    KestruneVeskZQAudioProcessor next;
    EXPECT_EQ (next.wrapperType, juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (next.getParameterAdaptor (9)->getModelIndex(), 9);
    // The number 1 shows that the temporary processor gave its name back; a name still held would
    // push this one to a higher number.
    EXPECT_EQ (next.getInstanceName(), "KZV Vesk ZQ (1)");
}

TEST (AaxPlugInDescription, LeavesOtherInstancesAlone)
{
    // Stays alive through the registration, so the temporary processor has to come and go beside
    // another instance of the same product.
    KestruneVeskZQAudioProcessor existing;
    const auto namesBefore = InstanceRegistry::getInstanceNames();

    const auto collection = registerLibrary();

    EXPECT_EQ (InstanceRegistry::getInstanceNames(), namesBefore);
    EXPECT_EQ (existing.getInstanceName(), "KZV Vesk ZQ (1)");
}

TEST (AaxPlugInDescription, WritesTheMissingCompatibilitySettingsAsOff)
{
    processorTest::writeSettingsFile ("rendering", { { "always_highest_quality", "no" } });
    // Makes sure that the key really is absent at the start; otherwise the 0 found later could
    // have been there all along.
    ASSERT_EQ (settingInFile ("on_load", "AAX_useLegacyPluginID"), "<missing>");

    const auto collection = registerLibrary();

    EXPECT_EQ (settingInFile ("on_load", "AAX_useLegacyPluginID"), "0");
    EXPECT_EQ (settingInFile ("on_load", "AAX_stepped_force_old_behavior"), "0");
    // Adding the missing keys must keep what is already set in other sections.
    EXPECT_EQ (settingInFile ("rendering", "always_highest_quality"), "no");
    EXPECT_FALSE (KestruneAudioProcessor::isAaxUseLegacyPluginId());
    EXPECT_FALSE (KestruneAudioProcessor::isAaxSteppedForceOldBehavior());
}

//==============================================================================
TEST (AaxComponentDescriptor, CarriesTheIdsOfTheKindAskedForAndRecordsTheNativeOne)
{
    KestruneVeskZQAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    // The second input bus is the side-chain, mono even beside a stereo main.
    layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };

    RecordingAaxComponentDescriptor component;
    juce::Array<juce::int32> pluginIds;
    // The last argument picks the product's legacy IDs or the framework's, and the one before it
    // is the number of meters. Both calls add to the same component and the same list, so the
    // order of the calls is the order of the descriptions.
    createAaxComponentDescriptor (component, layout, processor, pluginIds, 0, true);
    createAaxComponentDescriptor (component, layout, processor, pluginIds, 0, false);

    ASSERT_EQ (component.processingDescriptions.size(), 2u);
    EXPECT_EQ (property (component.processingDescriptions[0], AaxProperty::nativePlugInId), jcab);
    EXPECT_EQ (property (component.processingDescriptions[0], AaxProperty::audioSuitePlugInId), jyab);
    EXPECT_EQ (property (component.processingDescriptions[1], AaxProperty::nativePlugInId), jccc);
    EXPECT_EQ (property (component.processingDescriptions[1], AaxProperty::audioSuitePlugInId), jycc);
    // Only native IDs are collected, one for each call; the AudioSuite ones are left out.
    EXPECT_EQ (pluginIds, juce::Array<juce::int32> (jcab, jccc));
    EXPECT_EQ (component.misuses, 0);
}

TEST (AaxComponentDescriptor, WithoutASideChainOrMetersKeepsTheirFieldsAsPlaceholders)
{
    KestruneVeskZQAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    // A disabled bus keeps its place in the layout but has no channels, so there is a second input
    // bus and still no side-chain.
    layout.inputBuses = { juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled() };
    layout.outputBuses = { juce::AudioChannelSet::mono() };

    RecordingAaxComponentDescriptor component;
    juce::Array<juce::int32> pluginIds;
    createAaxComponentDescriptor (component, layout, processor, pluginIds, 0, false);

    // The field is still declared, as private data instead of side-chain input. Since at() throws
    // for an absent key, a field left out altogether fails the test too.
    const auto sidechain = component.fields.at ((int) AaxAlgorithmField::sidechainBuffers);
    EXPECT_EQ (sidechain.kind, FieldKind::privateData);
    ASSERT_EQ (component.processingDescriptions.size(), 1u);
    EXPECT_EQ (property (component.processingDescriptions[0], AaxProperty::supportsSidechainInput), -1);
    EXPECT_EQ (property (component.processingDescriptions[0], AaxProperty::nativePlugInId), jcbb);
}

TEST (AaxComponentDescriptor, GivesEachMeterItsTap)
{
    KestruneVeskZQAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };

    RecordingAaxComponentDescriptor component;
    juce::Array<juce::int32> pluginIds;
    createAaxComponentDescriptor (component, layout, processor, pluginIds, 2, false);

    const auto meters = component.fields.at ((int) AaxAlgorithmField::meterTaps);
    EXPECT_EQ (meters.kind, FieldKind::meterTaps);
    // The IDs run on from a common base, one per meter, so two meters take two consecutive
    // numbers.
    EXPECT_EQ (meters.meterIds, (std::vector<juce::int32> { 0x4d657472, 0x4d657473 })); // 'Metr', 'Metr' + 1
}

//==============================================================================
TEST (AaxMainLayout, GivesTheProductAMonoSideChainWithEitherAcceptedPair)
{
    KestruneVeskZQAudioProcessor processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    struct Case
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    };
    // Equal mono or stereo mains are the only accepted pairs here; equal formats are not enough,
    // as 5.1 shows.
    const Case cases[] = {
        { mono, mono, true },
        { stereo, stereo, true },
        { mono, stereo, false },
        { stereo, mono, false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::disabled(), stereo, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        const auto where = c.in.getDescription() + " to " + c.out.getDescription();
        ASSERT_EQ (getBusesLayoutForMainFormats (processor, c.in, c.out, layout), c.accepted) << where;

        if (! c.accepted)
            continue;

        ASSERT_EQ (layout.inputBuses.size(), 2) << where;
        ASSERT_EQ (layout.outputBuses.size(), 1) << where;
        EXPECT_EQ (layout.getMainInputChannelSet(), c.in) << where;
        EXPECT_EQ (layout.getMainOutputChannelSet(), c.out) << where;
        EXPECT_EQ (layout.getChannelSet (true, 1), mono) << where;
    }
}

TEST (AaxMainLayout, FallsBackToTheMainsAloneWithoutASideChainBus)
{
    struct MainsOnly : aaxTest::PlainProcessor
    {
        MainsOnly()
            : PlainProcessor (BusesProperties()
                                  .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                  .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                  .withOutput ("Aux", juce::AudioChannelSet::stereo(), true))
        {
        }

        bool isBusesLayoutSupported (const BusesLayout& layouts) const override
        {
            // Looks at the main formats alone, so quadraphonic on both is accepted whatever the
            // Aux bus carries.
            return layouts.getMainInputChannelSet() == layouts.getMainOutputChannelSet();
        }
    };

    MainsOnly processor;
    juce::AudioProcessor::BusesLayout layout;
    const auto quad = juce::AudioChannelSet::quadraphonic();
    ASSERT_TRUE (getBusesLayoutForMainFormats (processor, quad, quad, layout));

    EXPECT_EQ (layout.inputBuses, juce::Array<juce::AudioChannelSet> (quad));
    // The Aux bus is kept as a disabled entry, not dropped, so the layout still has as many output
    // buses as the processor.
    EXPECT_EQ (layout.outputBuses, juce::Array<juce::AudioChannelSet> (quad, juce::AudioChannelSet::disabled()));
}
