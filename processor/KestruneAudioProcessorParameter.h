#pragma once

#include "processor/KestruneAudioProcessor.h"

// How the host sees one model parameter. The adaptor holds no value of its own: every call is
// answered from the model parameter at its index (the "invalid" placeholder for an index out
// of range), at the moment of the call, without a lock, on whichever thread the host uses.
//
// Host values pass through the parameter's host scale where the state controller has one
// registered (a model position v is the host value v / scale, clamped to 0..1), so every
// operation here speaks in host values and setValue (getValue()) changes nothing.
class KestruneAudioProcessor::KestruneAudioProcessorParameter : public juce::AudioProcessorParameter
{
public:
    KestruneAudioProcessorParameter (KestruneAudioProcessor& owner, int modelIndex);

    int getModelIndex() const noexcept { return modelIndex; }

    float getValue() const override;

    // A value from the host: automation, a generic editor, a control surface, the host's bypass
    // button. The model parameter moves there and is flagged for the engine and the editors,
    // with no undo step and nothing sent back to the host; the limits that follow it move at
    // once (followLimits). A value its own limits hold back is told back to the host later,
    // as the value that holds (requestHostNotice). On a real-time thread, and for every value
    // whose application leaves the engine as it is, it allocates nothing and takes no lock, so
    // the host may call it on the audio thread; a value that prepares the engine anew (the
    // quality) set on another thread is applied at once when no block runs, so that the next
    // block plays it. A value that is not finite is ignored.
    void setValue (float hostValue) override;

    float getDefaultValue() const override;

    // The full name: the maximum length is not applied.
    juce::String getName (int maximumStringLength) const override;

    // The unit: "dB", "Hz", "ms", ":1", "%" or empty.
    juce::String getLabel() const override;

    // The model's step count; the framework's default for a continuous parameter.
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;

    juce::String getText (float hostValue, int maximumStringLength) const override;

    // -1 when the text is neither a number nor one of the parameter's texts.
    float getValueForText (const juce::String& text) const override;

    bool isOrientationInverted() const override;
    bool isAutomatable() const override;

    // The parameters applied ahead of all others every block.
    bool isMetaParameter() const override;

    juce::String getCurrentValueAsText() const override;

    // One text per step of a stepped parameter, ascending; empty for a continuous one.
    juce::StringArray getAllValueStrings() const override;

private:
    Parameter& modelParameter() const;
    bool hasStyle (int flag) const;

    KestruneAudioProcessor& owner;
    const int modelIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestruneAudioProcessorParameter)
};
