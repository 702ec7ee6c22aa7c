/*
 * Holds parameters in slots and raises change flags on all or some of them. Each stored parameter
 * gets a pointer to the list's generation counter, so raising dspPending on it also advances that
 * counter. Lookups hand out references rather than ownership.
 */
#include "params/model/ParamList.h"

Parameter invalidParameter ("invalid", "", "", 0.0, 1.0, 0.0, 0, "", 0);

// A negative size becomes 0 in both places, so count and the vector agree on which indices are
// valid.
ParamList::ParamList (int numSlots) : parameters ((size_t) juce::jmax (0, numSlots)), count (juce::jmax (0, numSlots))
{
}

ParamList::~ParamList() = default;

void ParamList::setParameter (int index, Parameter* parameter)
{
    if (! isValidIndex (index))
        return;

    // A null pointer empties the slot. References to the replaced parameter obtained from
    // getParameter are dead after this.
    parameters[(size_t) index].reset (parameter);

    // The newcomer may arrive flagged: a scan must look at it.
    if (parameter != nullptr)
    {
        parameter->setPendingGeneration (&pendingGeneration);
        pendingGeneration.advance();
    }
}

Parameter& ParamList::getParameter (int index) const
{
    if (isValidIndex (index) && parameters[(size_t) index] != nullptr)
        return *parameters[(size_t) index];

    return invalidParameter;
}

bool ParamList::isValidIndex (int index) const noexcept
{
    return index >= 0 && index < count;
}

void ParamList::initialiseRulers()
{
    for (const auto& parameter : parameters)
    {
        if (parameter == nullptr)
            break;

        if (parameter->getNumSteps() == 0)
            parameter->buildDefaultRuler();
    }
}

void ParamList::setChangeFlagsOnAll (int mask)
{
    for (const auto& parameter : parameters)
        if (parameter != nullptr)
            parameter->setChangeFlags (mask);
}

void ParamList::flagSampleRateDependent()
{
    for (const auto& parameter : parameters)
        if (parameter != nullptr && (parameter->getStyle() & ParameterStyle::sampleRateDependent) != 0)
            parameter->setChangeFlags (ParameterChange::allPending);
}
