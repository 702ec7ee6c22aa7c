/*
 * Mirrors a processor's parameters into the host's registry and carries changes between them.
 * initialise walks the parameter list once, sorting meters from parameters and recording an
 * identifier for each position. From then on the host's changes look a parameter up by identifier,
 * while the processor's listener callbacks turn a list position back into an identifier. The
 * callbacks use the registry pointer without a check, so they rely on initialise having set it
 * before the object starts listening.
 */
#include "processor/aax/JuceAAX_Processor.h"

#include "processor/KestruneAudioProcessor.h"
#include "processor/aax/AaxPlugInInstance.h"

namespace AAXClasses
{
namespace
{
// The framework's parameter categories keep their group in the upper 16 bits; group 2 holds
// the meters.
constexpr int meterCategoryGroup = 2;

// What the framework asks a parameter's name for: the host's limits for a name and for its
// shortened form.
constexpr int nameLength = 31;
constexpr int shortenedNameLength = 4;
} // namespace

std::unique_ptr<AaxEffectParameters> JuceAAX_Processor::create()
{
    return std::make_unique<JuceAAX_Processor> (createAaxPlugInInstance());
}

JuceAAX_Processor::JuceAAX_Processor (std::unique_ptr<juce::AudioProcessor> processor)
    : pluginInstance (std::move (processor))
{
    jassert (pluginInstance != nullptr);
}

JuceAAX_Processor::~JuceAAX_Processor()
{
    // Runs whether or not initialise was called; JUCE ignores the removal of a listener that was
    // not added.
    pluginInstance->removeListener (this);
}

bool JuceAAX_Processor::isMeter (const juce::AudioProcessorParameter& parameter) noexcept
{
    // The category is widened to unsigned before masking and shifting. A category of 0x20001 gives
    // 2 and is a meter; 0x00001 gives 0 and is not.
    return (((juce::uint32) parameter.getCategory() & 0xffff0000u) >> 16) == meterCategoryGroup;
}

void JuceAAX_Processor::initialise (AaxParameterRegistry& hostRegistry)
{
    jassert (registry == nullptr);
    registry = &hostRegistry;

    // Listening starts only after registration, so a callback finds the registry pointer and the
    // complete identifier list in place.
    addAudioProcessorParameters();
    pluginInstance->addListener (this);
}

void JuceAAX_Processor::addAudioProcessorParameters()
{
    const auto* bypass = pluginInstance->getBypassParameter();

    // Hosts that recorded stepped parameters as continuous automation keep reading them so.
    const bool stepsAsContinuous = KestruneAudioProcessor::isAaxSteppedForceOldBehavior();

    const auto& parameters = pluginInstance->getParameters();

    for (int position = 0; position < parameters.size(); ++position)
    {
        auto* parameter = parameters[position];

        if (isMeter (*parameter))
        {
            meters.add (parameter);
            // The empty entry keeps the list aligned with the processor's positions. With a meter
            // at position 2 the identifiers run "0", "1", empty, "3"; without the entry, later
            // callbacks would report the wrong parameter.
            identifiers.add ({});
            continue;
        }

        const bool isBypass = parameter == bypass;
        // The text comes from the position, so moving a parameter in the processor's list changes
        // the identifier the host knows it by.
        const juce::String identifier = isBypass ? juce::String (bypassIdentifier) : juce::String (position);
        identifiers.add (identifier);
        registeredParameters.set (identifier, parameter);

        AaxParameterDescription description;
        description.identifier = identifier;
        description.name = parameter->getName (nameLength);
        description.shortenedName = parameter->getName (shortenedNameLength);
        description.defaultValue = parameter->getDefaultValue();
        description.automatable = parameter->isAutomatable();
        // JUCE's default step count for a parameter that defines none is 0x7fffffff, which this
        // brings down to 2048; a switch with 2 steps keeps them.
        description.numberOfSteps = std::min (parameter->getNumSteps(), maximumSteps);
        description.type = parameter->isDiscrete() && ! stepsAsContinuous ? AaxParameterDescription::Type::discrete
                                                                          : AaxParameterDescription::Type::continuous;
        description.orientation = parameter->isOrientationInverted() ? AaxParameterDescription::reversedOrientation
                                                                     : AaxParameterDescription::defaultOrientation;
        description.receivesHostBypass = isBypass;

        registry->addParameter (description);
    }
}

void JuceAAX_Processor::setParameterFromHost (const juce::String& identifier, float value)
{
    // The map yields null for an identifier it does not hold, which covers meters too, as they are
    // not entered. setValue, unlike setValueNotifyingHost, does not itself send the host's change
    // back through the listeners.
    if (auto* parameter = registeredParameters[identifier])
        parameter->setValue (value);
}

const juce::String* JuceAAX_Processor::findRegisteredIdentifier (int position) const noexcept
{
    // The range test comes first because getReference needs a valid position; -1 or a position
    // past the end gives null. Before initialise the list is empty and every position does.
    if (! juce::isPositiveAndBelow (position, identifiers.size()) || identifiers.getReference (position).isEmpty())
        return nullptr;

    // The pointer leads into the list itself, so it holds only as long as the list does not
    // change, which is the case after initialise.
    return &identifiers.getReference (position);
}

void JuceAAX_Processor::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    if (const auto* identifier = findRegisteredIdentifier (parameterIndex))
        registry->parameterChangedByPlugIn (*identifier, newValue);
}

void JuceAAX_Processor::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&)
{
    // Latency and display changes go to the host's controller, which this layer does not
    // stand in for.
}

void JuceAAX_Processor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (const auto* identifier = findRegisteredIdentifier (parameterIndex))
        registry->beginParameterTouch (*identifier);
}

void JuceAAX_Processor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (const auto* identifier = findRegisteredIdentifier (parameterIndex))
        registry->endParameterTouch (*identifier);
}
} // namespace AAXClasses
