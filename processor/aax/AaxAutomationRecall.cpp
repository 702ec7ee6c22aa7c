/*
 * Reports a change of the stepped setting once, since each call overwrites the recorded value.
 */
#include "processor/aax/AaxAutomationRecall.h"

juce::String checkAaxSteppedAutomationRecall (juce::XmlElement& sessionElement, bool steppedForceOldBehavior)
{
    // Must precede the overwrite below; a session without the attribute counts as unchanged.
    const bool changed = sessionElement.hasAttribute (aaxSteppedSettingAttribute)
                         && sessionElement.getBoolAttribute (aaxSteppedSettingAttribute) != steppedForceOldBehavior;

    sessionElement.setAttribute (aaxSteppedSettingAttribute, steppedForceOldBehavior ? "1" : "0");

    return changed ? juce::String (aaxAutomationMismatchNotice) : juce::String();
}
