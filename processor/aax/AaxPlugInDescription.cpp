/*
 * Tells the host what the library holds and in which channel formats it can run.
 * getAaxEffectDescriptions takes an effect descriptor from the collection, has describeAaxPlugIn
 * fill it from a temporary processor, then adds it together with the package data.
 * describeAaxPlugIn tries input formats against output formats; a pair that passes the host's
 * answer and the processor's layout check becomes a component with one or two processing
 * descriptions. The meter count and the list of native IDs in use are passed into each of those
 * descriptions, so the meters have to be counted before the first component is made.
 */
#include "processor/aax/AaxPlugInDescription.h"

#include "processor/KestruneAudioProcessor.h"
#include "processor/aax/AaxIdentity.h"
#include "processor/aax/AaxPlugInInstance.h"
#include "processor/aax/JuceAAX_GUI.h"
#include "processor/aax/JuceAAX_Processor.h"

#include <vector>

namespace
{
int fieldIndex (AaxAlgorithmField field) noexcept
{
    // The component calls take a plain int, to which a scoped enum does not convert by itself. The
    // enumerators count from zero, so inputChannels gives 0 and sidechainBuffers gives 7.
    return (int) field;
}

// The formats a description walks through for one direction: every format when the processor
// has a bus there, otherwise none.
std::vector<AaxStemFormat> getCandidateFormats (const juce::AudioProcessor& processor, bool isInput)
{
    // One entry rather than an empty list: for a processor without inputs the outer loop of
    // describeAaxPlugIn still has to run once, or no output format would be tried.
    if (processor.getBusCount (isInput) == 0)
        return { AaxStemFormat::none };

    return { aaxStemFormats.begin(), aaxStemFormats.end() };
}

// The meters among the processor's parameters, each described to the host; returns how many.
int addMeterDescriptions (const juce::AudioProcessor& processor, AaxEffectDescriptor& descriptor)
{
    int numMeters = 0;

    // The counter advances for meters alone, so IDs follow the position among the meters, not
    // among the parameters. If parameters 1, 4 and 5 are meters, they get indices 0, 1 and 2.
    // createAaxComponentDescriptor relies on this to rebuild the same IDs from the count.
    for (const auto* parameter : processor.getParameters())
        if (AAXClasses::JuceAAX_Processor::isMeter (*parameter))
            descriptor.addMeterDescription (getAaxMeterId (numMeters++), parameter->getName (1024),
                                            parameter->getCategory());

    return numMeters;
}

// The qualified call switches off virtual dispatch, so an override in the processor's class is not
// reached.
juce::int32 getDefaultPlugInId (const juce::AudioProcessor& processor, const juce::AudioProcessor::BusesLayout& layout,
                                bool forAudioSuite)
{
    // The framework's rule, whatever the product makes of it.
    return processor.juce::AudioProcessor::getAAXPluginIDForMainBusConfig (
        layout.getMainInputChannelSet(), layout.getMainOutputChannelSet(), forAudioSuite);
}

juce::int32 getProductPlugInId (const juce::AudioProcessor& processor, const juce::AudioProcessor::BusesLayout& layout,
                                bool forAudioSuite)
{
    // This call is virtual and lands in the product's override. Without one it would give the same
    // ID as getDefaultPlugInId, and no legacy description would be made.
    return processor.getAAXPluginIDForMainBusConfig (layout.getMainInputChannelSet(), layout.getMainOutputChannelSet(),
                                                     forAudioSuite);
}
} // namespace

juce::int32 getAaxMeterId (int meterIndex) noexcept
{
    // Consecutive IDs from one base code: meter 0 has the code itself, meter 2 the code plus 2.
    return AaxIdentity::fourCharCode ("Metr") + meterIndex;
}

void getAaxEffectDescriptions (AaxCollection& collection)
{
    auto& descriptor = collection.newEffectDescriptor();
    // The host description may be null; it is only passed through to hostHandlesStemFormat, which
    // checks for that.
    describeAaxPlugIn (descriptor, collection.getHostDescription());
    collection.addEffect (AaxIdentity::effectIdentifier, descriptor);

    collection.setManufacturerName (AaxIdentity::manufacturerName);

    // Once as the plug-in's description and once as its name: both are the product name.
    collection.addPackageName (AaxIdentity::packageName);
    collection.addPackageName (AaxIdentity::packageName);

    collection.setPackageVersion (AaxIdentity::packageVersion);
}

void describeAaxPlugIn (AaxEffectDescriptor& descriptor, const AaxHostDescription* host)
{
    // Deleted when the description is done.
    const auto plugin = createAaxPlugInInstance();

    auto names = plugin->getAlternateDisplayNames();
    names.insert (0, AaxIdentity::plugInName);
    // The product name went in first, and the first of several equal names stays, so it keeps the
    // front place even if the alternates repeat it. The comparison is case-sensitive: names
    // differing only in case both remain.
    names.removeDuplicates (false);

    for (const auto& name : names)
        descriptor.addName (name);

    descriptor.addCategory (AaxIdentity::category);
    const int numMeters = addMeterDescriptions (*plugin, descriptor);
    descriptor.setEffectParametersFactory (&AAXClasses::JuceAAX_Processor::create);
    descriptor.setEffectGuiFactory (&AAXClasses::JuceAAX_GUI::create);

    const bool useLegacyIds = KestruneAudioProcessor::isAaxUseLegacyPluginId();
    // Shared by all components, so the assertion in createAaxComponentDescriptor also catches an
    // ID repeated between two format pairs.
    juce::Array<juce::int32> pluginIds;

    for (const auto inputFormat : getCandidateFormats (*plugin, true))
    {
        for (const auto outputFormat : getCandidateFormats (*plugin, false))
        {
            // One format the host does not handle is enough to drop the pair.
            if (! hostHandlesStemFormat (inputFormat, host) || ! hostHandlesStemFormat (outputFormat, host))
                continue;

            juce::AudioProcessor::BusesLayout layout;

            if (! getBusesLayoutForMainFormats (*plugin, getChannelSetForStemFormat (inputFormat),
                                                getChannelSetForStemFormat (outputFormat), layout))
                continue;

            // Requested only after both checks, so a rejected pair leaves no empty component
            // behind.
            auto& component = descriptor.newComponentDescriptor();

            // Sessions saved with the legacy IDs find the component under them, ahead of the
            // framework's.
            if (useLegacyIds
                && getProductPlugInId (*plugin, layout, false) != getDefaultPlugInId (*plugin, layout, false))
                createAaxComponentDescriptor (component, layout, *plugin, pluginIds, numMeters, true);

            // After a legacy description this declares the same fields on the same component a
            // second time, with equal shapes because layout and numMeters are unchanged; only the
            // plug-in IDs differ. Had the product's native ID equalled the framework's, two calls
            // would have added it twice, hence the comparison above.
            createAaxComponentDescriptor (component, layout, *plugin, pluginIds, numMeters, false);
            descriptor.addComponent (component);
        }
    }

    // An empty list means no format pair got through, and the effect would have no component.
    jassert (! pluginIds.isEmpty());
}

void createAaxComponentDescriptor (AaxComponentDescriptor& component, const juce::AudioProcessor::BusesLayout& layout,
                                   juce::AudioProcessor& processor, juce::Array<juce::int32>& pluginIds, int numMeters,
                                   bool legacy)
{
    component.addAudioInput (fieldIndex (AaxAlgorithmField::inputChannels));
    component.addAudioOutput (fieldIndex (AaxAlgorithmField::outputChannels));
    component.addBufferLength (fieldIndex (AaxAlgorithmField::bufferSize));
    component.addDataInPort (fieldIndex (AaxAlgorithmField::bypass), sizeof (juce::int32));
    component.addPrivateData (fieldIndex (AaxAlgorithmField::pluginInstance), sizeof (void*));
    component.addPrivateData (fieldIndex (AaxAlgorithmField::preparedFlag), sizeof (juce::int32));

    // The context has no gaps: without meters or a side chain, a placeholder takes the field.
    if (numMeters > 0)
    {
        std::vector<juce::int32> meterIds;

        // These must be the IDs that addMeterDescriptions gave the host, and both come from
        // getAaxMeterId. With three meters they are the base code plus 0, 1 and 2.
        for (int i = 0; i < numMeters; ++i)
            meterIds.push_back (getAaxMeterId (i));

        component.addMeterTaps (fieldIndex (AaxAlgorithmField::meterTaps), meterIds);
    }
    else
    {
        component.addPrivateData (fieldIndex (AaxAlgorithmField::meterTaps), sizeof (void*));
    }

    // Input bus 1 is the side chain, and getBusesLayoutForMainFormats leaves it either mono or
    // disabled. With a single input bus the lookup yields an empty set, which counts as no side
    // chain.
    const bool hasSidechain = layout.getChannelSet (true, 1) == juce::AudioChannelSet::mono();

    if (hasSidechain)
        component.addSidechainInput (fieldIndex (AaxAlgorithmField::sidechainBuffers));
    else
        component.addPrivateData (fieldIndex (AaxAlgorithmField::sidechainBuffers), sizeof (void*));

    const auto nativeId =
        legacy ? getProductPlugInId (processor, layout, false) : getDefaultPlugInId (processor, layout, false);
    const auto audioSuiteId =
        legacy ? getProductPlugInId (processor, layout, true) : getDefaultPlugInId (processor, layout, true);

    // Two descriptions under one ID would leave the host unable to tell them apart.
    jassert (! pluginIds.contains (nativeId));
    pluginIds.add (nativeId);

    auto& properties = component.newPropertyMap();
    properties.addProperty (AaxProperty::manufacturerId, AaxIdentity::manufacturerId);
    properties.addProperty (AaxProperty::productId, AaxIdentity::productId);
    properties.addProperty (AaxProperty::canBypass, AaxIdentity::canBypass ? 1 : 0);
    // The layout carries channel sets, so the main ones are translated back into formats. A
    // disabled main input, as a processor without input buses has, comes out as none.
    properties.addProperty (AaxProperty::inputStemFormat,
                            (juce::int32) getStemFormatForChannelSet (layout.getMainInputChannelSet()));
    properties.addProperty (AaxProperty::outputStemFormat,
                            (juce::int32) getStemFormatForChannelSet (layout.getMainOutputChannelSet()));
    properties.addProperty (AaxProperty::nativePlugInId, nativeId);
    properties.addProperty (AaxProperty::audioSuitePlugInId, audioSuiteId);
    properties.addProperty (AaxProperty::multiMonoSupport, AaxIdentity::supportsMultiMono ? 1 : 0);

    if (hasSidechain)
        properties.addProperty (AaxProperty::supportsSidechainInput, 1);

    // The map goes over last, once it is complete: RecordingAaxComponentDescriptor copies the
    // properties at this call, so later additions would not show.
    component.addProcessingDescription (properties);
}

bool hostHandlesStemFormat (AaxStemFormat format, const AaxHostDescription* host)
{
    // An explicit no wins even for a format that needs no confirmation. A null host is treated
    // like a silent one, and both fall through to the general rule.
    if (host != nullptr)
        if (const auto answer = host->supportsStemFormat (format))
            return *answer;

    return ! needsHostConfirmation (format);
}

bool getBusesLayoutForMainFormats (const juce::AudioProcessor& processor, const juce::AudioChannelSet& mainInput,
                                   const juce::AudioChannelSet& mainOutput, juce::AudioProcessor::BusesLayout& layout)
{
    juce::AudioProcessor::BusesLayout mainsOnly;

    // The layout needs one entry per bus of the processor. With three input buses and a stereo
    // main it is stereo, disabled, disabled; with no input bus the list stays empty and mainInput
    // goes unused.
    for (int bus = 0; bus < processor.getBusCount (true); ++bus)
        mainsOnly.inputBuses.add (bus == 0 ? mainInput : juce::AudioChannelSet::disabled());

    for (int bus = 0; bus < processor.getBusCount (false); ++bus)
        mainsOnly.outputBuses.add (bus == 0 ? mainOutput : juce::AudioChannelSet::disabled());

    // The side chain variant is tried first, so a processor accepting both layouts gets the side
    // chain. In the three-bus example this asks for stereo, mono, disabled before falling back to
    // the mains alone.
    if (mainsOnly.inputBuses.size() > 1)
    {
        auto withSidechain = mainsOnly;
        withSidechain.inputBuses.getReference (1) = juce::AudioChannelSet::mono();

        if (processor.checkBusesLayoutSupported (withSidechain))
        {
            layout = withSidechain;
            return true;
        }
    }

    // On failure the caller's layout is left untouched; it is written only just before returning
    // true.
    if (! processor.checkBusesLayoutSupported (mainsOnly))
        return false;

    layout = mainsOnly;
    return true;
}
