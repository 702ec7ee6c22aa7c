#include "tests/host/HostTestSupport.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/RawVst3Plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Every bus layout the plug-in accepts plays sound, whatever a host hands the side chain and in
// whichever order it activates the buses and asks for the arrangement: a 1 kHz tone through a
// +12 dB bell at 1 kHz comes out of every output channel the layout feeds 12 dB louder, and
// nothing else with it. A layout the plug-in cannot process is refused when the host asks, and
// the layout that stands goes on playing buffers of the host's own shape, as a host that reads
// no refusal (Ardour on a mono track) hands them over. Both formats are spoken to as hosts speak
// to them, through their interfaces alone.
namespace
{
using namespace hosted;
namespace speakers = rawvst3::speakers;

constexpr double rate = 48000.0;
constexpr int blockSize = 480;
constexpr int frames = 48000;

constexpr double toneFrequency = 1000.0;
constexpr double toneLevel = 0.031622776601683794; // -30 dBFS

// Whole periods of the tone in the second half, long after the latency and the bell's settling.
constexpr int measureFrom = frames / 2;
constexpr int measureLength = frames / 2;

// A peaking bell's response at its centre frequency is its gain, whatever its Q.
constexpr double bellGainDb = 12.0;
constexpr double gainToleranceDb = 0.05;

// Whatever else comes out (another channel's signal, the side chain, a gap) lies far above this.
constexpr double residueLimitDb = -80.0;

double tone (int frame)
{
    return toneLevel * std::sin (2.0 * juce::MathConstants<double>::pi * toneFrequency * frame / rate);
}

// Deterministic white noise in [-0.5, 0.5): what a connected side chain carries.
double noise (int channel, int frame)
{
    auto x = (juce::uint32) (frame * 747796405u + (juce::uint32) channel * 2891336453u + 12345u);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    return (double) x / 4294967296.0 - 0.5;
}

struct Measurement
{
    double gainDb = -INFINITY;   // of the tone, against the input's
    double residueDb = INFINITY; // what is left once the tone is taken out, against the tone
};

std::ostream& operator<< (std::ostream& stream, const Measurement& measurement)
{
    return stream << "gain " << measurement.gainDb << " dB, residue " << measurement.residueDb << " dB";
}

// The tone's amplitude and phase fitted over the measured frames (whole periods), and what is left.
Measurement measure (const std::vector<float>& samples)
{
    const double step = 2.0 * juce::MathConstants<double>::pi * toneFrequency / rate;
    double re = 0.0, im = 0.0;

    for (int n = measureFrom; n < measureFrom + measureLength; ++n)
    {
        re += samples[(size_t) n] * std::cos (step * n);
        im += samples[(size_t) n] * std::sin (step * n);
    }

    re *= 2.0 / measureLength;
    im *= 2.0 / measureLength;
    const double amplitude = std::hypot (re, im);
    double residue = 0.0;

    for (int n = measureFrom; n < measureFrom + measureLength; ++n)
    {
        const double left = samples[(size_t) n] - re * std::cos (step * n) - im * std::sin (step * n);
        residue += left * left;
    }

    Measurement result;

    if (amplitude > 0.0)
    {
        result.gainDb = 20.0 * std::log10 (amplitude / toneLevel);
        result.residueDb = 10.0 * std::log10 (residue / measureLength / (amplitude * amplitude / 2.0) + 1e-30);
    }

    return result;
}

// Far below the quietest sample of the tone.
constexpr double silence = 1e-6;

double peak (const std::vector<float>& samples)
{
    double result = 0.0;

    for (const float sample : samples)
        result = std::max (result, (double) std::abs (sample));

    return result;
}

void expectBell (const std::vector<float>& samples, const std::string& what)
{
    const auto measured = measure (samples);
    EXPECT_NEAR (measured.gainDb, bellGainDb, gainToleranceDb) << what << ": " << measured;
    EXPECT_LT (measured.residueDb, residueLimitDb) << what << ": " << measured;
}

// The bell the tone goes through, with auto gain off so that nothing makes up for it.
struct Setting
{
    int position;
    const char* text;
};

const Setting bell[] = {
    { bandActive1, "On" }, { bandType1, "Bell" },  { bandFrequency1, "1000 Hz" },
    { bandQ1, "1" },       { bandGain1, "12 dB" }, { autoGain, "Off" },
};

//==============================================================================
// The VST3: which arrangements the host asks for, whether it activates the side chain, and the
// buffers it then hands over: the main buses at the widths of the layout that stands (the one
// asked for, or the one loaded when the request is refused), the side chain as the case says.
struct Vst3Case
{
    const char* name;
    std::uint64_t input, sidechain, output; // the arrangements asked for
    bool sidechainActive;
    bool accepted;
    int sidechainChannels; // handed over for the side chain; -1: its bus left out
    bool sidechainFed;     // noise on those channels, else silence
    int toneChannels;      // main input channels carrying the tone; the others silent
    int bellChannels;      // output channels the tone comes out of through the bell
};

constexpr auto stereo = speakers::stereo;
constexpr auto mono = speakers::mono;

const Vst3Case vst3Cases[] = {
    { "stereo, side chain mono fed", stereo, mono, stereo, true, true, 1, true, 2, 2 },
    { "stereo, side chain stereo fed", stereo, stereo, stereo, true, true, 2, true, 2, 2 },
    { "stereo, side chain connected to nothing", stereo, mono, stereo, true, true, 1, false, 2, 2 },
    { "stereo, side chain off, its buffer handed over", stereo, mono, stereo, false, true, 1, true, 2, 2 },
    { "stereo, side chain off, handed over empty", stereo, mono, stereo, false, true, 0, false, 2, 2 },
    { "stereo, side chain off, left out", stereo, mono, stereo, false, true, -1, false, 2, 2 },
    { "mono, side chain mono fed", mono, mono, mono, true, true, 1, true, 1, 1 },
    { "mono, side chain connected to nothing", mono, mono, mono, true, true, 1, false, 1, 1 },
    { "mono, side chain off", mono, mono, mono, false, true, 0, false, 1, 1 },

    // A mono source into a stereo output, as a host with one input to give plays it: on the left
    // input of the stereo layout. Asked for as a layout, mono to stereo is refused and the stereo
    // layout stands.
    { "mono source on a stereo layout", stereo, mono, stereo, true, true, 1, false, 1, 1 },
    { "mono to stereo refused", mono, mono, stereo, true, false, 1, true, 1, 1 },

    // Ardour's track of one input and one output (strict I/O): it asks for the stereo input it
    // has pins for and a mono output, reads no refusal, and hands over the buses at the widths
    // the plug-in described when it was loaded, the track on the left input.
    { "Ardour's mono track: stereo to mono refused", stereo, mono, mono, true, false, 1, false, 1, 1 },
};

int channelCount (std::uint64_t arrangement)
{
    int count = 0;

    for (; arrangement != 0; arrangement &= arrangement - 1)
        ++count;

    return count;
}

// The orders in which hosts throw the switches before the audio runs.
enum class Order
{
    busesThenArrangement, // as the framework's own host
    arrangementThenBuses,
    sidechainToggledAround,     // the side chain first the other way, the main buses between
    activatedBeforeArrangement, // as Ardour: everything on with the arrangement as loaded, active
                                // and inactive once, then the track's buses and arrangement
};

const Order orders[] = { Order::busesThenArrangement, Order::arrangementThenBuses, Order::sidechainToggledAround,
                         Order::activatedBeforeArrangement };

const char* orderName (Order order)
{
    switch (order)
    {
        case Order::busesThenArrangement:
            return "buses, then the arrangement";
        case Order::arrangementThenBuses:
            return "the arrangement, then the buses";
        case Order::sidechainToggledAround:
            return "the side chain toggled around the main buses";
        case Order::activatedBeforeArrangement:
            return "activated before the track's arrangement";
    }

    return "";
}

// Throws the switches in the order; returns the answer to the case's arrangement.
bool setUp (rawvst3::Plugin& plugin, const Vst3Case& layout, Order order)
{
    const auto mainBuses = [&] {
        EXPECT_TRUE (plugin.activateBus (true, 0, true));
        EXPECT_TRUE (plugin.activateBus (false, 0, true));
    };
    const auto sidechain = [&] (bool active) { EXPECT_TRUE (plugin.activateBus (true, 1, active)); };
    const auto arrange = [&] {
        return plugin.setBusArrangements ({ layout.input, layout.sidechain }, { layout.output });
    };
    bool accepted = false;

    switch (order)
    {
        case Order::busesThenArrangement:
            mainBuses();
            sidechain (layout.sidechainActive);
            accepted = arrange();
            break;

        case Order::arrangementThenBuses:
            accepted = arrange();
            sidechain (layout.sidechainActive);
            mainBuses();
            break;

        case Order::sidechainToggledAround:
            sidechain (! layout.sidechainActive);
            mainBuses();
            accepted = arrange();
            sidechain (layout.sidechainActive);
            break;

        case Order::activatedBeforeArrangement:
            mainBuses();
            sidechain (true);
            EXPECT_TRUE (plugin.setBusArrangements ({ stereo, mono }, { stereo }));
            EXPECT_TRUE (plugin.setupProcessing (rate, blockSize));
            EXPECT_TRUE (plugin.setActive (true));
            EXPECT_TRUE (plugin.setActive (false));
            mainBuses();
            sidechain (layout.sidechainActive);
            accepted = arrange();
            break;
    }

    EXPECT_TRUE (plugin.setupProcessing (rate, blockSize));
    EXPECT_TRUE (plugin.setActive (true));
    return accepted;
}

// Plays the tone through the buses of the host's shape, block by block; returns the main output.
rawvst3::BusAudio play (rawvst3::Plugin& plugin, const Vst3Case& layout)
{
    const int inputChannels = layout.accepted ? channelCount (layout.input) : 2;
    const int outputChannels = layout.accepted ? channelCount (layout.output) : 2;
    rawvst3::BusAudio main ((size_t) outputChannels, std::vector<float> ((size_t) frames));

    for (int start = 0; start < frames; start += blockSize)
    {
        std::vector<rawvst3::BusAudio> inputs (1, rawvst3::BusAudio ((size_t) inputChannels));

        for (size_t c = 0; c < inputs[0].size(); ++c)
            for (int i = 0; i < blockSize; ++i)
                inputs[0][c].push_back (c < (size_t) layout.toneChannels ? (float) tone (start + i) : 0.0f);

        if (layout.sidechainChannels >= 0)
        {
            inputs.emplace_back ((size_t) layout.sidechainChannels);

            for (size_t c = 0; c < inputs[1].size(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    inputs[1][c].push_back (layout.sidechainFed ? (float) noise ((int) c, start + i) : 0.0f);
        }

        const auto outputs = plugin.process (inputs, { outputChannels }, blockSize);

        for (size_t c = 0; c < main.size(); ++c)
            std::copy (outputs[0][c].begin(), outputs[0][c].end(), main[c].begin() + start);
    }

    return main;
}

void setBell (rawvst3::Plugin& plugin)
{
    for (const auto& setting : bell)
        ASSERT_TRUE (plugin.setParameterFromText (plugin.getParameterId (setting.position), setting.text))
            << setting.text;
}

class Vst3BusLayout : public testing::TestWithParam<Order>
{};

std::string orderTestName (const testing::TestParamInfo<Order>& info)
{
    switch (info.param)
    {
        case Order::busesThenArrangement:
            return "BusesThenArrangement";
        case Order::arrangementThenBuses:
            return "ArrangementThenBuses";
        case Order::sidechainToggledAround:
            return "SidechainToggledAround";
        case Order::activatedBeforeArrangement:
            return "ActivatedBeforeArrangement";
    }

    return "";
}

//==============================================================================
// The VST2: main buses asked for through the speaker arrangement (or left as loaded), with the
// side chain on the pin after the main input's.
struct Vst2Case
{
    const char* name;
    bool asks;
    std::int32_t inputType;
    int inputChannels;
    std::int32_t outputType;
    int outputChannels;
    bool accepted;
    int mainChannels; // the main input's pins once asked: the side chain comes after them
    int toneChannels; // the main input pins carrying the tone; the others silent
    bool sidechainFed;
    int bellChannels;
};

const Vst2Case vst2Cases[] = {
    { "stereo as loaded, side chain fed", false, 0, 0, 0, 0, true, 2, 2, true, 2 },
    { "stereo as loaded, side chain silent", false, 0, 0, 0, 0, true, 2, 2, false, 2 },
    { "mono source on the stereo pins", false, 0, 0, 0, 0, true, 2, 1, false, 1 },
    { "stereo", true, rawvst2::speakerArrStereo, 2, rawvst2::speakerArrStereo, 2, true, 2, 2, true, 2 },
    { "mono, side chain fed", true, rawvst2::speakerArrMono, 1, rawvst2::speakerArrMono, 1, true, 1, 1, true, 1 },
    { "mono, side chain silent", true, rawvst2::speakerArrMono, 1, rawvst2::speakerArrMono, 1, true, 1, 1, false, 1 },
    { "mono to stereo refused", true, rawvst2::speakerArrMono, 1, rawvst2::speakerArrStereo, 2, false, 2, 1, true, 1 },
    { "stereo to mono refused", true, rawvst2::speakerArrStereo, 2, rawvst2::speakerArrMono, 1, false, 2, 2, true, 2 },
    { "5.1 refused", true, rawvst2::speakerArr51, 6, rawvst2::speakerArr51, 6, false, 2, 2, true, 2 },
};
} // namespace

TEST_P (Vst3BusLayout, EveryAcceptedLayoutPlaysTheBellAndARefusedOneLeavesTheLayoutThatPlays)
{
    for (const auto& layout : vst3Cases)
    {
        const auto what = std::string (layout.name) + ", " + orderName (GetParam());
        SCOPED_TRACE (what);

        rawvst3::Plugin plugin;
        ASSERT_TRUE (plugin.isLoaded());
        ASSERT_EQ (plugin.getAudioBusCount (true), 2);
        ASSERT_EQ (plugin.getAudioBusCount (false), 1);
        setBell (plugin);

        EXPECT_EQ (setUp (plugin, layout, GetParam()), layout.accepted);
        const auto output = play (plugin, layout);

        for (int c = 0; c < layout.bellChannels; ++c)
            expectBell (output[(size_t) c], what + ", output channel " + std::to_string (c + 1));

        // A silent input channel comes out silent.
        for (size_t c = (size_t) layout.bellChannels; c < output.size(); ++c)
            EXPECT_LT (peak (output[c]), silence) << what << ", output channel " << c + 1;

        plugin.setActive (false);
    }
}

INSTANTIATE_TEST_SUITE_P (Orders, Vst3BusLayout, testing::ValuesIn (orders), orderTestName);

TEST (Vst3BusLayout, ARefusedArrangementLeavesEveryBusAsItWas)
{
    struct Arrangement
    {
        const char* name;
        std::uint64_t input, sidechain, output;
    };

    const Arrangement refused[] = {
        { "stereo to mono", stereo, mono, mono },
        { "mono to stereo", mono, mono, stereo },
        { "mono with a stereo side chain", mono, stereo, mono },
        { "5.1", speakers::fivePointOne, mono, speakers::fivePointOne },
        { "stereo from 5.1", speakers::fivePointOne, mono, stereo },
    };

    // From each layout the plug-in accepts.
    const Arrangement standing[] = {
        { "stereo", stereo, mono, stereo },
        { "stereo, side chain stereo", stereo, stereo, stereo },
        { "mono", mono, mono, mono },
    };

    for (const auto& before : standing)
    {
        for (const auto& request : refused)
        {
            SCOPED_TRACE (std::string (request.name) + " asked at " + before.name);
            rawvst3::Plugin plugin;
            ASSERT_TRUE (plugin.isLoaded());

            const std::pair<bool, int> buses[] = { { true, 0 }, { true, 1 }, { false, 0 } };

            for (const auto& [input, bus] : buses)
                plugin.activateBus (input, bus, true);

            ASSERT_TRUE (plugin.setBusArrangements ({ before.input, before.sidechain }, { before.output }));
            EXPECT_FALSE (plugin.setBusArrangements ({ request.input, request.sidechain }, { request.output }));

            EXPECT_EQ (plugin.getBusArrangement (true, 0), before.input);
            EXPECT_EQ (plugin.getBusArrangement (true, 1), before.sidechain);
            EXPECT_EQ (plugin.getBusArrangement (false, 0), before.output);
        }
    }
}

TEST (Vst2BusLayout, EveryAcceptedLayoutPlaysTheBellAndARefusedOneLeavesTheLayoutThatPlays)
{
    for (const auto& layout : vst2Cases)
    {
        SCOPED_TRACE (layout.name);

        rawvst2::Host host;
        ASSERT_NE (host.effect(), nullptr);

        for (const auto& setting : bell)
            ASSERT_TRUE (host.setParameterFromText (setting.position, setting.text)) << setting.text;

        if (layout.asks)
        {
            EXPECT_EQ (host.setSpeakerArrangement (layout.inputType, layout.inputChannels, layout.outputType,
                                                   layout.outputChannels),
                       layout.accepted);
        }

        host.resume (rate, blockSize);
        const auto output = host.process (frames, blockSize, [&layout] (int channel, int frame) {
            if (channel < layout.mainChannels)
                return channel < layout.toneChannels ? tone (frame) : 0.0;

            return channel == layout.mainChannels && layout.sidechainFed ? noise (channel, frame) : 0.0;
        });

        for (int c = 0; c < layout.bellChannels; ++c)
            expectBell (output[(size_t) c], std::string (layout.name) + ", output pin " + std::to_string (c + 1));

        for (size_t c = (size_t) layout.bellChannels; c < output.size(); ++c)
            EXPECT_LT (peak (output[c]), silence) << layout.name << ", output pin " << c + 1;
    }
}
