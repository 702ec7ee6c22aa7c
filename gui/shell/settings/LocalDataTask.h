#pragma once

#include "gui/shell/settings/TaskControl.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// One operation on the local data (an export or an import of thousands of files) on a thread of
// its own ("local data"), so that the editor, the host and other instances go on meanwhile. The
// job gets a TaskControl: its progress reaches the message thread (progressed), and it is told
// to stop when the task goes. finished runs on the message thread once the job has returned;
// neither callback runs after the task is gone. Destroying the task asks the job to stop and
// waits until it has (a job stops at its next step: a file, or a short wait for a lock).
class LocalDataTask : private juce::Thread, private juce::AsyncUpdater
{
public:
    using Job = std::function<void (const TaskControl&)>;

    LocalDataTask (Job job, std::function<void (double)> progressed, std::function<void()> finished);
    ~LocalDataTask() override;

    bool isDone() const noexcept { return done.load(); }

private:
    void run() override;
    void handleAsyncUpdate() override;

    Job job;
    std::function<void (double)> progressed;
    std::function<void()> finished;
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> done { false };
    bool finishReported = false;

    JUCE_DECLARE_NON_COPYABLE (LocalDataTask)
};
