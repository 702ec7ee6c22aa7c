/*
 * Runs a job on a thread of its own and brings its progress and its end to the message thread. run
 * leaves both in atomics and triggers an async update, on which handleAsyncUpdate reads them and
 * calls back. Updates coalesce, so several progress values may reach the callback as one.
 */
#include "gui/shell/settings/LocalDataTask.h"

#include <utility>

LocalDataTask::LocalDataTask (Job jobToRun, std::function<void (double)> progressCallback,
                              std::function<void()> finishCallback)
    : juce::Thread ("local data"),
      job (std::move (jobToRun)),
      progressed (std::move (progressCallback)),
      finished (std::move (finishCallback))
{
    startThread();
}

LocalDataTask::~LocalDataTask()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    // Comes last: until the thread has ended, the job could still trigger another update.
    cancelPendingUpdate();
}

void LocalDataTask::run()
{
    const TaskControl control { [this] (double fraction) {
                                   progress = fraction;
                                   triggerAsyncUpdate();
                               },
                                [this] { return threadShouldExit(); } };
    job (control);
    done = true;
    triggerAsyncUpdate();
}

void LocalDataTask::handleAsyncUpdate()
{
    if (progressed)
        progressed (progress.load());

    // The job's results are complete once done is seen.
    if (done.load() && ! std::exchange (finishReported, true) && finished)
        finished();
}
