/*
 * Hands operations from requesting threads to one worker thread and keeps the process-wide set of
 * live controllers. A request is stored in a single slot under requestLock and the worker is
 * woken; it empties the slot, runs performOperation() without the lock and then records the
 * finished generation. Requests and cancels both advance requestGeneration, and a run whose own
 * number no longer matches gives up. Shutting down first bars new requests, then waits for the
 * worker, and only then leaves the live set.
 */
#include "smartops/LearnController.h"

#include "processor/InstanceRegistry.h"
#include "processor/KestruneAudioProcessor.h"

#include <utility>

namespace
{
// Internal linkage and hidden visibility: each loaded deliverable has its own set.
struct LiveControllers
{
    platform::CriticalSection lock;
    std::set<LearnController*> controllers;
};

// The set is built on first use, so controllers can register without depending on the order in
// which static objects are initialised.
LiveControllers& liveControllers()
{
    static LiveControllers instance;
    return instance;
}
} // namespace

LearnController::LearnController (KestruneAudioProcessor& owner) : juce::Thread ("learn"), processor (owner) {}

LearnController::~LearnController()
{
    // The qualified name spells out that only this class's version runs: the derived part is
    // already gone by now.
    LearnController::shutDown();
}

platform::CriticalSection& LearnController::liveLearnControllersLock()
{
    return liveControllers().lock;
}

const std::set<LearnController*>& LearnController::liveLearnControllers()
{
    return liveControllers().controllers;
}

void LearnController::enterLiveControllers()
{
    const platform::ScopedLock lock (liveLearnControllersLock());

    // The exchange makes a second call do nothing, as does the one in leaveLiveControllers(),
    // which lets shutDown() run again from the destructor.
    if (! inLiveControllers.exchange (true))
        liveControllers().controllers.insert (this);
}

void LearnController::leaveLiveControllers()
{
    const platform::ScopedLock lock (liveLearnControllersLock());

    if (inLiveControllers.exchange (false))
        liveControllers().controllers.erase (this);
}

void LearnController::shutDown()
{
    stopThread();
    leaveLiveControllers();
}

//==============================================================================
void LearnController::requestOperation (int operation, const SmartOperationRequest& request)
{
    {
        const platform::ScopedLock lock (requestLock);

        // Checked under the same lock in which stopThread() sets it, so no thread can be started
        // once stopping has begun.
        if (stopped)
            return;

        if (! isThreadRunning())
            startThread();

        pendingOperation = operation;
        pendingRequest = request;
        pendingGeneration = ++requestGeneration;
        busy = 1;
    }

    notify();
}

void LearnController::cancelOperation()
{
    const platform::ScopedLock lock (requestLock);
    pendingOperation = noOperation;
    // Moving the generation on is what reaches a running operation, since its own number no longer
    // matches. That run clears busy itself when it returns.
    ++requestGeneration;

    if (! operationRunning)
        busy = 0;
}

void LearnController::run()
{
    while (! threadShouldExit())
    {
        // A notify sent before this wait is remembered, so a request made while an operation ran
        // wakes the thread at once.
        wait (-1);

        if (threadShouldExit())
            break;

        int operation = noOperation;
        SmartOperationRequest request;
        std::uint64_t generation = 0;

        {
            const platform::ScopedLock lock (requestLock);
            operation = std::exchange (pendingOperation, noOperation);
            request = pendingRequest;
            generation = pendingGeneration;
            operationRunning = operation != noOperation;
            runningGeneration = generation;
        }

        // A wake-up can find the slot empty, for example when the request was cancelled before the
        // thread got to it.
        if (operation == noOperation)
            continue;

        performOperation (operation, request);

        const platform::ScopedLock lock (requestLock);
        operationRunning = false;
        finishedGeneration = generation;

        // A request that arrived meanwhile keeps the controller busy: the thread runs it next.
        if (pendingOperation == noOperation)
            busy = 0;
    }

    busy = 0;
}

bool LearnController::shouldAbandonOperation() const noexcept
{
    return threadShouldExit() || runningGeneration.load() != requestGeneration.load();
}

void LearnController::stopThread()
{
    {
        const platform::ScopedLock lock (requestLock);
        stopped = true;
    }

    // requestLock is already released here. Holding it while waiting would deadlock, because the
    // worker needs it to finish its run.
    if (! isThreadRunning())
        return;

    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

//==============================================================================
juce::StringArray LearnController::getOtherInstanceNames()
{
    auto names = InstanceRegistry::getInstanceNames();
    names.removeString (processor.getInstanceName(), false);
    return names;
}

bool LearnController::isBandTarget (const juce::String&) const
{
    return true;
}

bool LearnController::canShowReferenceOnDisplay() const
{
    return false;
}
