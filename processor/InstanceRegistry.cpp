/*
 * Keeps raw pointers to the registered processors in one set and answers every query by walking it
 * under one lock. Lookups by name go through find, and the band table calls reach their processor
 * through withInstance, so it cannot leave the set before the callback returns. A processor adds
 * itself at the end of its constructor; its destructor holds the lock across both remove and the
 * release that follows the last one.
 */
#include "processor/InstanceRegistry.h"

#include "processor/DataIds.h"
#include "processor/KestruneAudioProcessor.h"

#include <atomic>
#include <set>

namespace
{
// Internal linkage as well as hidden visibility: nothing outside this library can reach or
// share it, so each loaded deliverable keeps its own registry.
struct Registry
{
    platform::CriticalSection lock;
    std::set<KestruneAudioProcessor*> entries; // ordered by address: stable, otherwise meaningless
};

// Atomic because setLastInstanceRelease stores it without taking the registry lock.
std::atomic<void (*)()> lastInstanceRelease { nullptr };

Registry& registry()
{
    // Built on the first call; the language lets one thread build it while others wait.
    static Registry instance;
    return instance;
}

// The caller holds the lock.
KestruneAudioProcessor* find (const juce::String& name)
{
    // getInstanceName takes the registry lock again, which works only because the lock is
    // recursive.
    for (auto* processor : registry().entries)
        if (processor->getInstanceName() == name)
            return processor;

    return nullptr;
}
} // namespace

platform::CriticalSection& InstanceRegistry::getLock() noexcept
{
    return registry().lock;
}

bool InstanceRegistry::isNameFree (const juce::String& name)
{
    // The answer holds only while the lock does: a caller that acts on it must hold getLock()
    // around both steps.
    const platform::ScopedLock lock (getLock());
    return find (name) == nullptr;
}

juce::StringArray InstanceRegistry::getInstanceNames()
{
    const platform::ScopedLock lock (getLock());
    juce::StringArray names;

    for (auto* processor : registry().entries)
        names.add (processor->getInstanceName());

    return names;
}

int InstanceRegistry::getNumInstances()
{
    const platform::ScopedLock lock (getLock());
    return (int) registry().entries.size();
}

bool InstanceRegistry::withInstance (const juce::String& name,
                                     const std::function<bool (KestruneAudioProcessor&)>& callback)
{
    const platform::ScopedLock lock (getLock());

    if (auto* processor = find (name))
        return callback (*processor);

    return false;
}

void InstanceRegistry::forEachInstance (const std::function<void (KestruneAudioProcessor&)>& callback)
{
    const platform::ScopedLock lock (getLock());

    // The callback must not destroy a processor: the recursive lock would let remove in on this
    // thread, erasing from the set this loop is walking.
    for (auto* processor : registry().entries)
        callback (*processor);
}

bool InstanceRegistry::refreshBandTable (const juce::String& name)
{
    return withInstance (
        name, [] (KestruneAudioProcessor& processor) { return processor.refreshData (DataId::analysisBandTable); });
}

bool InstanceRegistry::hasNewBandTable (const juce::String& name)
{
    return withInstance (
        name, [] (KestruneAudioProcessor& processor) { return processor.isDataChanged (DataId::analysisBandTable); });
}

juce::var InstanceRegistry::getInstanceBandTable (const juce::String& name)
{
    juce::var table;

    // The exchange hands out a copy taken under its cache lock, which every write of the
    // cache holds; the other instance's audio thread is not held up.
    withInstance (name, [&table] (KestruneAudioProcessor& processor) {
        table = processor.getCachedData (DataId::analysisBandTable);
        return true;
    });

    return table;
}

void InstanceRegistry::add (KestruneAudioProcessor& processor)
{
    const platform::ScopedLock lock (getLock());
    registry().entries.insert (&processor);
}

// Erasing a processor that is not in the set changes nothing. The result stays true only while the
// caller keeps the lock, since another instance could otherwise register before the shared
// resources are let go.
bool InstanceRegistry::remove (KestruneAudioProcessor& processor)
{
    const platform::ScopedLock lock (getLock());
    registry().entries.erase (&processor);
    return registry().entries.empty();
}

void InstanceRegistry::setLastInstanceRelease (void (*release)()) noexcept
{
    lastInstanceRelease.store (release);
}

void InstanceRegistry::releaseAfterLastInstance()
{
    if (auto* release = lastInstanceRelease.load())
        release();
}

bool InstanceRegistry::isNameUsedByAnother (const juce::String& name, const KestruneAudioProcessor& self)
{
    const platform::ScopedLock lock (getLock());

    // Skipping self lets an instance keep its own name: one already called "X (1)" finds that
    // candidate free when it numbers itself again.
    for (auto* processor : registry().entries)
        if (processor != &self && processor->getInstanceName() == name)
            return true;

    return false;
}
