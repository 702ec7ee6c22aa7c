#include "gui/shell/settings/LocalDataJob.h"

#include <algorithm>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <utility>

// What a job's thread shares with the job: the thread may outlive the job (the instance went),
// and then tells nobody.
struct LocalDataJob::Shared
{
    std::mutex mutex;
    LocalDataJob* owner = nullptr; // under mutex; null once the job went
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> waiting { false };
    std::atomic<bool> stop { false };
    std::atomic<bool> ended { false };
    juce::WaitableEvent endedEvent { true };
    Report report; // under mutex; complete once ended

    // Has the message thread look at the job (raising takes no lock and allocates nothing).
    void tellOwner()
    {
        const std::lock_guard<std::mutex> guard (mutex);

        if (owner != nullptr)
            owner->signal.raise();
    }
};

// A job's thread.
struct LocalDataJob::Worker
{
    std::shared_ptr<Shared> state;
    std::thread thread;
};

namespace
{
// The threads of jobs whose instances went, joined once they have ended: as the next one comes,
// and, for those still running, as the process unloads the plug-in. They were told to stop.
class RetiredWorkers
{
public:
    ~RetiredWorkers()
    {
        const std::lock_guard<std::mutex> guard (mutex);

        for (auto& worker : workers)
            worker->thread.join();
    }

    void add (std::unique_ptr<LocalDataJob::Worker> worker)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        workers.push_back (std::move (worker));

        for (auto it = workers.begin(); it != workers.end();)
        {
            if (! (*it)->state->ended.load())
            {
                ++it;
                continue;
            }

            (*it)->thread.join(); // it has returned from its work: this waits for no work
            it = workers.erase (it);
        }
    }

private:
    std::mutex mutex;
    std::vector<std::unique_ptr<LocalDataJob::Worker>> workers;
};

RetiredWorkers& retiredWorkers()
{
    static RetiredWorkers workers;
    return workers;
}
} // namespace

LocalDataJob::LocalDataJob (StateController& controller) : stateController (controller)
{
    signal.listen();
}

LocalDataJob::~LocalDataJob()
{
    // No signal is handled from here on, on any thread; the thread hears that it should stop.
    signal.stopListening();

    if (shared != nullptr)
    {
        const std::lock_guard<std::mutex> guard (shared->mutex);
        shared->owner = nullptr;
        shared->stop = true;
    }

    if (worker != nullptr)
        retiredWorkers().add (std::move (worker));
}

LocalDataJob* LocalDataJob::find (KestruneAudioProcessor& processor)
{
    return dynamic_cast<LocalDataJob*> (processor.getEditorKeepsake());
}

LocalDataJob& LocalDataJob::of (KestruneAudioProcessor& processor)
{
    if (auto* job = find (processor))
        return *job;

    auto job = std::make_unique<LocalDataJob> (processor.getStateController());
    auto& kept = *job;
    processor.setEditorKeepsake (std::move (job));
    return kept;
}

bool LocalDataJob::start (Kind newKind, Work work)
{
    if (running)
        return false;

    // The thread before has returned from its work: its end was heard here.
    if (worker != nullptr)
        worker->thread.join();

    shared = std::make_shared<Shared>();
    shared->owner = this;
    running = true;
    kind = newKind;
    report.reset();

    worker = std::make_unique<Worker>();
    worker->state = shared;
    worker->thread = std::thread ([state = shared, work = std::move (work)] {
        pthread_setname_np (pthread_self(), "local data");

        const TaskControl control { [state] (double done) {
                                       state->progress = done;
                                       state->tellOwner();
                                   },
                                    [state] { return state->stop.load(); },
                                    [state] (bool isWaiting) {
                                        state->waiting = isWaiting;
                                        state->tellOwner();
                                    } };
        auto result = work (control);

        {
            const std::lock_guard<std::mutex> guard (state->mutex);
            state->report = std::move (result);
        }

        state->ended = true;
        state->endedEvent.signal();
        state->tellOwner();
    });

    tellListeners();
    return true;
}

double LocalDataJob::getProgress() const noexcept
{
    return shared != nullptr ? shared->progress.load() : 0.0;
}

bool LocalDataJob::isWaiting() const noexcept
{
    return running && shared != nullptr && shared->waiting.load();
}

void LocalDataJob::catchUp()
{
    // Only an end is missed for good: progress that a signal still brings is shown by it.
    if (running && shared != nullptr && shared->ended.load())
        handleSignal();
}

std::optional<LocalDataJob::Report> LocalDataJob::takeReport()
{
    return std::exchange (report, std::nullopt);
}

bool LocalDataJob::waitForWorkToEnd (int timeoutMilliseconds) const
{
    return shared == nullptr || shared->endedEvent.wait ((double) timeoutMilliseconds);
}

void LocalDataJob::addListener (Listener* listener)
{
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void LocalDataJob::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void LocalDataJob::tellListeners()
{
    const auto toTell = listeners;

    for (auto it = toTell.rbegin(); it != toTell.rend(); ++it)
        if (std::find (listeners.begin(), listeners.end(), *it) != listeners.end())
            (*it)->localDataJobChanged (*this);
}

void LocalDataJob::handleSignal()
{
    if (! running || shared == nullptr)
        return;

    if (shared->ended.load())
    {
        running = false;
        Report ended;

        {
            const std::lock_guard<std::mutex> guard (shared->mutex);
            ended = shared->report;
        }

        // Every instance of the process takes the imported settings at its next frame; the
        // preferences each instance reloads within a second.
        if (ended.settingsReplaced)
            stateController.reloadSettingsIfChanged();

        if (ended.title.isNotEmpty())
            report = std::move (ended);
    }

    tellListeners();
}
