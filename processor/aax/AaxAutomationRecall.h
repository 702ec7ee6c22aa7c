#pragma once

#include <juce_core/juce_core.h>

// An AAX host recalls a session's automation of stepped parameters as it recorded it: as
// stepped, or as continuous when "AAX_stepped_force_old_behavior" was on. Each AAX state
// restore records the setting it ran under in the processor's session element, so that the
// next restore can tell the user when the setting has changed in between.

// The session element's attribute that holds the setting of the last restore, "1" or "0".
constexpr const char* aaxSteppedSettingAttribute = "AAX_stepped_force_old_behavior";

constexpr const char* aaxAutomationMismatchNotice =
    "Incompatible automation recall in session state. Click here for details (or later, go to Settings > AAX Config).";

// The AAX part of a state restore: compares the setting recorded at the previous restore (when
// there was one) with the current one, then records the current one. Returns the notice to post
// when they differ, otherwise an empty text.
juce::String checkAaxSteppedAutomationRecall (juce::XmlElement& sessionElement, bool steppedForceOldBehavior);
