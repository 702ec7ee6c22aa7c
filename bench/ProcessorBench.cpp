// The whole processor path against the bare engine front it drives: processBlock at 48 kHz,
// stereo (no side chain), in 512-frame host blocks, for the factory preset "Default" (in its own
// quality, "Precise-") and for "6 Band Dyn" at "Insane". The processor runs in single precision,
// as most hosts call it, and in double precision; the bare engine front runs the same 32-frame
// sub-blocks from prepared frames, with denormals flushed as the processor does.
//
// The end of the run prints the processor's cost over the bare engine front as a ratio, with
// the target: under 1.1x.
//
// blockTimes times each 512-frame host block of "Default" (single precision) on its own, over
// many blocks of the programme or of digital silence, in several identical rounds, and reports
// the percentiles of the block times: work that runs in bursts (every so many blocks) shows as a
// p99.9 far above the median.
// A second set runs the engine front with the analyser on, as while an editor is open with an
// analyser source chosen ("Default" has it off): its FFT frames complete every half frame, both
// channels in the same block. Those rows are shown, not held to the target.
// Target: p99.9 at most 1.5x the median on a quiet core. A fixed control computation runs after
// each block, so that a loaded machine's own tail can be told apart.

#include "bench/CostReporter.h"
#include "platform/ScopedFlushDenormals.h"
#include "product/KestruneVeskZQAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hostBlock = 512;
constexpr int subBlock = KestruneAudioProcessor::subBlockSize;
constexpr int signalLength = 1 << 14;
constexpr double targetRatio = 1.1;
constexpr int timedRounds = 7;
constexpr int blocksPerRound = 4000;
constexpr int warmUpBlocks = 64;
constexpr double targetBurstRatio = 1.5;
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

// The 50th, 99th and 99.9th percentiles and the largest of a set of times.
struct Percentiles
{
    double p50, p99, p999, max;
};

Percentiles percentilesOf (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    const auto at = [&] (double p) { return times[(size_t) std::min (p * (double) times.size(), times.size() - 1.0)]; };
    return { at (0.5), at (0.99), at (0.999), times.back() };
}

// A fixed chain of dependent multiply-adds, about as long as a block: the same tail in its
// times as in the blocks' means the machine (interrupts, other processes, a preempted virtual
// CPU), not the plug-in, makes the bursts.
double controlWork (double seed) noexcept
{
    double x = seed;

    for (int i = 0; i < 60000; ++i)
        x = x * 0.999999 + 1.0e-7;

    return x;
}

// One host block through the engine front alone with the analyser reading the input, as the
// processor runs it while an editor is open.
void runFrontWithAnalyser (EngineFront& front, const juce::AudioBuffer<float>& buffer)
{
    const platform::ScopedFlushDenormals flushDenormals;

    for (int start = 0; start < hostBlock; start += subBlock)
    {
        StereoBlock block, detector;
        block.count = detector.count = subBlock;

        for (int i = 0; i < subBlock; ++i)
            block[i] = detector[i] = StereoFrame { buffer.getSample (0, start + i), buffer.getSample (1, start + i) };

        front.processBlock (block, detector, false, AnalyserMode::input, front.getChannelMode());
        benchmark::DoNotOptimize (block.frames);
    }
}

// Each host block timed alone, interleaved with the control work. Arguments: the programme (0)
// or digital silence (1); processBlock (0) or the engine front with the analyser on (1).
//
// Every round runs the same blocks through a freshly prepared processor, so block b does the same
// work in every round: the machine's own interruptions (other processes, interrupts, a preempted
// virtual CPU) land on different blocks in different rounds, while work the plug-in does in
// bursts lands on the same blocks each time. The smallest time of each block over the rounds
// keeps the plug-in's bursts and drops most of the machine's, which is what a quiet core shows:
// the target is read from those minima. The raw times of every round are reported beside them.
void blockTimes (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const bool silent = state.range (0) == 1;
    const bool analyser = state.range (1) == 1;
    const auto signal = programme();
    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    std::vector<double> blocks, controls;
    std::vector<double> fastestBlocks ((size_t) blocksPerRound, std::numeric_limits<double>::max());
    std::vector<double> fastestControls (fastestBlocks);
    const auto micros = [] (Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::micro> (to - from).count();
    };

    for (auto _ : state)
    {
        for (int round = 0; round < timedRounds; ++round)
        {
            const auto processor = makeProcessor (configurations[0]);

            for (int b = -warmUpBlocks; b < blocksPerRound; ++b)
            {
                const int start = ((b + warmUpBlocks) * hostBlock) % signalLength;

                for (int c = 0; c < 2; ++c)
                {
                    auto* out = buffer.getWritePointer (c);
                    const double* in = signal[(size_t) c].data() + start;

                    for (int i = 0; i < hostBlock; ++i)
                        out[i] = silent ? 0.0f : (float) in[i];
                }

                const auto begin = Clock::now();

                if (analyser)
                {
                    runFrontWithAnalyser (processor->getEngineFront(), buffer);
                }
                else
                {
                    const juce::ScopedLock processing (processor->getCallbackLock());
                    processor->processBlock (buffer, midi);
                }

                const auto end = Clock::now();
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
                benchmark::DoNotOptimize (controlWork (buffer.getSample (0, 0)));
                const auto controlEnd = Clock::now();

                if (b < 0)
                    continue;

                const double blockTime = micros (begin, end);
                const double controlTime = micros (end, controlEnd);
                blocks.push_back (blockTime);
                controls.push_back (controlTime);
                fastestBlocks[(size_t) b] = std::min (fastestBlocks[(size_t) b], blockTime);
                fastestControls[(size_t) b] = std::min (fastestControls[(size_t) b], controlTime);
            }
        }
    }

    const auto block = percentilesOf (blocks);
    const auto control = percentilesOf (controls);
    const auto fastest = percentilesOf (fastestBlocks);
    const auto fastestControl = percentilesOf (fastestControls);
    state.counters["p50_us"] = block.p50;
    state.counters["p99_us"] = block.p99;
    state.counters["p99.9_us"] = block.p999;
    state.counters["max_us"] = block.max;
    state.counters["raw_burst"] = block.p999 / block.p50;
    state.counters["raw_control_burst"] = control.p999 / control.p50;
    state.counters["min_p50_us"] = fastest.p50;
    state.counters["min_p99.9_us"] = fastest.p999;
    state.counters["burst"] = fastest.p999 / fastest.p50;
    state.counters["control_burst"] = fastestControl.p999 / fastestControl.p50;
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

        std::printf ("\nPer-block p99.9 over the median, \"Default\" in 512-frame blocks (target <= %.1fx on a quiet "
                     "core), from each block's fastest of %d rounds, then from every round's raw times; the "
                     "control's ratios are the machine's own\n",
                     targetBurstRatio, timedRounds);

        // "Default" leaves the analyser off, editor open or not: the rows with the analyser on show
        // what a user who switches it on gets, and are not held to the target.
        for (const auto& [name, ratios] : bursts)
        {
            const bool analyserOn = name.find ("analyser:1") != std::string::npos;
            std::printf ("  %-36s %5.2fx  control %5.2fx  %-7s   raw %5.2fx  control %5.2fx\n", name.c_str(),
                         ratios.fastest, ratios.fastestControl,
                         analyserOn                           ? "(shown)"
                         : ratios.fastest <= targetBurstRatio ? "met"
                                                              : "MISSED",
                         ratios.raw, ratios.rawControl);
        }
    }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        CostReporter::ReportRuns (runs);

        for (const auto& run : runs)
            if (const auto found = run.counters.find ("burst"); found != run.counters.end())
                bursts[run.run_name.str()] = { found->second.value, run.counters.at ("control_burst").value,
                                               run.counters.at ("raw_burst").value,
                                               run.counters.at ("raw_control_burst").value };
    }

private:
    struct BurstRatios
    {
        double fastest, fastestControl, raw, rawControl;
    };

    std::map<std::string, BurstRatios> bursts;
};
} // namespace

BENCHMARK (processorPath)
    ->ArgNames ({ "configuration", "path" })
    ->ArgsProduct ({ { 0, 1 }, { bareFront, processorFloat, processorDouble } })
    ->Unit (benchmark::kMillisecond);

BENCHMARK (blockTimes)
    ->ArgNames ({ "silence", "analyser" })
    ->ArgsProduct ({ { 0, 1 }, { 0, 1 } })
    ->Iterations (1)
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
