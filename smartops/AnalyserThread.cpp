// Audio-file analysis: the controller's "analyzer" thread and the operations that start, poll,
// stop and finish it.

#include "smartops/KestruneTemplateLearnController.h"

#include "dsp/analysis/SpectrumAnalyser.h"

#include <algorithm>

namespace
{
bool isSilent (const juce::AudioBuffer<float>& buffer, int count)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        if (std::any_of (samples, samples + count, [] (float s) { return s != 0.0f; }))
            return false;
    }

    return true;
}

// A header may claim more frames than the file holds; the framework's readers then pad with
// silence. Once the reader's stream is used up, a block before the claimed end that is pure
// silence is padding: no data is left. (A decoder may still hold real frames after its stream
// ends; they are kept, and the last block is always analysed.)
bool dataUsedUp (const juce::AudioFormatReader& reader, const juce::AudioBuffer<float>& block, int count,
                 bool lastBlock)
{
    return ! lastBlock && reader.input != nullptr && reader.input->isExhausted() && isSilent (block, count);
}
} // namespace

KestruneTemplateLearnController::AnalyserThread::AnalyserThread (KestruneTemplateLearnController& owner,
                                                                 std::unique_ptr<juce::AudioFormatReader> fileReader)
    : juce::Thread ("analyzer"), controller (owner), reader (std::move (fileReader))
{
}

KestruneTemplateLearnController::AnalyserThread::~AnalyserThread()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void KestruneTemplateLearnController::AnalyserThread::run()
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    // Configured as the engines' own analyser; only its band statistics are read.
    auto analyser = std::make_unique<SpectrumAnalyser>();
    analyser->prepare (reader->sampleRate);
    analyser->setAccumulate (true);

    const juce::int64 length = reader->lengthInSamples;
    juce::int64 position = 0;

    while (position < length && ! threadShouldExit())
    {
        const int count = (int) std::min<juce::int64> (blockSize, length - position);
        buffer.clear();

        // A mono file fills both channels; of more channels the first two are read.
        if (! reader->read (&buffer, 0, count, position, true, true)
            || dataUsedUp (*reader, buffer, count, position + count >= length))
            break;

        const auto* left = buffer.getReadPointer (0);
        const auto* right = buffer.getReadPointer (1);

        // One sample at a time, so that every hop's update sees the frame completed in it.
        for (int i = 0; i < count; ++i)
        {
            analyser->pushSamplePair (left[i], right[i]);
            analyser->advance (1);
        }

        progress = (int) (position * 100 / length);

        double averages[analysisBandCount], gated[analysisBandCount], percentiles[analysisBandCount];
        analyser->getAverageBandSpectrum (averages);
        analyser->getBandStatistics (gated, false);
        analyser->getBandStatistics (percentiles, true);

        BandTable table;

        for (std::size_t band = 0; band < table.size(); ++band)
            table[band] = { averages[band], gated[band], percentiles[band] };

        controller.publishFileAnalysis (table);
        position += count;
    }

    progress = 100;
}

//==============================================================================
bool KestruneTemplateLearnController::startFileAnalysis (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    if (reader == nullptr || ! (reader->sampleRate > 0.0) || reader->numChannels < 1)
        return false;

    stopAnalyserThread();
    analyserThread = std::make_unique<AnalyserThread> (*this, std::move (reader));
    analyserThread->startThread();
    return true;
}

void KestruneTemplateLearnController::stopFileAnalysis()
{
    if (analyserThread != nullptr)
        analyserThread->signalThreadShouldExit();
}

int KestruneTemplateLearnController::getFileAnalysisProgress() const
{
    return analyserThread != nullptr ? analyserThread->getProgress() : -1;
}

bool KestruneTemplateLearnController::isFileAnalysisFinished() const
{
    return analyserThread != nullptr && ! analyserThread->isThreadRunning();
}

bool KestruneTemplateLearnController::finishFileAnalysis (bool release)
{
    if (! isFileAnalysisFinished())
        return false;

    if (release)
        analyserThread.reset();

    return true;
}

void KestruneTemplateLearnController::stopAnalyserThread()
{
    analyserThread.reset();
}
