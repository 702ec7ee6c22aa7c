#pragma once

#include "processor/aax/AaxStemFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

// What an AAX host offers a plug-in library while it registers the library's effects: the
// collection of effects, each effect's descriptor with its components, and the property maps
// that carry a processing description's identity. The host owns every object it hands out;
// references stay valid until the registration ends.
//
// These are this system's own interfaces, written from what the plug-in's description needs
// of the platform. AaxRecordingHost implements them by recording what it is told.

class AaxEffectGui;
class AaxEffectParameters;
class AaxParameterRegistry;

// Properties of a processing description. Values are 32-bit integers: four-character codes,
// stem formats (AaxStemFormat), and 0 or 1 for the switches.
enum class AaxProperty
{
    manufacturerId,
    productId,
    canBypass,
    inputStemFormat,
    outputStemFormat,
    nativePlugInId,
    audioSuitePlugInId,
    multiMonoSupport,
    supportsSidechainInput
};

// AAX effect categories (a bit set).
namespace AaxCategory
{
constexpr juce::uint32 eq = 0x1;
}

class AaxPropertyMap
{
public:
    virtual ~AaxPropertyMap() = default;

    // A property set again takes the new value.
    virtual void addProperty (AaxProperty property, juce::int32 value) = 0;
};

// One component: a layout of the fields the host fills for every processing call (the
// algorithm context) and one or more processing descriptions over that layout, each with its
// own properties. Declaring a field the component already has, with the same shape, changes
// nothing.
class AaxComponentDescriptor
{
public:
    virtual ~AaxComponentDescriptor() = default;

    virtual void addAudioInput (int field) = 0;
    virtual void addAudioOutput (int field) = 0;
    virtual void addBufferLength (int field) = 0;
    virtual void addSidechainInput (int field) = 0;

    // A field the host writes between processing calls (a parameter packet such as bypass).
    virtual void addDataInPort (int field, size_t bytes) = 0;

    // A field the host keeps untouched for the plug-in.
    virtual void addPrivateData (int field, size_t bytes) = 0;

    // One meter value per meter id, written by the plug-in.
    virtual void addMeterTaps (int field, const std::vector<juce::int32>& meterIds) = 0;

    virtual AaxPropertyMap& newPropertyMap() = 0;

    // A processing description over this component's fields, identified by the properties.
    virtual void addProcessingDescription (const AaxPropertyMap& properties) = 0;
};

// The host's function that creates the parameter object of one plug-in instance.
using AaxEffectParametersFactory = std::unique_ptr<AaxEffectParameters> (*)();

// The host's function that creates the user interface of one plug-in instance.
using AaxEffectGuiFactory = std::unique_ptr<AaxEffectGui> (*)();

class AaxEffectDescriptor
{
public:
    virtual ~AaxEffectDescriptor() = default;

    virtual void addName (const juce::String& name) = 0;
    virtual void addCategory (juce::uint32 category) = 0;
    virtual void addMeterDescription (juce::int32 meterId, const juce::String& name,
                                      juce::AudioProcessorParameter::Category meterCategory) = 0;
    virtual void setEffectParametersFactory (AaxEffectParametersFactory factory) = 0;
    virtual void setEffectGuiFactory (AaxEffectGuiFactory factory) = 0;

    // A new, empty component; it belongs to the effect once added.
    virtual AaxComponentDescriptor& newComponentDescriptor() = 0;
    virtual void addComponent (AaxComponentDescriptor& component) = 0;
};

// What the host says about itself while it registers a library.
class AaxHostDescription
{
public:
    virtual ~AaxHostDescription() = default;

    // Whether the host handles a stem format; nothing when it does not say.
    virtual std::optional<bool> supportsStemFormat (AaxStemFormat format) const = 0;
};

class AaxCollection
{
public:
    virtual ~AaxCollection() = default;

    // Null when the host describes nothing of itself.
    virtual const AaxHostDescription* getHostDescription() const = 0;

    virtual AaxEffectDescriptor& newEffectDescriptor() = 0;
    virtual void addEffect (const juce::String& identifier, AaxEffectDescriptor& effect) = 0;

    virtual void setManufacturerName (const juce::String& name) = 0;
    virtual void addPackageName (const juce::String& name) = 0;
    virtual void setPackageVersion (juce::uint32 version) = 0;
};
