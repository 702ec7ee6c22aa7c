#pragma once

#include "processor/aax/AaxDescriptionInterfaces.h"
#include "processor/aax/AaxEffectGui.h"
#include "processor/aax/AaxParameterRegistry.h"

#include <map>
#include <mutex>
#include <vector>

// A host of our own for the AAX interfaces: it keeps everything the plug-in tells it, for the
// tests (and anyone checking a description) to read back. Description objects are used on one
// thread; the parameter registry may be told of changes on any thread.

class RecordingAaxPropertyMap : public AaxPropertyMap
{
public:
    void addProperty (AaxProperty property, juce::int32 value) override;

    std::map<AaxProperty, juce::int32> properties;
};

class RecordingAaxComponentDescriptor : public AaxComponentDescriptor
{
public:
    enum class FieldKind
    {
        audioInput,
        audioOutput,
        bufferLength,
        sidechainInput,
        dataInPort,
        privateData,
        meterTaps
    };

    struct Field
    {
        FieldKind kind = FieldKind::privateData;
        size_t bytes = 0;
        std::vector<juce::int32> meterIds;

        bool operator== (const Field& other) const;
    };

    void addAudioInput (int field) override;
    void addAudioOutput (int field) override;
    void addBufferLength (int field) override;
    void addSidechainInput (int field) override;
    void addDataInPort (int field, size_t bytes) override;
    void addPrivateData (int field, size_t bytes) override;
    void addMeterTaps (int field, const std::vector<juce::int32>& meterIds) override;
    AaxPropertyMap& newPropertyMap() override;
    void addProcessingDescription (const AaxPropertyMap& properties) override;

    // The algorithm context by field index.
    std::map<int, Field> fields;

    // Fields declared again with another shape (the first shape stays), and processing
    // descriptions given a property map this component did not make: both plug-in errors.
    int misuses = 0;

    // The properties of each processing description, in the order they were added.
    std::vector<std::map<AaxProperty, juce::int32>> processingDescriptions;

private:
    void declare (int field, const Field& shape);

    std::vector<std::unique_ptr<RecordingAaxPropertyMap>> propertyMaps;
};

class RecordingAaxEffectDescriptor : public AaxEffectDescriptor
{
public:
    struct Meter
    {
        juce::int32 id = 0;
        juce::String name;
        juce::AudioProcessorParameter::Category category {};
    };

    void addName (const juce::String& name) override;
    void addCategory (juce::uint32 category) override;
    void addMeterDescription (juce::int32 meterId, const juce::String& name,
                              juce::AudioProcessorParameter::Category meterCategory) override;
    void setEffectParametersFactory (AaxEffectParametersFactory factory) override;
    void setEffectGuiFactory (AaxEffectGuiFactory factory) override;
    AaxComponentDescriptor& newComponentDescriptor() override;
    void addComponent (AaxComponentDescriptor& component) override;

    juce::StringArray names;
    std::vector<juce::uint32> categories;
    std::vector<Meter> meters;
    AaxEffectParametersFactory effectParametersFactory = nullptr;
    AaxEffectGuiFactory effectGuiFactory = nullptr;

    // The components added, in order.
    std::vector<RecordingAaxComponentDescriptor*> components;

    // Components added that this descriptor did not make, or added twice.
    int misuses = 0;

private:
    std::vector<std::unique_ptr<RecordingAaxComponentDescriptor>> createdComponents;
};

// A host's answers about the stem formats it handles, set up front; silent about the rest.
class ScriptedAaxHostDescription : public AaxHostDescription
{
public:
    std::optional<bool> supportsStemFormat (AaxStemFormat format) const override;

    std::map<AaxStemFormat, bool> answers;
};

class RecordingAaxCollection : public AaxCollection
{
public:
    // host: what the host says of itself; null for a host that says nothing.
    explicit RecordingAaxCollection (const AaxHostDescription* host = nullptr);

    const AaxHostDescription* getHostDescription() const override { return hostDescription; }
    AaxEffectDescriptor& newEffectDescriptor() override;
    void addEffect (const juce::String& identifier, AaxEffectDescriptor& effect) override;
    void setManufacturerName (const juce::String& name) override;
    void addPackageName (const juce::String& name) override;
    void setPackageVersion (juce::uint32 version) override;

    struct Effect
    {
        juce::String identifier;
        RecordingAaxEffectDescriptor* descriptor = nullptr;
    };

    std::vector<Effect> effects;
    juce::String manufacturerName;
    juce::StringArray packageNames;
    juce::uint32 packageVersion = 0;

    // Effects added that this collection did not make.
    int misuses = 0;

private:
    const AaxHostDescription* hostDescription;
    std::vector<std::unique_ptr<RecordingAaxEffectDescriptor>> createdEffects;
};

// A host window that keeps the sizes the view asked for; it accepts them unless told to refuse.
class RecordingAaxViewContainer : public AaxViewContainer
{
public:
    explicit RecordingAaxViewContainer (void* window = nullptr) : nativeWindow (window) {}

    void* getNativeWindow() override { return nativeWindow; }
    bool setViewSize (int width, int height) override;

    void* nativeWindow;
    bool refuseSizes = false;

    // Every size asked for, accepted or not, oldest first.
    std::vector<juce::Point<int>> requestedSizes;
};

class RecordingAaxParameterRegistry : public AaxParameterRegistry
{
public:
    struct Notification
    {
        enum class Kind
        {
            changed,
            touchBegan,
            touchEnded
        };

        Kind kind = Kind::changed;
        juce::String identifier;
        float value = 0.0f; // for changed only
    };

    void addParameter (const AaxParameterDescription& parameter) override;
    void parameterChangedByPlugIn (const juce::String& identifier, float value) override;
    void beginParameterTouch (const juce::String& identifier) override;
    void endParameterTouch (const juce::String& identifier) override;

    // The registered parameters in registration order.
    const std::vector<AaxParameterDescription>& getParameters() const noexcept { return parameters; }

    // The registered parameter with the identifier; null when there is none.
    const AaxParameterDescription* findParameter (const juce::String& identifier) const;

    // The notifications since the last call, oldest first.
    std::vector<Notification> takeNotifications();

    // Notifications naming a parameter that was never registered.
    int getUnknownIdentifierCount() const;

private:
    void notify (Notification notification);

    std::vector<AaxParameterDescription> parameters;

    mutable std::mutex mutex;
    std::vector<Notification> notifications;
    int unknownIdentifiers = 0;
};
