#pragma once

#include "processor/aax/AaxDescriptionInterfaces.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The AAX deliverable's description of itself, asked for by the host when it registers the
// library: the effect's identity, one component per pair of main input and output formats that
// the processor accepts, and per component the processing descriptions whose plug-in IDs
// sessions refer to. Two settings of section "on_load" steer it, as the latest processor
// constructed read them: with "AAX_useLegacyPluginID" every component also answers to the
// product's legacy plug-in IDs (KestruneVeskZQAudioProcessor::getAAXPluginIDForMainBusConfig),
// and "AAX_stepped_force_old_behavior" is the parameter registration's (JuceAAX_Processor).

// The fields of every component's algorithm context, in the order the processing call sees
// them.
enum class AaxAlgorithmField : int
{
    inputChannels,
    outputChannels,
    bufferSize,
    bypass,
    pluginInstance,
    preparedFlag,
    meterTaps,
    sidechainBuffers
};

// The library's one effect, its identity and its package.
void getAaxEffectDescriptions (AaxCollection& collection);

// Describes the effect, from a temporary processor created as an AAX instance (so its
// constructor reads the two settings) and deleted again before this returns: its names and
// components, and the host's creation functions for an instance's parameter object
// (JuceAAX_Processor) and for its user interface (JuceAAX_GUI). host may be null.
void describeAaxPlugIn (AaxEffectDescriptor& descriptor, const AaxHostDescription* host);

// Fills one processing description of a component for a full buses layout: the component's
// fields and the properties with the plug-in IDs. With legacy set, the IDs are the processor's
// own (its override of the framework's rule); otherwise the framework's rule. The native ID is
// appended to pluginIds, the IDs in use.
void createAaxComponentDescriptor (AaxComponentDescriptor& component, const juce::AudioProcessor::BusesLayout& layout,
                                   juce::AudioProcessor& processor, juce::Array<juce::int32>& pluginIds, int numMeters,
                                   bool legacy);

// A host handles a format when it says so; when it says nothing, it handles the formats that
// need no confirmation.
bool hostHandlesStemFormat (AaxStemFormat format, const AaxHostDescription* host);

// The processor's full layout for a pair of main formats: every other bus disabled, except a
// mono side chain (the only side chain AAX has) where the processor accepts one. False when
// the processor accepts neither.
bool getBusesLayoutForMainFormats (const juce::AudioProcessor& processor, const juce::AudioChannelSet& mainInput,
                                   const juce::AudioChannelSet& mainOutput, juce::AudioProcessor::BusesLayout& layout);

// The id of the meter at an index among the processor's meters.
juce::int32 getAaxMeterId (int meterIndex) noexcept;
