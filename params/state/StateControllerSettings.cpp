/*
 * Fills in this controller's fileName and filePath for its `settings` object, so callers name only
 * a section and a key. A ruler text reaches its parameter by two routes: applyRulerSetting looks
 * it up and sets it at once, while requestRulerSetting only leaves a default in an atomic slot and
 * raises a flag, which applyPendingRulerSettings later turns into the same lookup.
 */
#include "params/state/StateController.h"

bool StateController::getSetting (const juce::String& section, const juce::String& key, juce::String& out)
{
    return settings.getSetting (fileName, filePath, section, key, out);
}

bool StateController::setSetting (const juce::String& section, const juce::String& key, const juce::String& value)
{
    return settings.setSetting (fileName, filePath, section, key, value);
}

bool StateController::setSettingIfMissing (const juce::String& section, const juce::String& key,
                                           const juce::String& value)
{
    return settings.setSettingIfMissing (fileName, filePath, section, key, value);
}

bool StateController::setSettingWhenQuiet (const juce::String& section, const juce::String& key,
                                           const juce::String& value)
{
    return settings.setSettingWhenQuiet (fileName, filePath, section, key, value);
}

void StateController::writeHeldSettingsSoon()
{
    settings.writeHeldSettingsSoon();
}

platform::FileLock StateController::lockDataFolder()
{
    return settings.lockDataFolder (fileName);
}

void StateController::reloadSettingsIfChanged()
{
    settings.reloadSettingsIfChanged (fileName, filePath);
}

// Tests for a difference, not for order, so several changes between two calls are reported once:
// with 3 seen and the counter at 5, this call stores 5 and returns true, the next returns false.
bool StateController::consumeSettingsChange() noexcept
{
    const int counter = settings.getChangeCounter();

    if (counter == settingsChangeSeen.load())
        return false;

    settingsChangeSeen = counter;
    return true;
}

bool StateController::storeRulerSettings()
{
    return settings.storeRulerSettings (*manager, fileName, filePath);
}

void StateController::applyRulerSetting (int index, const juce::String& defaultRuler)
{
    if (! isValidIndex (index))
        return;

    auto& p = parameter (index);
    juce::String rulerText;

    if (! getSetting (ProcessSettings::rulerSection, p.getId(), rulerText))
        rulerText = defaultRuler;

    // Read before the file lock is taken, so no thread waits for the settings document lock
    // while it holds the file lock.
    const platform::ScopedLock fileLock (settings.getPresetFileLock());
    p.setRulerValues (rulerText);
}

void StateController::requestRulerSetting (int index, const char* defaultRuler) noexcept
{
    if (! isValidIndex (index) || defaultRuler == nullptr)
        return;

    // The slot is filled before the flag is raised, so a thread that sees the flag also sees the
    // pointer. Only the pointer is kept, so the text must outlive the request, as a string literal
    // does.
    pendingRulers[(size_t) index].store (defaultRuler, std::memory_order_release);
    rulerSettingsPending.store (true, std::memory_order_release);
}

bool StateController::applyPendingRulerSettings()
{
    // Cleared before the scan: a request that arrives meanwhile raises it again.
    if (! rulerSettingsPending.exchange (false, std::memory_order_acq_rel))
        return false;

    // Swapping in nullptr takes each request once; a second request for an index before the scan
    // has replaced the first.
    for (int i = 0; i < getNumParameters(); ++i)
        if (const auto* defaultRuler = pendingRulers[(size_t) i].exchange (nullptr, std::memory_order_acq_rel))
            applyRulerSetting (i, defaultRuler);

    return true;
}
