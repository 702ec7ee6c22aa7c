// The whole processor path against the bare engine front it drives: processBlock at 48 kHz,
// stereo (no side chain), in 512-frame host blocks, for the factory preset "Default" (in its own
// quality, "Precise-") and for "6 Band Dyn" at "Insane". The processor runs in single precision,
// as most hosts call it, and in double precision; the bare engine front runs the same 32-frame
// sub-blocks from prepared frames, with denormals flushed as the processor does.
//
// The end of the run prints the processor's cost over the bare engine front as a ratio, with
// the target: under 1.1x.

#include "bench/CostReporter.h"
#include "platform/ScopedFlushDenormals.h"
#include "processor/KestruneVeskZQAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hostBlock = 512;
constexpr int subBlock = KestruneAudioProcessor::subBlockSize;
constexpr int signalLength = 1 << 14;
constexpr double targetRatio = 1.1;
const char* const costCounter = "ns_per_frame";

// Paths of a run.
constexpr int bareFront = 0;
constexpr int processorFloat = 1;
constexpr int processorDouble = 2;

struct Configuration
{
    const char* preset;
    const char* quality; // null: the preset's own
};

const Configuration configurations[] = {
    { "Default", nullptr },
    { "6 Band Dyn", "Insane" },
};

const char* const pathNames[] = { "engine front", "processBlock (float)", "processBlock (double)" };

// Noise with a slow swell and 20 ms bursts, about -12 dBFS, so the dynamics keep moving.
std::vector<std::vector<double>> programme()
{
    std::mt19937 generator (1);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<std::vector<double>> channels (2, std::vector<double> (signalLength));
    double left = 0.0, right = 0.0;

    for (int i = 0; i < signalLength; ++i)
    {
        left = 0.7 * left + 0.3 * distribution (generator);
        right = 0.7 * right + 0.3 * distribution (generator);
        const double swell = 0.25 * (0.6 + 0.4 * std::sin (i * 3.0e-4)) * ((i / 960) % 2 == 0 ? 1.0 : 0.3);
        channels[0][(size_t) i] = swell * left;
        channels[1][(size_t) i] = swell * right;
    }

    return channels;
}

// A stereo insert with the configuration's preset and quality, prepared as a host does.
std::unique_ptr<KestruneVeskZQAudioProcessor> makeProcessor (const Configuration& configuration)
{
    auto processor = std::make_unique<KestruneVeskZQAudioProcessor>();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::disabled());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor->setBusesLayout (layout);

    for (int program = 0; program < processor->getNumPrograms(); ++program)
        if (processor->getProgramName (program) == configuration.preset)
            processor->setCurrentProgram (program);

    if (configuration.quality != nullptr)
    {
        auto& state = processor->getStateController();
        float normalised = 0.0f;

        if (state.textToNormalised (ProductParam::quality, configuration.quality, normalised))
            processor->setParameterFromEditor (ProductParam::quality, normalised);
    }

    processor->setRateAndBufferSizeDetails (sampleRate, hostBlock);
    processor->prepareToPlay (sampleRate, hostBlock);
    return processor;
}

template <typename Sample>
void runProcessor (KestruneVeskZQAudioProcessor& processor, const std::vector<std::vector<double>>& signal,
                   benchmark::State& state)
{
    juce::AudioBuffer<Sample> buffer (2, hostBlock);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int start = 0; start < signalLength; start += hostBlock)
        {
            for (int c = 0; c < 2; ++c)
            {
                auto* out = buffer.getWritePointer (c);
                const double* in = signal[(size_t) c].data() + start;

                for (int i = 0; i < hostBlock; ++i)
                    out[i] = (Sample) in[i];
            }

            const juce::ScopedLock processing (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        benchmark::ClobberMemory();
    }
}

// The engine front alone, fed the same frames in the same sub-blocks.
void runBareFront (EngineFront& front, const std::vector<std::vector<double>>& signal, benchmark::State& state)
{
    std::vector<StereoFrame> frames ((size_t) signalLength);

    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = StereoFrame { signal[0][i], signal[1][i] };

    const platform::ScopedFlushDenormals flushDenormals;
    StereoBlock block, detector;
    const auto channelMode = front.getChannelMode();

    for (auto _ : state)
    {
        for (int start = 0; start < signalLength; start += subBlock)
        {
            block.count = detector.count = subBlock;

            for (int i = 0; i < subBlock; ++i)
                block[i] = detector[i] = frames[(size_t) (start + i)];

            front.processBlock (block, detector, false, AnalyserMode::off, channelMode);
            benchmark::DoNotOptimize (block.frames);
        }

        benchmark::ClobberMemory();
    }
}

void processorPath (benchmark::State& state)
{
    const auto& configuration = configurations[state.range (0)];
    const int path = (int) state.range (1);
    const auto processor = makeProcessor (configuration);
    const auto signal = programme();

    if (path == bareFront)
        runBareFront (processor->getEngineFront(), signal, state);
    else if (path == processorFloat)
        runProcessor<float> (*processor, signal, state);
    else
        runProcessor<double> (*processor, signal, state);

    bench::setTimePerItem (state, costCounter, signalLength * 1e-9);
}

std::string runName (int configuration, int path)
{
    return "processorPath/configuration:" + std::to_string (configuration) + "/path:" + std::to_string (path);
}

// Prints the benchmarks as usual, then each path's cost over the bare engine front.
class RatioReporter : public bench::CostReporter
{
public:
    RatioReporter() : CostReporter (costCounter) {}

    void printSummary() override
    {
        std::printf ("\nProcessor over the bare engine front, 48 kHz stereo, 512-frame host blocks (target < %.1fx)\n",
                     targetRatio);

        for (int c = 0; c < (int) std::size (configurations); ++c)
        {
            for (const int path : { processorFloat, processorDouble })
            {
                const double ratio = ratioOf (runName (c, path), runName (c, bareFront));

                if (ratio < 0.0)
                    continue;

                std::printf ("  %-12s %-10s %-22s %7.1f ns/frame vs %7.1f  %5.3fx  %s\n", configurations[c].preset,
                             configurations[c].quality != nullptr ? configurations[c].quality : "(preset)",
                             pathNames[path], costOf (runName (c, path)), costOf (runName (c, bareFront)), ratio,
                             ratio < targetRatio ? "met" : "MISSED");
            }
        }
    }
};
} // namespace

BENCHMARK (processorPath)
    ->ArgNames ({ "configuration", "path" })
    ->ArgsProduct ({ { 0, 1 }, { bareFront, processorFloat, processorDouble } })
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The processor reads and writes its settings files: keep them away from the user's own.
    const auto home = juce::File::createTempFile ("kzv-bench-home");
    home.getChildFile (".config").createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    RatioReporter reporter;
    const int status = bench::runBenchmarks (argc, argv, reporter);
    home.deleteRecursively();
    return status;
}
