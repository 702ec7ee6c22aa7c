#include "processor/KestruneAudioProcessorParameter.h"

#include "platform/RealtimeThread.h"

KestruneAudioProcessor::KestruneAudioProcessorParameter::KestruneAudioProcessorParameter (
    KestruneAudioProcessor& ownerProcessor, int index)
    : owner (ownerProcessor), modelIndex (index)
{
}

Parameter& KestruneAudioProcessor::KestruneAudioProcessorParameter::modelParameter() const
{
    return owner.stateController.getManager().getParameter (modelIndex);
}

bool KestruneAudioProcessor::KestruneAudioProcessorParameter::hasStyle (int flag) const
{
    return (modelParameter().getStyle() & flag) != 0;
}

float KestruneAudioProcessor::KestruneAudioProcessorParameter::getValue() const
{
    return owner.stateController.toHostValue (modelIndex, modelParameter().getNormalisedValue());
}

void KestruneAudioProcessor::KestruneAudioProcessorParameter::setValue (float hostValue)
{
    if (! std::isfinite (hostValue))
        return;

    if (owner.hostEchoes.isStaleEcho (modelIndex, hostValue))
    {
        owner.refuseStaleHostEcho (modelIndex, hostValue);
        return;
    }

    const float normalised = juce::jlimit (0.0f, 1.0f, owner.stateController.fromHostValue (modelIndex, hostValue));

    // The host already knows the value: every consumer but the host is told.
    auto& parameter = modelParameter();
    parameter.setNormalisedValue (normalised, false, ParameterChange::allPendingExceptHost);
    owner.hostKnows (modelIndex, normalised);
    owner.followLimits (modelIndex);

    // A value the parameter's limits hold back (a shelf's Q below 0.3) is not the one the host
    // set: it is told the one that holds, as of any change.
    if (parameter.getNormalisedValue() != normalised)
        owner.requestHostNotice (modelIndex);

    // A value whose application prepares the engine, which a block leaves to the message
    // thread, is applied here when no block runs, so that the next block plays it: never on a
    // real-time thread, which may be the host's audio thread between blocks.
    if (owner.applicationPreparesEngine (modelIndex) && ! platform::isRealtimeThread())
        owner.applyChangesUnlessProcessing();
}

float KestruneAudioProcessor::KestruneAudioProcessorParameter::getDefaultValue() const
{
    const auto& p = modelParameter();
    return owner.stateController.toHostValue (modelIndex, p.convertToNormalised (p.getDefaultValue()));
}

juce::String KestruneAudioProcessor::KestruneAudioProcessorParameter::getName (int) const
{
    return modelParameter().getName();
}

juce::String KestruneAudioProcessor::KestruneAudioProcessorParameter::getLabel() const
{
    return modelParameter().getUnit();
}

int KestruneAudioProcessor::KestruneAudioProcessorParameter::getNumSteps() const
{
    const int steps = modelParameter().getNumSteps();
    return steps != 0 ? steps : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool KestruneAudioProcessor::KestruneAudioProcessorParameter::isDiscrete() const
{
    return modelParameter().getNumSteps() != 0;
}

bool KestruneAudioProcessor::KestruneAudioProcessorParameter::isBoolean() const
{
    return modelParameter().getNumSteps() == 2;
}

juce::String KestruneAudioProcessor::KestruneAudioProcessorParameter::getText (float hostValue, int) const
{
    const float normalised = juce::jlimit (0.0f, 1.0f, owner.stateController.fromHostValue (modelIndex, hostValue));
    return modelParameter().getTextForNormalised (normalised);
}

float KestruneAudioProcessor::KestruneAudioProcessorParameter::getValueForText (const juce::String& text) const
{
    float normalised = 0.0f;

    if (! modelParameter().textToNormalised (text, normalised))
        return -1.0f;

    return owner.stateController.toHostValue (modelIndex, normalised);
}

bool KestruneAudioProcessor::KestruneAudioProcessorParameter::isOrientationInverted() const
{
    return hasStyle (ParameterStyle::inverted);
}

bool KestruneAudioProcessor::KestruneAudioProcessorParameter::isAutomatable() const
{
    return ! hasStyle (ParameterStyle::notAutomatable);
}

bool KestruneAudioProcessor::KestruneAudioProcessorParameter::isMetaParameter() const
{
    return hasStyle (ParameterStyle::appliedEveryBlock);
}

juce::String KestruneAudioProcessor::KestruneAudioProcessorParameter::getCurrentValueAsText() const
{
    return modelParameter().getText();
}

juce::StringArray KestruneAudioProcessor::KestruneAudioProcessorParameter::getAllValueStrings() const
{
    const auto& p = modelParameter();
    juce::StringArray texts;

    if (p.getNumSteps() != 0)
        for (int value = p.getIntMinimum(); value <= p.getIntMaximum(); ++value)
            texts.add (p.valueToText (value));

    return texts;
}
