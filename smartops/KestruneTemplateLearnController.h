#pragma once

#include "dsp/analysis/FrequencySmoothing.h"
#include "platform/CriticalSection.h"
#include "smartops/AnalysisCache.h"
#include "smartops/AudioFileSource.h"
#include "smartops/BandStatistics.h"
#include "smartops/LearnController.h"
#include "smartops/LearnSignalCheck.h"
#include "smartops/ResultWriters.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The product's learn controller. It learns the spectrum of the instance's input from the
// processor's analyser, keeps the learned tables and a reference table of 49 analysis bands,
// checks the learned input (no signal, low variance, too low), offers the operations with the
// controls and targets each one uses, and runs an operation on the "learn" thread: it builds
// the analysis records from the learned and reference tables, takes the result from the
// analysis cache or from the result writers, and applies the preset fragment through the state
// controller as one undo step.
//
// Everything it takes from the processor comes through the processor's data exchange (DataId,
// CommandId); arrays are used only when their length and values are sound.
//
// Threads: the message thread (data access, learning, reference sources and files, the file
// analysis), the "learn" thread (performOperation) and the "analyzer" thread (a file analysis
// publishing its reference). The table lock guards the learned tables, the learned spectrum and
// the reference for every write and for the reads of other threads' data; the analysis cache has
// its own lock. Lock order: the instance registry's lock is never taken while the table lock is
// held; the table lock before the cache's lock.
class KestruneTemplateLearnController : public LearnController
{
public:
    class AnalyserThread;

    static constexpr int displayPointCount = 400;
    static constexpr double pinkNoiseLevel = -16.317; // dB, every statistic of every band

    explicit KestruneTemplateLearnController (KestruneAudioProcessor& owner);
    ~KestruneTemplateLearnController() override;

    // The solver's writers; without them an operation finds nothing to apply and the usable
    // range stays as it was. Replacing them empties the analysis cache.
    void setResultWriters (std::shared_ptr<const smartops::ResultWriters> writers);

    //==============================================================================
    // LearnController

    void pushBandFrequencies() override;
    void startLearning() override;
    void stopLearning() override;
    bool isLearning() const override { return learning.load(); }
    bool hasLearnedInput() const override { return learnedInput.load(); }
    void updateLearning (int operation) override;
    int getDisplayPointCount() const override { return displayPointCount; }
    bool getAnalyserLevels (double* out) override;
    bool getAnalyserFrequencies (double* out) override;
    int getAnalysisBandCount() const override { return analysisBandCount; }
    bool getCurrentBandLevels (double* out) override;
    bool getAnalysisBandFrequencies (double* out) override;
    void getLearnedLevels (double* out) const override;
    bool hasLowVarianceWarning() const override { return signalCheck.hasLowVarianceWarning(); }
    bool hasNoSignalWarning() const override { return signalCheck.hasNoSignalWarning(); }
    bool isLearnedInputTooLow() const override { return learnedInputTooLow.load(); }
    void getUsableFrequencyRange (double* low, double* high) override;
    bool useLearnedInputAsReference() override;
    void usePinkNoiseReference() override;
    bool setReferenceAsLearnedInput() override;
    bool hasReference() const override { return referenceSet.load(); }
    void getReferenceLevels (double* out) const override;
    void clearReference() override { referenceSet = false; }
    bool takeReferenceChanged (bool clear) override;
    bool hasProcessedInputPreview (int operation) const override;
    bool getProcessedLearnedLevels (int operation, double* out) override;
    bool startFileAnalysis (const juce::File& file) override;
    void stopFileAnalysis() override;
    int getFileAnalysisProgress() const override;
    bool isFileAnalysisFinished() const override;
    bool finishFileAnalysis (bool release) override;
    juce::String getReferenceFilePattern() const override;
    bool saveReferenceFile (const juce::File& file) override;
    bool loadReferenceFile (const juce::File& file, juce::String* error) override;
    bool saveLearnedCurveFile (const juce::File& file) override;
    bool canUseInstanceAsReference (const juce::String& name) override;
    bool setReferenceFromInstance (const juce::String& name) override;
    juce::StringArray getOperationNames() const override;
    void getOperationTargets (int operation, bool* flags37) const override;
    bool operationNeedsReference (int operation) const override;
    void performOperation (int operation, const SmartOperationRequest& request) override;
    juce::StringArray getTargetNames() const override;
    bool isBandTarget (const juce::String& name) const override;
    bool canShowReferenceOnDisplay() const override { return true; }

    // Also stops and releases a file analysis: it writes the tables.
    void shutDown() override;

    //==============================================================================
    // The learned input exists and is loud enough to work on.
    bool hasUsableLearnedInput() const noexcept { return learnedInput.load() && ! learnedInputTooLow.load(); }

    bool isReferencePinkNoise() const noexcept { return referenceIsPinkNoise.load(); }

    // Copies taken under the table lock.
    BandTable getReferenceTable() const;
    BandTable getLearnedTable() const;

    // The learned fine spectrum (dB per FFT bin from 0 Hz to half the rate it was learned at)
    // and that rate; empty when none.
    std::vector<double> getLearnedSpectrum() const;
    double getLearnedSpectrumRate() const;

    // The fragments of recent runs.
    const AnalysisCache& getAnalysisCache() const noexcept { return analysisCache; }

    // The formats a file analysis reads.
    const juce::AudioFormatManager& getAudioFormatManager() const noexcept { return formatManager; }

private:
    using Levels = LearnSignalCheck::Levels;

    // The processor's array value of the id: exactly count finite numbers, or false.
    bool copyCachedArray (int id, int count, double* out) const;
    bool refreshAndCopy (int id, int count, double* out);

    // The reference becomes the table; the source flags follow (the caller holds the table lock).
    void commitReference (const BandTable& table, bool pinkNoise);

    // The "analyzer" thread's block result: the reference without referenceChanged.
    void publishFileAnalysis (const BandTable& table);

    // The learned spectrum rebuilt from the processor's learn capture (emptied when there is
    // none or it is unsound).
    void processLearnCapture();
    void stopAnalyserThread();

    std::shared_ptr<const smartops::ResultWriters> getResultWriters() const;

    // The preset fragment of one run; an empty text when the operation writes nothing.
    juce::String computeFragment (int operation, const std::vector<smartops::BandRecord>& records,
                                  const std::vector<smartops::CurvePoint>& curve,
                                  const smartops::OperationSettings& settings, bool pinkNoise) const;

    mutable platform::CriticalSection tableLock;

    // Guarded by tableLock.
    Levels learnedGated {};
    Levels learnedAverage {};
    Levels learnedPercentile {};
    std::vector<double> learnedSpectrum;
    double learnedSpectrumRate = 0.0;
    BandTable reference = makeLevelBandTable (BandStatistics::floorLevel);

    std::atomic<bool> learning { false };
    std::atomic<bool> learnedInput { false };
    std::atomic<bool> learnedInputTooLow { false };
    std::atomic<bool> referenceSet { false };
    std::atomic<bool> referenceIsPinkNoise { false };
    std::atomic<bool> referenceChanged { false };

    // Message thread only.
    LearnSignalCheck signalCheck;
    FrequencySmoothingCache smoothingCache;
    juce::AudioFormatManager formatManager;
    std::unique_ptr<AnalyserThread> analyserThread;

    AnalysisCache analysisCache;

    mutable std::mutex writersLock;
    std::shared_ptr<const smartops::ResultWriters> resultWriters;

    JUCE_DECLARE_NON_COPYABLE (KestruneTemplateLearnController)
};

// A file analysis: reads the file in blocks of 2048 frames through an analyser configured as
// the engines' own (display smoothing off, learn accumulation on) and republishes the reference
// after every block, so it grows while the file is read and a stopped analysis keeps what was
// read. The run ends at the file's end, when the reader's data is used up (a header may claim
// more frames than the file holds), or when told to exit; progress is then 100.
class KestruneTemplateLearnController::AnalyserThread : public juce::Thread
{
public:
    static constexpr int blockSize = 2048;

    AnalyserThread (KestruneTemplateLearnController& owner, std::unique_ptr<AudioFileSource> file);

    // Stops the run (waiting without a time limit), then releases the file.
    ~AnalyserThread() override;

    void run() override;

    // Percent of the file read before the block in progress; 100 once the run has ended.
    int getProgress() const noexcept { return progress.load(); }

private:
    KestruneTemplateLearnController& controller;
    std::unique_ptr<AudioFileSource> source;
    std::atomic<int> progress { 0 };

    JUCE_DECLARE_NON_COPYABLE (AnalyserThread)
};
