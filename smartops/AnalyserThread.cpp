// Audio-file analysis: the controller's "analyzer" thread and the operations that start, poll,
// stop and finish it.

#include "smartops/KestruneTemplateLearnController.h"

#include "dsp/analysis/SpectrumAnalyser.h"

#include <algorithm>

KestruneTemplateLearnController::AnalyserThread::AnalyserThread (KestruneTemplateLearnController& owner,
                                                                 std::unique_ptr<AudioFileSource> file)
    : juce::Thread ("analyzer"), controller (owner), source (std::move (file))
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
    analyser->prepare (source->getSampleRate());
    analyser->setAccumulate (true);

    const juce::int64 length = source->getLength();
    juce::int64 position = 0;

    while (position < length && ! threadShouldExit())
    {
        const int count = (int) std::min<juce::int64> (blockSize, length - position);

        // A mono file fills both channels; of more channels the first two are read.
        const int frames = source->read (buffer, position, count);

        if (frames <= 0)
            break;

        const auto* left = buffer.getReadPointer (0);
        const auto* right = buffer.getReadPointer (1);

        // One sample at a time, so that every hop's update sees the frame completed in it.
        for (int i = 0; i < frames; ++i)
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
        position += frames;

        // The file's data ended inside the block.
        if (frames < count)
            break;
    }

    progress = 100;
}

//==============================================================================
bool KestruneTemplateLearnController::startFileAnalysis (const juce::File& file)
{
    auto source = AudioFileSource::open (formatManager, file);

    if (source == nullptr)
        return false;

    stopAnalyserThread();
    analyserThread = std::make_unique<AnalyserThread> (*this, std::move (source));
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
