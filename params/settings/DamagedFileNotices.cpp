#include "params/settings/DamagedFileNotices.h"

DamagedFileNotices& DamagedFileNotices::shared()
{
    static DamagedFileNotices notices;
    return notices;
}

void DamagedFileNotices::post (const juce::File& damaged, const juce::File& keptAs)
{
    // A copy kept beside a linked file's target, elsewhere, is named by its whole path.
    const auto kept =
        keptAs.getParentDirectory() == damaged.getParentDirectory() ? keptAs.getFileName() : keptAs.getFullPathName();
    const auto text = "\"" + damaged.getFileName() + "\" could not be read; it was kept as \"" + kept
                      + "\" and a new one was started.";

    const platform::ScopedLock scoped (lock);

    // Bounded: a file damaged over and over again is told of a few times, not without end.
    if (pending.size() < maximumPending)
        pending.add (text);
}

std::optional<juce::String> DamagedFileNotices::take()
{
    const platform::ScopedLock scoped (lock);

    if (pending.isEmpty())
        return std::nullopt;

    auto text = pending[0];
    pending.remove (0);
    return text;
}
