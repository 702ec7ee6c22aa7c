#pragma once

#include "platform/CriticalSection.h"
#include "smartops/PanelSession.h"
#include "smartops/SmartOperationRequest.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <set>

class KestruneAudioProcessor;

// The worker behind the smart operations, one per processor, living as long as the processor
// (so it outlives every editor). It is a thread named "learn" that runs one requested operation
// at a time, so that a fit never blocks the message thread, and it declares the whole interface
// the panel and the product editor use: learning, reference curves, audio-file analysis and
// operations. The product's controller (KestruneTemplateLearnController) implements it.
//
// Requests are not queued: a request replaces the one waiting, and a request made while an
// operation runs waits until that operation has returned. Each request gets a generation
// number; a run whose request was superseded or cancelled gives up and applies nothing.
//
// Threads: the message thread (requests, queries), the "learn" thread (performOperation) and
// the owner's thread (shutDown). The request lock is held only to hand a request over and
// while a result is applied; never request or cancel while holding the state controller's lock.
//
// Every live controller is in liveLearnControllers() from the end of its construction until
// shutDown (or destruction), so the panel can start and stop learning in several instances at
// once; a controller is never in the set while only partly built or partly destroyed.
class LearnController : public juce::Thread
{
public:
    // Names the thread "learn"; the thread starts with the first request. The most derived
    // controller's constructor ends with enterLiveControllers().
    explicit LearnController (KestruneAudioProcessor& owner);

    // shutDown() when the owner has not.
    ~LearnController() override;

    void run() override;

    //==============================================================================
    // The smart-operations interface. Array arguments hold getAnalysisBandCount() (49),
    // getDisplayPointCount() (400) or 37 values as named.

    virtual void pushBandFrequencies() = 0;
    virtual void startLearning() = 0;
    virtual void stopLearning() = 0;
    virtual bool isLearning() const = 0;
    virtual bool hasLearnedInput() const = 0;
    virtual void updateLearning (int operation) = 0;
    virtual int getDisplayPointCount() const = 0;
    virtual bool getAnalyserLevels (double* out) = 0;
    virtual bool getAnalyserFrequencies (double* out) = 0;
    virtual int getAnalysisBandCount() const = 0;
    virtual bool getCurrentBandLevels (double* out) = 0;
    virtual bool getAnalysisBandFrequencies (double* out) = 0;
    virtual void getLearnedLevels (double* out) const = 0;
    virtual bool hasLowVarianceWarning() const = 0;
    virtual bool hasNoSignalWarning() const = 0;
    virtual bool isLearnedInputTooLow() const = 0;
    virtual void getUsableFrequencyRange (double* low, double* high) = 0;
    virtual bool useLearnedInputAsReference() = 0;
    virtual void usePinkNoiseReference() = 0;
    virtual bool setReferenceAsLearnedInput() = 0;
    virtual bool hasReference() const = 0;
    virtual void getReferenceLevels (double* out) const = 0;
    virtual void clearReference() = 0;
    virtual bool takeReferenceChanged (bool clear) = 0;
    virtual bool hasProcessedInputPreview (int operation) const = 0;
    virtual bool getProcessedLearnedLevels (int operation, double* out) = 0;
    virtual bool startFileAnalysis (const juce::File& file) = 0;
    virtual void stopFileAnalysis() = 0;
    virtual int getFileAnalysisProgress() const = 0;
    virtual bool isFileAnalysisFinished() const = 0;
    virtual bool finishFileAnalysis (bool release) = 0;
    virtual juce::String getReferenceFilePattern() const = 0;
    virtual bool saveReferenceFile (const juce::File& file) = 0;
    virtual bool loadReferenceFile (const juce::File& file, juce::String* error) = 0;
    virtual bool saveLearnedCurveFile (const juce::File& file) = 0;

    // The instance names of every other registered processor, in registry order (every entry
    // equal to the owner's own name is left out).
    virtual juce::StringArray getOtherInstanceNames();

    virtual bool canUseInstanceAsReference (const juce::String& name) = 0;
    virtual bool setReferenceFromInstance (const juce::String& name) = 0;
    virtual juce::StringArray getOperationNames() const = 0;
    virtual void getOperationTargets (int operation, bool* flags37) const = 0;
    virtual bool operationNeedsReference (int operation) const = 0;

    // The "learn" thread's work for one request.
    virtual void performOperation (int operation, const SmartOperationRequest& request) = 0;

    virtual juce::StringArray getTargetNames() const = 0;

    // Defaults for controllers whose targets are all bands and that show no reference.
    virtual bool isBandTarget (const juce::String& name) const;

    // Starts the thread when it does not run yet, replaces the waiting request and wakes the
    // thread. Does nothing after shutDown().
    virtual void requestOperation (int operation, const SmartOperationRequest& request);

    virtual bool canShowReferenceOnDisplay() const;

    //==============================================================================
    // Busy from a request until its run has returned and no other request waits.
    bool isBusy() const noexcept { return busy.load() != 0; }

    // Drops the waiting request, and makes a running operation give up without applying
    // anything: once this returns, no result of an earlier request is applied.
    void cancelOperation();

    // The generation of the latest request (0 before the first; a cancel moves it on too), and
    // of the latest request whose run has returned.
    std::uint64_t getRequestGeneration() const noexcept { return requestGeneration.load(); }
    std::uint64_t getFinishedGeneration() const noexcept { return finishedGeneration.load(); }

    // When the thread runs: tells it to exit, wakes it and waits, without a time limit, until
    // it has ended (an operation in progress gives up at its next check). Final: no request
    // starts it again. Hides juce::Thread::stopThread, whose time-out would leave the thread
    // running into its own destruction.
    void stopThread();

    // The owner calls this before it takes away what the controller uses (the processor's
    // engine): stops the thread and leaves liveLearnControllers(). Idempotent; a derived
    // controller also stops its own workers here.
    virtual void shutDown();

    // The process-wide set of live controllers and its lock, which guards the set itself;
    // walk the set only while holding the lock.
    static platform::CriticalSection& liveLearnControllersLock();
    static const std::set<LearnController*>& liveLearnControllers();

    // The panel's choices as keys and value texts, kept here so that they outlive every editor.
    // Message thread only.
    juce::StringPairArray panelSettings;

    // The panel's opening snapshot and analysed file, for the same reason. Message thread only.
    PanelSession panelSession;

    // The processor that owns this controller.
    KestruneAudioProcessor& getProcessor() const noexcept { return processor; }

protected:
    // Makes the fully built controller reachable through liveLearnControllers().
    void enterLiveControllers();

    // For performOperation: whether the run should give up (the thread is told to exit, or its
    // request was superseded or cancelled).
    bool shouldAbandonOperation() const noexcept;

    // Runs apply under the request lock unless the run should give up; returns whether it ran.
    // So a cancel either comes first and nothing is applied, or waits until the apply is done.
    template <typename Apply>
    bool applyUnlessAbandoned (Apply&& apply)
    {
        const platform::ScopedLock lock (requestLock);

        if (shouldAbandonOperation())
            return false;

        apply();
        return true;
    }

    KestruneAudioProcessor& processor;

private:
    void leaveLiveControllers();

    static constexpr int noOperation = -1;

    platform::CriticalSection requestLock;
    int pendingOperation = noOperation; // guarded by requestLock, as are the next four
    SmartOperationRequest pendingRequest;
    std::uint64_t pendingGeneration = 0;
    bool operationRunning = false;
    bool stopped = false;

    std::atomic<int> busy { 0 };
    std::atomic<std::uint64_t> requestGeneration { 0 };
    std::atomic<std::uint64_t> runningGeneration { 0 };
    std::atomic<std::uint64_t> finishedGeneration { 0 };
    std::atomic<bool> inLiveControllers { false };

    JUCE_DECLARE_NON_COPYABLE (LearnController)
};
