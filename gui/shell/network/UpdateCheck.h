#pragma once

#include <juce_core/juce_core.h>

// The pieces of the update check that need no editor: the version endpoint's address, the
// comparison of version texts and the status text of the settings overlay.
namespace updateCheck
{
// The endpoint below the update service's base address (setting "web", "update_service"):
// base + "api/version.php?p=KZV%20Vesk%20ZQ". Empty when the base is not an http or https
// address with a host: then no request is made.
juce::URL versionRequestUrl (const juce::String& serviceBase);

// A reply the check stores: trimmed, 1 to 32 characters, digits and dots only. Anything else
// counts as "Unknown".
bool isVersionText (const juce::String& reply);

enum class Order
{
    newer, // latest is above the build's version
    older, // latest is below it
    same   // every component of latest equals the build's
};

// Component by component over latest's components as integers (a missing build component
// counts 0, text without digits 0).
Order compareVersions (const juce::String& latest, const juce::String& build);

// A stored time in milliseconds: a decimal integer, optionally signed; anything else (a text
// with other characters, a number beyond 64 bits) reads 0.
juce::int64 parseStoredTime (const juce::String& text);

struct Status
{
    juce::String text;
    bool downloadEnabled = false;
};

// The "Updates" page's status: the failure text when there is one, else from the stored
// version and time (milliseconds since 1970, empty when absent) and nowMs.
Status describe (const juce::String& errorText, const juce::String& storedVersion, const juce::String& storedTime,
                 bool updateAvailable, juce::int64 nowMs);
} // namespace updateCheck
