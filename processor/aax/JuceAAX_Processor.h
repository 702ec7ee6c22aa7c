#pragma once

#include "processor/aax/AaxParameterRegistry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace AAXClasses
{
// The parameter object of one AAX plug-in instance. It owns the instance's processor, registers
// the processor's parameters with the host and carries parameter changes both ways. The host
// knows each parameter by its identifier: its position in the processor's parameter list (the
// host order) as decimal text, or "MasterBypassID" for the processor's bypass parameter.
class JuceAAX_Processor : public AaxEffectParameters, private juce::AudioProcessorListener
{
public:
    static constexpr const char* bypassIdentifier = "MasterBypassID";

    // Hosts that show parameters on hardware cope with no more steps than this.
    static constexpr int maximumSteps = 2048;

    // The host's creation function: a new product instance, created as an AAX instance.
    static std::unique_ptr<AaxEffectParameters> create();

    explicit JuceAAX_Processor (std::unique_ptr<juce::AudioProcessor> processor);
    ~JuceAAX_Processor() override;

    // Registers the parameters, then passes the processor's own changes on to the registry.
    void initialise (AaxParameterRegistry& registry) override;

    // Unknown identifiers and meters are ignored.
    void setParameterFromHost (const juce::String& identifier, float value) override;

    juce::AudioProcessor& getPluginInstance() noexcept { return *pluginInstance; }

    // The identifier of the parameter at a position of the processor's list; empty for a
    // meter, before initialise and outside the list.
    juce::String getParameterIdentifier (int position) const { return identifiers[position]; }

    // Parameters of a meter category become meters, read by the host after processing,
    // rather than parameters.
    static bool isMeter (const juce::AudioProcessorParameter& parameter) noexcept;
    const juce::Array<juce::AudioProcessorParameter*>& getMeters() const noexcept { return meters; }

private:
    void addAudioProcessorParameters();

    // The identifier of a registered parameter; null for a meter or a position outside the list.
    const juce::String* findRegisteredIdentifier (int position) const noexcept;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    std::unique_ptr<juce::AudioProcessor> pluginInstance;
    AaxParameterRegistry* registry = nullptr;

    // Filled once by initialise, read-only afterwards (also on the audio thread). One entry per
    // position of the processor's list, empty for a meter.
    juce::StringArray identifiers;
    juce::HashMap<juce::String, juce::AudioProcessorParameter*> registeredParameters;
    juce::Array<juce::AudioProcessorParameter*> meters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceAAX_Processor)
};
} // namespace AAXClasses
