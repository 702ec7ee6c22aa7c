#pragma once

#include "gui/shell/settings/TaskControl.h"
#include "platform/FileLock.h"

#include <juce_core/juce_core.h>

#include <memory>

// The turn of a data folder's exports and imports: one at a time, whatever thread, plug-in
// instance or process runs them, from the first read of the folder or the package to the
// removal of their scratch folders beside it, so that none swaps the folder under another, reads
// another's half-unpacked package or removes its scratch. What is left in a scratch folder when
// a job has the turn is the leftover of one that was cut short (its process died with the turn).
//
// The turn is a FileLock on a hidden lock file beside the folder (beside the folder a link leads
// to), which stays where it is when an import swaps the folder. It is held for as long as the job
// works, so it is not the folder's own lock (platform::lockFileOf): every writer of the folder's
// files takes that one, and a job takes it inside its turn only for the moments it needs the
// folder still, so that other instances write on meanwhile.
//
// Waited for without a bound but the owner's stop, in short steps; the job's thread only.
class FolderJobTurn
{
public:
    // Waits for the folder's turn until it is had or control says to stop; control hears that
    // the job waits while another one has the turn. Where the lock file cannot be made or locked
    // at all (the folder's parent cannot be written, so no import can swap the folder either),
    // the job goes on without it.
    FolderJobTurn (const juce::File& folder, const TaskControl& control);
    ~FolderJobTurn();

    // False only when the job was told to stop before it had the turn.
    bool mayGoOn() const noexcept { return goOn; }

    // The lock file of the folder's jobs.
    static juce::File lockFileOf (const juce::File& folder);

private:
    std::unique_ptr<platform::FileLock> lock;
    bool goOn = false;

    JUCE_DECLARE_NON_COPYABLE (FolderJobTurn)
};
