#include "gui/shell/settings/FolderJobTurn.h"

#include "platform/FileLinks.h"

#include <utility>

namespace
{
// Each try waits this long, so that a stop is heard within it.
constexpr int tryMilliseconds = 50;
} // namespace

FolderJobTurn::FolderJobTurn (const juce::File& folder, const TaskControl& control)
{
    const auto lockFile = lockFileOf (folder);
    bool waited = false;

    while (! control.stopped())
    {
        lock = std::make_unique<platform::FileLock> (lockFile, tryMilliseconds);

        // A lock file that cannot be made or locked (a folder no one may write to, a full disk)
        // keeps no one waiting: no other job can hold it either.
        if (lock->isLocked() || ! lock->isKeptByAnother())
        {
            goOn = true;
            break;
        }

        if (! std::exchange (waited, true))
            control.waiting (true);
    }

    if (waited)
        control.waiting (false);
}

FolderJobTurn::~FolderJobTurn() = default;

juce::File FolderJobTurn::lockFileOf (const juce::File& folder)
{
    const auto real = platform::resolveLinks (folder);
    return real.getSiblingFile ("." + real.getFileName() + ".jobs.lock");
}
