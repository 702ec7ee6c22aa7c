#pragma once

#include "platform/CriticalSection.h"

#include <juce_core/juce_core.h>

#include <functional>

class KestruneAudioProcessor;

// The live processors of this deliverable, found by instance name. Its state is private to
// the loaded library: another deliverable (or another copy) in the same process has its own.
//
// One recursive lock guards the registry and every processor's instance name; every operation
// below holds it throughout. A processor is registered from the end of its construction to the
// start of its destruction, so every processor reached here is fully built. Lock order: this
// lock before a processor's callback lock, never the other way round.
class InstanceRegistry
{
public:
    // The lock itself, for callers that combine several steps.
    static platform::CriticalSection& getLock() noexcept;

    // No registered processor has the name (the caller's own included).
    static bool isNameFree (const juce::String& name);

    // Every registered processor's name, the caller's own included, in registry order.
    static juce::StringArray getInstanceNames();

    static int getNumInstances();

    // Calls back with the first registered processor of that name, while the lock is held (so
    // the callback must not wait for a thread that may need the registry), and returns its
    // result; false without a call when no processor has the name.
    static bool withInstance (const juce::String& name, const std::function<bool (KestruneAudioProcessor&)>& callback);

    // Calls back with every registered processor while the lock is held (the same rules as
    // withInstance).
    static void forEachInstance (const std::function<void (KestruneAudioProcessor&)>& callback);

    // The named processor's analysis band table (DataId::analysisBandTable): fetched now
    // (waiting for that processor's callback lock), whether a new one arrived since its reader
    // last cleared the changed bits, and a copy of the one it holds. False, false and void
    // when no processor has the name.
    static bool refreshBandTable (const juce::String& name);
    static bool hasNewBandTable (const juce::String& name);
    static juce::var getInstanceBandTable (const juce::String& name);

    // What the last processor to leave lets go of besides the settings document, called as it
    // leaves with the lock held. The editors' process-wide typefaces register their release when
    // they are first made, so that the processor needs nothing of the GUI.
    static void setLastInstanceRelease (void (*release)()) noexcept;

private:
    friend class KestruneAudioProcessor;

    static void add (KestruneAudioProcessor& processor);

    // True when the registry is empty afterwards.
    static bool remove (KestruneAudioProcessor& processor);

    // Calls the release set by setLastInstanceRelease, if there is one.
    static void releaseAfterLastInstance();

    // Whether a registered processor other than `self` has the name.
    static bool isNameUsedByAnother (const juce::String& name, const KestruneAudioProcessor& self);
};
