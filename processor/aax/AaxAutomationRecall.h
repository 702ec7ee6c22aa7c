#pragma once

#include <juce_core/juce_core.h>

// An AAX host recalls a session's automation of stepped parameters as it recorded it: as
// stepped, or as continuous when "AAX_stepped_force_old_behavior" was on. Each AAX state
// restore records the setting it ran under in the processor's session element, which is saved
// with the state, so that the next restore can tell the user when the setting has changed
// since.

// The session element's attribute that holds the setting of the last restore, "1" or "0".
constexpr const char* aaxSteppedSettingAttribute = "AAX_stepped_force_old_behavior";

constexpr const char* aaxAutomationMismatchNotice =
    "Incompatible automation recall in session state. Click here for details (or later, go to Settings > AAX Config).";

// Told instead when a session saved by a version older than 1.3.0 is restored while the
// parameters register as stepped (the text is the product's own, spelling included).
constexpr const char* aaxLegacySessionNotice =
    "Potentially incompatible automation recall. Click here for details (orlater, go to Settings > AAX Config).";

// The AAX part of a state restore: compares the setting recorded at the previous restore (when
// there was one) with the current one, then records the current one. Returns the notice to post
// when they differ, otherwise an empty text.
juce::String checkAaxSteppedAutomationRecall (juce::XmlElement& sessionElement, bool steppedForceOldBehavior);
