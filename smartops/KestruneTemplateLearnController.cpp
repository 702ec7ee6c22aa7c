/*
 * Learns the band levels and the spectrum of the processor's input and keeps them for other
 * threads to copy. startLearning resets the analysis and switches the capture on, updateLearning
 * takes in new gated levels and asks for the next ones, and stopLearning reads the final band
 * table and the capture before switching it off. Values from the processor's data exchange are
 * copied into local buffers and checked, and only then written to the learned members under
 * tableLock.
 */
#include "smartops/KestruneTemplateLearnController.h"

#include "dsp/core/Modes.h"
#include "processor/DataIds.h"
#include "processor/KestruneAudioProcessor.h"
#include "processor/ProductParameterIndex.h"
#include "smartops/CheckedArrays.h"
#include "smartops/LearnedSpectrum.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int bandTableSize = analysisBandCount * 3;

// The largest learn capture taken: two channels of a 2^18-point transform. The analyser's
// transform has about rate / 9 points (4.5 Hz bins up to half the rate), so this covers every
// rate up to 2 MHz, 768 kHz included.
constexpr int maximumCaptureSize = 2 * 262144;

// Channel modes whose engine is the stereo one.
bool usesTwoChannels (ChannelMode mode) noexcept
{
    return mode == ChannelMode::stereo || mode == ChannelMode::dualMono;
}
} // namespace

KestruneTemplateLearnController::KestruneTemplateLearnController (KestruneAudioProcessor& owner)
    : LearnController (owner)
{
    formatManager.registerBasicFormats();
    enterLiveControllers();
}

KestruneTemplateLearnController::~KestruneTemplateLearnController()
{
    // Before any member goes: the learn thread runs performOperation, the "analyzer" thread writes
    // the reference.
    KestruneTemplateLearnController::shutDown();
}

void KestruneTemplateLearnController::shutDown()
{
    LearnController::shutDown();
    stopAnalyserThread();
}

void KestruneTemplateLearnController::setResultWriters (std::shared_ptr<const smartops::ResultWriters> writers)
{
    {
        const std::lock_guard<std::mutex> guard (writersLock);
        resultWriters = std::move (writers);
    }

    // Cached fragments came from the earlier writers. The clear follows the release of
    // writersLock, so the cache's lock is not taken inside it.
    analysisCache.clear();
}

std::shared_ptr<const smartops::ResultWriters> KestruneTemplateLearnController::getResultWriters() const
{
    // The caller shares ownership of what it gets, so a run keeps its writers alive even when
    // setResultWriters replaces them meanwhile.
    const std::lock_guard<std::mutex> guard (writersLock);
    return resultWriters;
}

//==============================================================================
bool KestruneTemplateLearnController::copyCachedArray (int id, int count, double* out) const
{
    return checkedArrays::copyExactly (processor.getCachedData (id), count, out);
}

bool KestruneTemplateLearnController::refreshAndCopy (int id, int count, double* out)
{
    return processor.refreshData (id) && copyCachedArray (id, count, out);
}

void KestruneTemplateLearnController::pushBandFrequencies()
{
    double frequencies[analysisBandCount];

    if (getAnalysisBandFrequencies (frequencies))
        processor.sendCommandArray (CommandId::setBandFrequencies, frequencies, analysisBandCount);

    // Sent even when the frequencies could not be read.
    processor.sendCommand (CommandId::invalidateBandCurve, {});
}

bool KestruneTemplateLearnController::getAnalyserLevels (double* out)
{
    // False stands for no new data as well as for an unsound array; out is unchanged in both
    // cases.
    return processor.isDataChanged (DataId::analyserLevels)
           && copyCachedArray (DataId::analyserLevels, displayPointCount, out);
}

bool KestruneTemplateLearnController::getAnalyserFrequencies (double* out)
{
    return refreshAndCopy (DataId::analyserFrequencies, displayPointCount, out);
}

bool KestruneTemplateLearnController::getCurrentBandLevels (double* out)
{
    return processor.isDataChanged (DataId::bandGatedLevels)
           && copyCachedArray (DataId::bandGatedLevels, analysisBandCount, out);
}

bool KestruneTemplateLearnController::getAnalysisBandFrequencies (double* out)
{
    return refreshAndCopy (DataId::analysisBandFrequencies, analysisBandCount, out);
}

void KestruneTemplateLearnController::getLearnedLevels (double* out) const
{
    const platform::ScopedLock lock (tableLock);
    std::copy (learnedGated.begin(), learnedGated.end(), out);
}

bool KestruneTemplateLearnController::getProcessedLearnedLevels (int operation, double* out)
{
    if (! hasProcessedInputPreview (operation) || ! processor.isDataChanged (DataId::eqCurveBands))
        return false;

    double curve[analysisBandCount];

    if (! copyCachedArray (DataId::eqCurveBands, analysisBandCount, curve))
        return false;

    const platform::ScopedLock lock (tableLock);

    // Levels in dB add up: a learned -30 with +3 in the curve gives -27.
    for (std::size_t i = 0; i < learnedGated.size(); ++i)
        out[i] = curve[i] + learnedGated[i];

    return true;
}

BandTable KestruneTemplateLearnController::getLearnedTable() const
{
    const platform::ScopedLock lock (tableLock);
    BandTable table;

    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = { learnedAverage[i], learnedGated[i], learnedPercentile[i] };

    return table;
}

std::vector<double> KestruneTemplateLearnController::getLearnedSpectrum() const
{
    const platform::ScopedLock lock (tableLock);
    return learnedSpectrum;
}

double KestruneTemplateLearnController::getLearnedSpectrumRate() const
{
    const platform::ScopedLock lock (tableLock);
    return learnedSpectrumRate;
}

//==============================================================================
void KestruneTemplateLearnController::startLearning()
{
    processor.sendCommand (CommandId::resetLearnAnalysis, {});

    // Read after the reset, so that updateLearning's first comparison starts from what the
    // processor reports from then on. If the read fails, the old gated levels stay.
    Levels gated;

    if (refreshAndCopy (DataId::bandGatedLevels, analysisBandCount, gated.data()))
    {
        const platform::ScopedLock lock (tableLock);
        learnedGated = gated;
    }

    processor.sendCommand (CommandId::setLearnCapture, true);
    learning = true;
    learnedInput = false;
    learnedInputTooLow = false;
    signalCheck.reset();
}

void KestruneTemplateLearnController::updateLearning (int operation)
{
    // Only the gated levels are followed here; average and percentile wait for stopLearning's full
    // table.
    Levels next;

    if (learning.load() && ! learnedInput.load() && processor.isDataChanged (DataId::bandGatedLevels)
        && copyCachedArray (DataId::bandGatedLevels, analysisBandCount, next.data()))
    {
        Levels previous;

        {
            const platform::ScopedLock lock (tableLock);
            // The signal check compares two successive readings, so the old levels are taken out
            // in the same locked step that puts in the new ones. signalCheck itself belongs to the
            // message thread and is updated outside the lock.
            previous = std::exchange (learnedGated, next);
        }

        signalCheck.update (previous, next);
    }

    // Asked for on every call, learning or not, for later calls to pick up through isDataChanged.
    processor.requestData (DataId::analyserLevels);
    processor.requestData (DataId::bandGatedLevels);

    if (hasProcessedInputPreview (operation))
        processor.requestData (DataId::eqCurveBands);
}

void KestruneTemplateLearnController::stopLearning()
{
    double table[bandTableSize];

    // If the table cannot be read, the gated levels of the last update stay and learning still
    // ends.
    if (refreshAndCopy (DataId::analysisBandTable, bandTableSize, table))
    {
        const platform::ScopedLock lock (tableLock);

        for (std::size_t i = 0; i < learnedGated.size(); ++i)
        {
            // Each band takes three neighbouring values in the order average, gated, percentile:
            // band 2 is at 6, 7 and 8.
            learnedAverage[i] = table[3 * i];
            learnedGated[i] = table[3 * i + 1];
            learnedPercentile[i] = table[3 * i + 2];
        }
    }

    // The capture is fetched while it is still switched on; setLearnCapture turns it off further
    // down.
    processLearnCapture();

    {
        const platform::ScopedLock lock (tableLock);
        learnedInputTooLow = LearnSignalCheck::isTooLow (learnedGated);
    }

    processor.sendCommand (CommandId::setLearnCapture, false);
    learning = false;
    // Set after learnedInputTooLow: hasUsableLearnedInput reads this flag first, so a thread that
    // sees it turn true also finds the verdict on the same input.
    learnedInput = true;
    analysisCache.clear();
}

// The learned spectrum keeps the rate it was learned at: its bins mean frequencies only at that
// rate, whatever the processor runs at later.
void KestruneTemplateLearnController::processLearnCapture()
{
    // Stays empty when the capture is missing or unsound, and is stored all the same: an older
    // spectrum is dropped and its rate becomes 0.
    std::vector<double> spectrum;
    std::vector<double> capture;

    if (processor.refreshData (DataId::learnCapture)
        && checkedArrays::copyUpTo (processor.getCachedData (DataId::learnCapture), maximumCaptureSize, capture))
    {
        processor.refreshData (DataId::monoInput);
        const bool twoChannels = ! processor.getDataBool (DataId::monoInput)
                                 && usesTwoChannels (static_cast<ChannelMode> (
                                     processor.getStateController().getIntValue (ProductParam::channels)));
        spectrum = learnedSpectrumFromCapture (capture, twoChannels, smoothingCache);
    }

    // The spectrum is finished by now, so the lock is not held during the computation, only while
    // the result is moved in.
    const platform::ScopedLock lock (tableLock);
    learnedSpectrum = std::move (spectrum);
    learnedSpectrumRate = learnedSpectrum.empty() ? 0.0 : processor.getPreparedSampleRate();
}
