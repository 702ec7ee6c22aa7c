#include "tests/host/HostTestSupport.h"
#include "tests/host/RawVst3Plugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What a VST3 host reads from the edit controller once the plug-in tells it that values changed
// is what the plug-in holds, and what a session saved then brings back. A plug-in validator's
// randomised runs play the two ways in which they came apart: the host sets a value and then
// selects a program, which replaces every value, and saves; or it sets a value through the audio
// processor alone, as it plays automation, and then asks for a program the plug-in cannot take,
// which the plug-in answers by telling the host the program that stays and that values changed.
namespace
{
using namespace hosted;
using Kind = rawvst3::HandlerCall::Kind;

constexpr int paramValuesChanged = 1 << 2; // the restart flag that has the host read every value again

// The plug-in's own message thread tells the host of a refused program; sanitised builds are slow.
constexpr int noticeTimeoutMilliseconds = 30000;

// The host's reading of every model parameter.
std::vector<double> hostReadings (const rawvst3::Plugin& plugin)
{
    std::vector<double> readings;

    for (int p = 0; p < modelParameterCount; ++p)
        readings.push_back (plugin.getParameterValue (plugin.getParameterId (p)));

    return readings;
}

// What a saved state brings back: a fresh instance's readings once its host loaded the state.
std::vector<double> restoredReadings (const std::vector<char>& state)
{
    rawvst3::Plugin fresh;
    EXPECT_TRUE (fresh.isLoaded());
    EXPECT_TRUE (fresh.setState (state));
    return hostReadings (fresh);
}

std::string differences (const std::vector<double>& host, const std::vector<double>& restored)
{
    std::string text;

    for (size_t p = 0; p < host.size(); ++p)
        if (host[p] != restored[p])
            text += "\n  parameter " + std::to_string (p) + ": the host reads " + std::to_string (host[p])
                    + ", the saved state brings back " + std::to_string (restored[p]);

    return text;
}

bool toldValuesChanged (const rawvst3::Plugin& plugin, size_t from)
{
    const auto calls = plugin.calls();

    for (auto call = calls.begin() + (std::ptrdiff_t) from; call != calls.end(); ++call)
        if (call->kind == Kind::restartComponent && (call->number & paramValuesChanged) != 0)
            return true;

    return false;
}
} // namespace

TEST (HostedVst3ValuesAfterProgram, AProgramTheHostSelectsReplacesWhatItReadsAsItReplacesTheSavedState)
{
    // Programs whose values differ from the ones the host set before, far apart in the list.
    for (const int program : { 5, 14, 24 })
    {
        SCOPED_TRACE (program);
        rawvst3::Plugin plugin;
        ASSERT_TRUE (plugin.isLoaded());

        // The host's own values first, then the program, as a validator's randomised run sets
        // every parameter in turn, the program last.
        plugin.setParameterValue (plugin.getParameterId (bandSelected1), 0.748);
        plugin.setParameterValue (plugin.getParameterId (bandGain1), 0.9);
        plugin.setParameterValue (plugin.getParameterId (highPassActive), 1.0);

        const auto before = plugin.calls().size();
        plugin.setParameterValue (plugin.getProgramParameter(), plugin.getProgramParameterValue (program));

        // Told at once, on the host's own thread, as when it loads a state.
        EXPECT_TRUE (toldValuesChanged (plugin, before)) << "the host is not told that the values changed";
        EXPECT_EQ (differences (hostReadings (plugin), restoredReadings (plugin.getState())), "");
    }
}

TEST (HostedVst3ValuesAfterProgram, AValueSetThroughTheProcessorIsWhatTheHostReadsWhenToldThatValuesChanged)
{
    rawvst3::Plugin plugin;
    ASSERT_TRUE (plugin.isLoaded());
    const auto parameter = plugin.getParameterId (bandSelected1);

    // The host's value on the controller, then another one through the processor alone.
    plugin.setParameterValue (parameter, 0.25);
    ASSERT_TRUE (plugin.setupProcessing (48000.0, 512));
    ASSERT_TRUE (plugin.setActive (true));
    const rawvst3::BusAudio silence (2, std::vector<float> (512, 0.0f));
    plugin.process ({ silence, rawvst3::BusAudio (1, std::vector<float> (512, 0.0f)) }, { 2 }, 512,
                    { { parameter, 0.75 } });

    // The first user slot, empty in a fresh data folder: the plug-in keeps its program and tells
    // the host so, from its own message thread.
    const auto before = plugin.calls().size();
    plugin.setParameterValue (plugin.getProgramParameter(), plugin.getProgramParameterValue (factoryPresetCount));
    ASSERT_TRUE (plugin.runUntil ([&] { return toldValuesChanged (plugin, before); }, noticeTimeoutMilliseconds));

    EXPECT_EQ (plugin.getParameterValue (parameter), 0.75);
    EXPECT_EQ (differences (hostReadings (plugin), restoredReadings (plugin.getState())), "");
    plugin.setActive (false);
}
