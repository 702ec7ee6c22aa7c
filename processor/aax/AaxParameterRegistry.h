#pragma once

#include <juce_core/juce_core.h>

// How an AAX host sees one parameter of a plug-in instance. The value runs over a linear taper
// from 0 to 1.
struct AaxParameterDescription
{
    enum class Type
    {
        continuous,
        discrete
    };

    // Orientation bits: a control runs from its maximum at the left (or top, or the rotary's
    // start) to its minimum.
    static constexpr int rightMinLeftMax = 0x01;
    static constexpr int topMinBottomMax = 0x02;
    static constexpr int rotaryRightMinLeftMax = 0x10;

    static constexpr int defaultOrientation = 0;
    static constexpr int reversedOrientation = rightMinLeftMax | topMinBottomMax | rotaryRightMinLeftMax;

    juce::String identifier;
    juce::String name;
    juce::String shortenedName;
    float defaultValue = 0.0f;
    bool automatable = true;
    int numberOfSteps = 0;
    Type type = Type::continuous;
    int orientation = defaultOrientation;

    // The parameter carries the host's bypass.
    bool receivesHostBypass = false;
};

// The host's side of one instance's parameters: what the instance registers, and what it tells
// the host about changes the host did not make.
class AaxParameterRegistry
{
public:
    virtual ~AaxParameterRegistry() = default;

    virtual void addParameter (const AaxParameterDescription& parameter) = 0;

    // The plug-in moved a parameter (its editor, a preset, an undo step).
    virtual void parameterChangedByPlugIn (const juce::String& identifier, float value) = 0;

    // The plug-in's editor starts and ends a gesture on a parameter.
    virtual void beginParameterTouch (const juce::String& identifier) = 0;
    virtual void endParameterTouch (const juce::String& identifier) = 0;
};

// The object the host creates for each plug-in instance to hold its parameters.
class AaxEffectParameters
{
public:
    virtual ~AaxEffectParameters() = default;

    // Right after creation the host hands over its registry, which outlives this object.
    virtual void initialise (AaxParameterRegistry& registry) = 0;

    // The host moves a parameter (automation, a control surface, its bypass).
    virtual void setParameterFromHost (const juce::String& identifier, float value) = 0;
};
