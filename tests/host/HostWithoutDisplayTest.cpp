#include "tests/host/PrivateXServer.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/RawVst3Plugin.h"
#include "tests/host/XServerConnections.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A host without a display (a headless render, a plug-in scanner or validator, a session over
// ssh) runs everything of the plug-in but its editor, which it is told cannot open, and the
// plug-in reaches no X server: a server that answers on ":0" is someone else's, and when it went
// away Xlib ended the host. Each host runs in a process of its own, in which a private server
// stands in for ":0" (every attempt to reach a display goes to it) and stops while the host
// processes audio.
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The model's position of band 1's gain, in both formats.
constexpr int bandGain1 = 2;

// 1 kHz on the main input, silence on the side chain.
double tone (int channel, int frame)
{
    return channel < 2 ? 0.05 * std::sin (2.0 * pi * 1000.0 * frame / rate) : 0.0;
}

// The frames measured: 100 ms, once the filters have settled.
constexpr int firstMeasured = 9600;
constexpr int measured = 4800;

int framesToRender (int latency)
{
    return firstMeasured + measured + latency;
}

// The tone's gain through a render of it, in dB, against the input the plug-in's latency delays.
double toneGain (const std::vector<std::vector<float>>& output, int latency)
{
    if (output.empty() || (int) output[0].size() < framesToRender (latency))
        return -1000.0;

    double in = 0.0, out = 0.0;

    for (int i = firstMeasured; i < firstMeasured + measured; ++i)
    {
        const auto sample = (double) output[0][(size_t) (i + latency)];
        in += tone (0, i) * tone (0, i);
        out += sample * sample;
    }

    return 10.0 * std::log10 (out / in);
}

const auto defaults = rawvst2::productStateBlock ("");

// A bell of +12 dB at the tone's frequency on band 1, the automatic gain compensation off.
const auto bellAtTheTone = rawvst2::productStateBlock (
    R"(bandActive_1="1" bandType_1="1" bandGain_1="12" bandFreq_1="1000" eqAutoGainParam="0")");

enum class DisplayVariable
{
    unset,
    empty,
    unanswered // names a display at which no server answers
};

struct Case
{
    const char* what;
    DisplayVariable display;
};

const Case cases[] = {
    { "DISPLAY unset", DisplayVariable::unset },
    { "DISPLAY empty", DisplayVariable::empty },
    { "DISPLAY naming a display no server answers", DisplayVariable::unanswered },
};

// The child's environment as the case has it; the private server takes the place of ":0".
void setDisplay (DisplayVariable display, const PrivateXServer& server)
{
    switch (display)
    {
        case DisplayVariable::unset:
            unsetenv ("DISPLAY");
            xserverconnections::sendTo (server.number());
            break;

        case DisplayVariable::empty:
            setenv ("DISPLAY", "", 1);
            xserverconnections::sendTo (server.number());
            break;

        case DisplayVariable::unanswered:
            setenv ("DISPLAY", server.name().c_str(), 1);
            xserverconnections::sendTo (-1);
            break;
    }
}

// Without DISPLAY the plug-in has no reason to reach any server. With DISPLAY it tries the one
// named, which shows that the attempts are seen at all.
void expectConnectionAttemptsAsTheVariableSays (DisplayVariable display)
{
    if (display == DisplayVariable::unanswered)
        EXPECT_GT (xserverconnections::attempts(), 0) << "the program's connect() sees no attempt";
    else
        EXPECT_EQ (xserverconnections::attempts(), 0) << "the plug-in tried to reach an X server";
}

void hostTheVst2 (DisplayVariable display)
{
    using namespace rawvst2;

    PrivateXServer server;
    ASSERT_TRUE (server.isRunning());
    setDisplay (display, server);

    Host host;
    ASSERT_NE (host.effect(), nullptr);

    // The editor, asked for as hosts ask for it.
    EXPECT_EQ (host.effect()->flags & effectHasEditor, 0);
    EditorRect* rect = nullptr;
    EXPECT_EQ (host.dispatch (op::editGetRect, 0, 0, &rect), 0);
    EXPECT_EQ (rect, nullptr);
    EXPECT_EQ (host.dispatch (op::editOpen), 0);
    host.dispatch (op::editIdle);
    host.dispatch (op::editClose);

    host.resume (rate, blockSize);
    const int latency = host.effect()->initialDelay;
    const auto render = [&] { return toneGain (host.process (framesToRender (latency), blockSize, tone), latency); };
    const auto setState = [&] (std::vector<char> block) {
        host.dispatch (op::setChunk, 0, (std::intptr_t) block.size(), block.data());
    };

    EXPECT_NEAR (render(), 0.0, 0.01);
    const float flatGain = host.effect()->getParameter (host.effect(), bandGain1);

    server.stop();

    setState (bellAtTheTone);
    EXPECT_NEAR (render(), 12.0, 0.05);
    EXPECT_GT (host.effect()->getParameter (host.effect(), bandGain1), flatGain);

    void* chunk = nullptr;
    const auto size = host.dispatch (op::getChunk, 0, 0, &chunk);
    ASSERT_GT (size, 0);
    const std::vector<char> saved (static_cast<const char*> (chunk), static_cast<const char*> (chunk) + size);

    setState (defaults);
    EXPECT_NEAR (render(), 0.0, 0.01);
    setState (saved);
    EXPECT_NEAR (render(), 12.0, 0.05);

    host.effect()->setParameter (host.effect(), bandGain1, 0.25f);
    EXPECT_FLOAT_EQ (host.effect()->getParameter (host.effect(), bandGain1), 0.25f);

    host.dispatch (op::setProgram, 0, 3);
    EXPECT_EQ (host.dispatch (op::getProgram), 3);
    char name[256] = {};
    host.dispatch (op::getProgramName, 0, 0, name);
    EXPECT_GT (std::strlen (name), 0u);

    host.dispatch (op::editIdle);
    expectConnectionAttemptsAsTheVariableSays (display);
}

// The tone rendered through the VST3's buses at the widths it describes, block by block: input
// channel c, counted over the input buses in order, holds tone (c, frame); the main output's
// channels.
std::vector<std::vector<float>> renderTone (rawvst3::Plugin& plugin, int frames)
{
    std::vector<int> outputWidths;

    for (int b = 0; b < plugin.getAudioBusCount (false); ++b)
        outputWidths.push_back (plugin.getAudioBusChannelCount (false, b));

    if (outputWidths.empty())
        return {};

    std::vector<std::vector<float>> main ((size_t) outputWidths[0]);

    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min (blockSize, frames - start);
        std::vector<rawvst3::BusAudio> inputs;
        int channel = 0;

        for (int b = 0; b < plugin.getAudioBusCount (true); ++b)
        {
            inputs.emplace_back();

            for (int c = 0; c < plugin.getAudioBusChannelCount (true, b); ++c, ++channel)
            {
                inputs.back().emplace_back();

                for (int i = 0; i < n; ++i)
                    inputs.back().back().push_back ((float) tone (channel, start + i));
            }
        }

        const auto played = plugin.process (inputs, outputWidths, n);

        for (size_t c = 0; c < main.size(); ++c)
            main[c].insert (main[c].end(), played[0][c].begin(), played[0][c].end());
    }

    return main;
}

void hostTheVst3 (DisplayVariable display)
{
    PrivateXServer server;
    ASSERT_TRUE (server.isRunning());
    setDisplay (display, server);

    rawvst3::Plugin plugin;
    ASSERT_TRUE (plugin.isLoaded());
    EXPECT_FALSE (plugin.offersEditorView());

    ASSERT_TRUE (plugin.startProcessing (rate, blockSize));
    const int latency = plugin.getLatency();
    const auto render = [&] { return toneGain (renderTone (plugin, framesToRender (latency)), latency); };

    EXPECT_NEAR (render(), 0.0, 0.01);
    const double flatGain = plugin.getParameterValue (bandGain1);

    server.stop();

    EXPECT_TRUE (plugin.setState (bellAtTheTone));
    EXPECT_NEAR (render(), 12.0, 0.05);
    EXPECT_GT (plugin.getParameterValue (bandGain1), flatGain);

    const auto saved = plugin.getState();
    ASSERT_FALSE (saved.empty());
    EXPECT_TRUE (plugin.setState (defaults));
    EXPECT_NEAR (render(), 0.0, 0.01);
    EXPECT_TRUE (plugin.setState (saved));
    EXPECT_NEAR (render(), 12.0, 0.05);

    EXPECT_GT (plugin.getProgramCount(), 0);
    EXPECT_TRUE (plugin.getProgramName (0).isNotEmpty());

    expectConnectionAttemptsAsTheVariableSays (display);
}
} // namespace

TEST (HostWithoutDisplay, TheVst2WorksWithoutItsEditorAndReachesNoServer)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto outcome = childprocess::run ([&] { hostTheVst2 (c.display); });
        EXPECT_TRUE (outcome.succeeded()) << outcome.describe();
    }
}

TEST (HostWithoutDisplay, TheVst3WorksWithoutItsEditorAndReachesNoServer)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto outcome = childprocess::run ([&] { hostTheVst3 (c.display); });
        EXPECT_TRUE (outcome.succeeded()) << outcome.describe();
    }
}
