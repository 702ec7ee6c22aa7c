// The plug-in beside the peers a user would pick instead, measured as a user measures: the built
// VST3, LSP's parametric equaliser x16 (VST2) and ZamDynamicEQ (VST3) loaded into one process
// through the framework's hosting classes, each set by parameter names and texts
// (bench/PeerConfigurations.h lists the configurations), and timed by turns over several rounds
// in 512-frame blocks. Run it on one core (scripts/bench.sh pins it with taskset).
//
//     peer_bench [--quick] [--only=id,...] [--rounds=N] [--blocks=N] [--list]
//                [--plugin=path] [--lsp=path] [--zam=path]
//
// Each configuration is set, read back (every text as entered) and played before it is timed;
// the output must also differ from the delayed input, or equal it where every band is off. A
// configuration that cannot be set so is refused, never timed, and the program then ends with a
// failure. A peer that is not installed is reported and its comparisons skipped.
//
// The table gives per plug-in and configuration the median, least and largest cost of the rounds
// in ns per frame, the real-time factor of one core at the median, the per-block times in us
// (p50, p99, p99.9, largest over every round) and the ratio of the plug-in's median to the peer's.

#include "bench/PeerConfigurations.h"
#include "bench/PeerHost.h"
#include "bench/PeerStatistics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sched.h>
#include <vector>

namespace
{
using namespace peer;

constexpr int blockSize = 512;
constexpr int programmeLength = 1 << 17;
constexpr int settleFrames = 1 << 16;
constexpr int checkWindow = 1 << 13;
constexpr int searchedLag = 4096;
constexpr double changedBelowDb = -30.0;  // a residual above this: the output was changed
constexpr double passedThroughDb = -60.0; // a residual below this: the input came through

struct Options
{
    int rounds = 11;
    int blocks = 400;
    bool list = false;
    juce::StringArray only;
    juce::String plugin = KZV_VST3_PLUGIN_PATH;
    juce::String lsp, zam;
};

// The engine benchmark's programme (bench/EngineCases.h) in single precision: noise tilted towards
// the lows with a slow swell and 20 ms bursts (at 48 kHz), about -12 dBFS, so that dynamics keep
// moving; the side-chain programme is another noise of the same kind.
std::vector<std::vector<float>> programme (unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) programmeLength));
    double left = 0.0, right = 0.0;

    for (int i = 0; i < programmeLength; ++i)
    {
        left = 0.7 * left + 0.3 * distribution (generator);
        right = 0.7 * right + 0.3 * distribution (generator);
        const double swell = 0.25 * (0.6 + 0.4 * std::sin (i * 3.0e-4)) * ((i / 960) % 2 == 0 ? 1.0 : 0.3);
        channels[0][(size_t) i] = (float) (swell * left);
        channels[1][(size_t) i] = (float) (swell * right);
    }

    return channels;
}

// One plug-in in one configuration, with its buffer, its place in the programme and its times.
struct Subject
{
    const Configuration* configuration = nullptr;
    juce::String label;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> buffer;
    int mainChannels = 0;
    int sidechainChannels = 0;
    int position = 0;
    std::vector<double> roundCosts; // ns per frame
    std::vector<double> blockTimes; // us
};

const std::vector<std::vector<float>>& mainProgramme()
{
    static const auto signal = programme (1);
    return signal;
}

const std::vector<std::vector<float>>& sidechainProgramme()
{
    static const auto signal = programme (2);
    return signal;
}

// Fills the buffer with the next block of the programme: the main input on the main bus's
// channels, the side-chain programme on the side-chain bus's, silence elsewhere.
void fillBlock (Subject& subject)
{
    const auto& main = mainProgramme();
    const auto& side = sidechainProgramme();
    subject.buffer.clear();

    for (int channel = 0; channel < subject.mainChannels; ++channel)
        subject.buffer.copyFrom (channel, 0, main[(size_t) channel].data() + subject.position, blockSize);

    for (int channel = 0; channel < subject.sidechainChannels; ++channel)
        subject.buffer.copyFrom (subject.mainChannels + channel, 0, side[0].data() + subject.position, blockSize);
}

void advance (Subject& subject)
{
    subject.position = (subject.position + blockSize) % programmeLength;
}

double processTimed (Subject& subject, juce::MidiBuffer& midi)
{
    fillBlock (subject);
    const auto start = std::chrono::steady_clock::now();
    subject.plugin->processBlock (subject.buffer, midi);
    const auto end = std::chrono::steady_clock::now();
    advance (subject);
    return std::chrono::duration<double, std::micro> (end - start).count();
}

// Sets the main buses to the configuration's channels and the side-chain bus, where there is one,
// to mono or off.
bool setLayout (juce::AudioPluginInstance& plugin, const Configuration& configuration, bool ours)
{
    auto layout = plugin.getBusesLayout();
    const auto main = configuration.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    layout.inputBuses.getReference (0) = main;
    layout.outputBuses.getReference (0) = main;

    for (int bus = 1; bus < layout.inputBuses.size(); ++bus)
        layout.inputBuses.getReference (bus) = ours && configuration.externalSidechain && bus == 1
                                                   ? juce::AudioChannelSet::mono()
                                                   : juce::AudioChannelSet::disabled();

    return plugin.setBusesLayout (layout);
}

// The residual of the output against the input delayed by any lag up to the searched one, least
// over the lags, in dB of the input's power.
double residualDb (const std::vector<float>& input, const std::vector<float>& output)
{
    const int length = (int) output.size();
    double inputPower = 0.0;

    for (int i = length - checkWindow; i < length; ++i)
        inputPower += (double) input[(size_t) i] * input[(size_t) i];

    double least = inputPower;

    for (int lag = 0; lag <= searchedLag; ++lag)
    {
        double power = 0.0;

        for (int i = length - checkWindow; i < length && power < least; ++i)
        {
            const double difference = (double) output[(size_t) i] - input[(size_t) (i - lag)];
            power += difference * difference;
        }

        least = std::min (least, power);
    }

    return 10.0 * std::log10 (std::max (least, 1.0e-30) / std::max (inputPower, 1.0e-30));
}

// Plays the programme until the settings have settled (handling the framework's messages between
// blocks), and returns the residual of the first output channel over the last frames.
double settle (Subject& subject, juce::MidiBuffer& midi)
{
    const auto& main = mainProgramme();
    const int blocks = settleFrames / blockSize;
    std::vector<float> input, output;

    for (int block = 0; block < blocks; ++block)
    {
        if (block % 16 == 0)
            dispatchPendingMessages();

        const int start = subject.position;
        processTimed (subject, midi);

        if (block >= blocks - (checkWindow + searchedLag) / blockSize - 1)
        {
            input.insert (input.end(), main[0].begin() + start, main[0].begin() + start + blockSize);
            output.insert (output.end(), subject.buffer.getReadPointer (0),
                           subject.buffer.getReadPointer (0) + blockSize);
        }
    }

    return residualDb (input, output);
}

struct PeerFile
{
    PluginType type;
    juce::String error;
    bool found = false;
};

PeerFile findPeer (Peer peer, const Options& options)
{
    PeerFile file;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    if (peer == Peer::lsp)
    {
        auto path = options.lsp;

        if (path.isEmpty())
            path = findFile ({ home + "/.vst", "/usr/local/lib/vst", "/usr/lib/vst", "/usr/lib/lxvst" },
                             { "para", "equalizer", "x16", "stereo", ".so" }, false)
                       .getFullPathName();

        if (path.isEmpty())
            file.error = "LSP's parametric equaliser x16 stereo (VST2) is not installed";
        else
            file.found = describe (std::make_unique<juce::VSTPluginFormat>(), path, {}, file.type, file.error);
    }
    else if (peer == Peer::zam)
    {
        auto path = options.zam;

        if (path.isEmpty())
            path = findFile ({ home + "/.vst3", "/usr/local/lib/vst3", "/usr/lib/vst3" }, { "ZamDynamicEQ", ".vst3" },
                             true)
                       .getFullPathName();

        if (path.isEmpty())
            file.error = "ZamDynamicEQ (VST3) is not installed";
        else
            file.found =
                describe (std::make_unique<juce::VST3PluginFormat>(), path, "ZamDynamicEQ", file.type, file.error);
    }

    return file;
}

// Creates, lays out, prepares and sets one subject; an empty string, or why it cannot be timed.
juce::String prepare (Subject& subject, const PluginType& type, const std::vector<Setting>& settings, bool ours,
                      juce::MidiBuffer& midi)
{
    const auto& configuration = *subject.configuration;
    juce::String error;
    subject.plugin = createInstance (type, configuration.rate, blockSize, error);

    if (subject.plugin == nullptr)
        return "cannot create an instance: " + error;

    if (! setLayout (*subject.plugin, configuration, ours))
        return "does not take " + juce::String (configuration.channels == 1 ? "mono" : "stereo") + " buses";

    subject.plugin->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    subject.plugin->setNonRealtime (false);
    subject.plugin->prepareToPlay (configuration.rate, blockSize);
    dispatchPendingMessages();

    subject.mainChannels = subject.plugin->getMainBusNumInputChannels();
    subject.sidechainChannels = subject.plugin->getTotalNumInputChannels() - subject.mainChannels;
    const int channels =
        std::max (subject.plugin->getTotalNumInputChannels(), subject.plugin->getTotalNumOutputChannels());
    subject.buffer.setSize (channels, blockSize);

    if (const auto failure = apply (*subject.plugin, settings); failure.isNotEmpty())
        return failure;

    const double residual = settle (subject, midi);

    if (const auto failure = verify (*subject.plugin, settings); failure.isNotEmpty())
        return "after playing, " + failure;

    std::printf ("  %-12s %-9s %3d settings read back, latency %4d; output against its delayed input %7.1f dB\n",
                 configuration.id, subject.label.toRawUTF8(), (int) settings.size(),
                 subject.plugin->getLatencySamples(), residual);

    if (configuration.output == Expected::changed && residual < changedBelowDb)
        return "its output is the input: the settings did not take effect";

    if (configuration.output == Expected::passedThrough && residual > passedThroughDb)
        return "its output is not the input: a band is still on";

    return {};
}

void printRow (const Subject& subject, double ratio)
{
    const double cost = median (subject.roundCosts);
    const auto [least, largest] = std::minmax_element (subject.roundCosts.begin(), subject.roundCosts.end());
    const double realTime = 1.0e9 / (cost * subject.configuration->rate);

    std::printf ("%-12s %-9s %9.1f %9.1f %9.1f %8.1fx %8.1f %8.1f %8.1f %8.1f", subject.configuration->id,
                 subject.label.toRawUTF8(), cost, *least, *largest, realTime, percentile (subject.blockTimes, 0.5),
                 percentile (subject.blockTimes, 0.99), percentile (subject.blockTimes, 0.999),
                 percentile (subject.blockTimes, 1.0));

    if (ratio > 0.0)
        std::printf ("  %6.2fx", ratio);

    std::printf ("\n");
}

bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const auto value = argument.fromFirstOccurrenceOf ("=", false, false);

        if (argument == "--quick")
        {
            options.rounds = 3;
            options.blocks = 60;
        }
        else if (argument == "--list")
            options.list = true;
        else if (argument.startsWith ("--only="))
            options.only.addTokens (value, ",", "");
        else if (argument.startsWith ("--rounds="))
            options.rounds = std::max (1, value.getIntValue());
        else if (argument.startsWith ("--blocks="))
            options.blocks = std::max (1, value.getIntValue());
        else if (argument.startsWith ("--plugin="))
            options.plugin = value;
        else if (argument.startsWith ("--lsp="))
            options.lsp = value;
        else if (argument.startsWith ("--zam="))
            options.zam = value;
        else
            return false;
    }

    return true;
}

bool selected (const Configuration& configuration, const Options& options)
{
    if (options.only.isEmpty())
        return true;

    for (const auto& word : options.only)
        if (juce::String (configuration.id).contains (word.trim()))
            return true;

    return false;
}

juce::String pinning()
{
    cpu_set_t set;

    if (sched_getaffinity (0, sizeof (set), &set) != 0 || CPU_COUNT (&set) != 1)
        return "not pinned to one core (run it under taskset -c N)";

    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET (cpu, &set))
            return "pinned to core " + juce::String (cpu);

    return {};
}

int listParameters (const Options& options, const PluginType& ours)
{
    const auto show = [] (const char* label, const PluginType& type) {
        juce::String error;
        auto plugin = createInstance (type, 48000.0, blockSize, error);
        std::printf ("%s: %s\n%s", label, type.description.fileOrIdentifier.toRawUTF8(),
                     plugin != nullptr ? describeParameters (*plugin).toRawUTF8() : error.toRawUTF8());
    };

    show ("KZV Vesk ZQ", ours);

    for (const auto peer : { Peer::lsp, Peer::zam })
    {
        const auto file = findPeer (peer, options);

        if (file.found)
            show (peerName (peer), file.type);
        else
            std::printf ("%s: %s\n", peerName (peer), file.error.toRawUTF8());
    }

    return 0;
}

int run (const Options& options)
{
    PluginType ours;
    juce::String error;

    if (! describe (std::make_unique<juce::VST3PluginFormat>(), options.plugin, {}, ours, error))
    {
        std::fprintf (stderr, "peer_bench: %s\n", error.toRawUTF8());
        return 1;
    }

    if (options.list)
        return listParameters (options, ours);

    const auto lsp = findPeer (Peer::lsp, options);
    const auto zam = findPeer (Peer::zam, options);
    const auto configurations = peer::configurations();
    std::vector<std::unique_ptr<Subject>> subjects;
    juce::MidiBuffer midi;
    bool refused = false;

    std::printf ("peer_bench: %d rounds of %d blocks of %d frames, %s\n", options.rounds, options.blocks, blockSize,
                 pinning().toRawUTF8());

    for (const auto* file : { &lsp, &zam })
        if (! file->found)
            std::printf ("  skipped: %s\n", file->error.toRawUTF8());

    std::printf ("Setting up:\n");

    for (const auto& configuration : configurations)
    {
        if (! selected (configuration, options))
            continue;

        const auto* peerFile = configuration.peer == Peer::lsp   ? &lsp
                               : configuration.peer == Peer::zam ? &zam
                                                                 : nullptr;
        std::vector<std::unique_ptr<Subject>> prepared;

        for (const bool isOurs : { true, false })
        {
            if (! isOurs && (peerFile == nullptr || ! peerFile->found))
                continue;

            auto subject = std::make_unique<Subject>();
            subject->configuration = &configuration;
            subject->label = isOurs ? "ours" : peerName (configuration.peer);
            const auto failure = prepare (*subject, isOurs ? ours : peerFile->type,
                                          isOurs ? configuration.ours : configuration.peerSettings, isOurs, midi);

            if (failure.isNotEmpty())
            {
                std::printf ("  REFUSED %s: %s %s\n", configuration.id, subject->label.toRawUTF8(),
                             failure.toRawUTF8());
                refused = true;
                prepared.clear();
                break;
            }

            prepared.push_back (std::move (subject));
        }

        for (auto& subject : prepared)
            subjects.push_back (std::move (subject));
    }

    // By turns: every subject plays its blocks in each round, starting with another each round,
    // so that a slow spell of the machine falls on all of them alike.
    for (auto& subject : subjects)
    {
        subject->roundCosts.reserve ((size_t) options.rounds);
        subject->blockTimes.reserve ((size_t) (options.rounds * options.blocks));
    }

    for (int round = 0; round < options.rounds; ++round)
    {
        for (size_t turn = 0; turn < subjects.size(); ++turn)
        {
            auto& subject = *subjects[(turn + (size_t) round) % subjects.size()];
            double total = 0.0;

            for (int block = 0; block < options.blocks; ++block)
            {
                const double time = processTimed (subject, midi);
                subject.blockTimes.push_back (time);
                total += time;
            }

            subject.roundCosts.push_back (total * 1000.0 / (options.blocks * blockSize));
        }

        dispatchPendingMessages();
    }

    std::printf ("\n%-12s %-9s %9s %9s %9s %9s %8s %8s %8s %8s  %s\n", "config", "plug-in", "ns/frame", "min", "max",
                 "realtime", "p50 us", "p99 us", "p99.9 us", "max us", "ours/peer");

    for (const auto& subject : subjects)
    {
        double ratio = 0.0;

        if (subject->label != "ours")
            for (const auto& other : subjects)
                if (other->configuration == subject->configuration && other->label == "ours")
                    ratio = median (other->roundCosts) / median (subject->roundCosts);

        printRow (*subject, ratio);
    }

    std::printf ("\n");

    for (const auto& configuration : configurations)
        if (selected (configuration, options))
            std::printf ("%-12s %s\n", configuration.id, configuration.title);

    for (auto& subject : subjects)
        subject->plugin->releaseResources();

    return refused ? 1 : 0;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;

    if (! parse (argc, argv, options))
    {
        std::fprintf (stderr, "usage: peer_bench [--quick] [--only=id,...] [--rounds=N] [--blocks=N] [--list]\n"
                              "                  [--plugin=path] [--lsp=path] [--zam=path]\n");
        return 2;
    }

    // The framework's message manager, which the plug-ins' hosting needs, runs on this thread.
    const juce::ScopedJuceInitialiser_GUI framework;
    return run (options);
}
