#include "tests/host/HostTestSupport.h"
#include "tests/host/RawVst3Plugin.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// A VST3 host writes a parameter through the edit controller (its user interface, a control
// surface) or through the audio processor's parameter changes (its automation), and the plug-in
// tells it values of its own. Whatever the transport, the host reads back from the controller
// the value it last wrote, or was last told, exactly; and the plug-in ends at that value, not at
// an older one the controller held, while a value the host only hands back after the plug-in told
// it leaves the plug-in as it was.
namespace
{
using namespace hosted;
using rawvst3::Transport;

constexpr int band4ReleaseType = 3 * 18 + 16;
constexpr int blockSize = 512;

// The plug-in's own message thread tells the host of a value a limit moved; sanitised builds are
// slow.
constexpr int noticeTimeoutMilliseconds = 30000;

// How the host writes a value: on the controller; through the processor alone, in a block; or
// both, the controller first and the next block after it, as the interface asks of a host.
enum class Path
{
    controller,
    processor,
    both
};

struct Write
{
    Path path;
    double value;
};

std::string describe (Transport transport)
{
    return transport == Transport::none      ? "blocks without a process context"
           : transport == Transport::stopped ? "the transport stopped"
                                             : "the transport playing";
}

std::string describe (const Write& write)
{
    const char* path = write.path == Path::controller  ? "on the controller"
                       : write.path == Path::processor ? "through the processor"
                                                       : "on the controller and through the processor";
    return std::to_string (write.value) + " " + path;
}

// The host's audio runs, its blocks telling of the transport from the first on.
void startAudio (rawvst3::Plugin& plugin, Transport transport)
{
    ASSERT_TRUE (plugin.isLoaded());
    ASSERT_TRUE (plugin.startProcessing (48000.0, blockSize));
    plugin.setTransport (transport);
    plugin.processSilence();
}

void hostWrites (rawvst3::Plugin& plugin, unsigned int id, const Write& write)
{
    if (write.path != Path::processor)
        plugin.setParameterValue (id, write.value);

    if (write.path != Path::controller)
        plugin.processSilence ({ { id, write.value } });
}

// The value the plug-in holds: what a fresh instance reads once its host loaded the plug-in's state.
double pluginValue (rawvst3::Plugin& plugin, unsigned int id)
{
    rawvst3::Plugin fresh;
    EXPECT_TRUE (fresh.setState (plugin.getState()));
    return fresh.getParameterValue (id);
}

struct Parameter
{
    const char* name;
    int position;
    double one, other; // two values the parameter holds exactly
};

// Stepped parameters at their ends, and a continuous one at values that single precision does not
// hold exactly: the host reads back its own.
const Parameter parameters[] = {
    { "Master bypass", masterBypass, 1.0, 0.0 }, { "Band 1 selected", bandSelected1, 1.0, 0.0 },
    { "Band 1 Active", bandActive1, 1.0, 0.0 },  { "Band 4 Release Type", band4ReleaseType, 0.0, 1.0 },
    { "Band 1 Gain", bandGain1, 0.3, 0.7 },
};

constexpr Transport transports[] = { Transport::none, Transport::stopped, Transport::playing };

// The value the plug-in last told the host for the parameter since the given call, if any.
bool toldValue (const rawvst3::Plugin& plugin, unsigned int id, size_t from, double& value)
{
    const auto calls = plugin.calls();
    bool told = false;

    for (auto call = calls.begin() + (std::ptrdiff_t) from; call != calls.end(); ++call)
    {
        if (call->kind == rawvst3::HandlerCall::Kind::performEdit && call->id == id)
        {
            value = call->value;
            told = true;
        }
    }

    return told;
}

// Band 1 becomes a low shelf or a bell again, whose Q limits the plug-in tells the host of from
// its message thread: the value told.
double typeTellsQ (rawvst3::Plugin& plugin, double typeValue)
{
    const auto q = plugin.getParameterId (bandQ1);
    const auto before = plugin.calls().size();
    hostWrites (plugin, plugin.getParameterId (bandType1), { Path::both, typeValue });
    double told = -1.0;
    EXPECT_TRUE (plugin.runUntil ([&] { return toldValue (plugin, q, before, told); }, noticeTimeoutMilliseconds));
    return told;
}

constexpr int paramValuesChanged = 1 << 2; // the restart flag that has the host read every value again

// Whether the plug-in told the host, on the host's thread, that values changed since the given call.
bool toldValuesChangedHere (const rawvst3::Plugin& plugin, size_t from)
{
    const auto calls = plugin.calls();

    for (auto call = calls.begin() + (std::ptrdiff_t) from; call != calls.end(); ++call)
        if (call->kind == rawvst3::HandlerCall::Kind::restartComponent && (call->number & paramValuesChanged) != 0
            && call->thread == std::this_thread::get_id())
            return true;

    return false;
}
} // namespace

TEST (HostedVst3HostValues, TheHostReadsBackTheValueItLastWroteByEitherPath)
{
    for (const auto transport : transports)
    {
        for (const auto& parameter : parameters)
        {
            SCOPED_TRACE (describe (transport) + ", " + parameter.name);
            rawvst3::Plugin plugin;
            ASSERT_NO_FATAL_FAILURE (startAudio (plugin, transport));
            const auto id = plugin.getParameterId (parameter.position);

            const Write writes[] = {
                { Path::controller, parameter.one }, { Path::processor, parameter.other },
                { Path::controller, parameter.one }, { Path::both, parameter.other },
                { Path::processor, parameter.one },
            };

            for (const auto& write : writes)
            {
                hostWrites (plugin, id, write);
                EXPECT_EQ (plugin.getParameterValue (id), write.value) << "after " << describe (write);

                // A block without changes leaves it.
                plugin.processSilence();
                EXPECT_EQ (plugin.getParameterValue (id), write.value) << "a block after " << describe (write);
            }

            EXPECT_EQ (pluginValue (plugin, id), (double) (float) parameter.one);
        }
    }
}

TEST (HostedVst3HostValues, NoWriteIsLostWhateverTheControllerHeld)
{
    struct Case
    {
        const char* what;
        Transport transport;
        std::vector<Write> writes;
        bool stopProcessingBeforeTheLast;
    };

    // The host reads nothing between its writes, as automation and a control surface write.
    const Case cases[] = {
        { "a value the controller held, after one through the processor",
          Transport::stopped,
          { { Path::controller, 1.0 }, { Path::processor, 0.0 }, { Path::controller, 1.0 } },
          false },
        { "the same without a process context",
          Transport::none,
          { { Path::controller, 1.0 }, { Path::processor, 0.0 }, { Path::controller, 1.0 } },
          false },
        { "the same while playing, written by both paths",
          Transport::playing,
          { { Path::both, 1.0 }, { Path::processor, 0.0 }, { Path::both, 1.0 } },
          false },
        { "a value on the controller once the processing stopped after playing",
          Transport::playing,
          { { Path::processor, 0.0 }, { Path::controller, 1.0 } },
          true },
        { "a value written on the controller while playing, again once the processing stopped",
          Transport::playing,
          { { Path::processor, 0.0 }, { Path::controller, 1.0 }, { Path::controller, 1.0 } },
          true },
    };

    for (const auto& c : cases)
    {
        for (const auto& parameter : { masterBypass, bandSelected1, bandActive1 })
        {
            SCOPED_TRACE (std::string (c.what) + ", parameter " + std::to_string (parameter));
            rawvst3::Plugin plugin;
            ASSERT_NO_FATAL_FAILURE (startAudio (plugin, c.transport));
            const auto id = plugin.getParameterId (parameter);

            for (size_t w = 0; w < c.writes.size(); ++w)
            {
                if (c.stopProcessingBeforeTheLast && w + 1 == c.writes.size())
                {
                    ASSERT_TRUE (plugin.setActive (false));
                }

                hostWrites (plugin, id, c.writes[w]);
            }

            EXPECT_EQ (pluginValue (plugin, id), c.writes.back().value);
            EXPECT_EQ (plugin.getParameterValue (id), c.writes.back().value);
        }
    }
}

TEST (HostedVst3HostValues, TheHostReadsWhatThePluginToldItAndItsNextWriteOfThatValueIsTaken)
{
    for (const auto transport : { Transport::stopped, Transport::playing })
    {
        SCOPED_TRACE (describe (transport));
        rawvst3::Plugin plugin;
        ASSERT_NO_FATAL_FAILURE (startAudio (plugin, transport));
        const auto q = plugin.getParameterId (bandQ1);

        // A bell at its top Q, then a low shelf, which holds it at the shelf's top.
        hostWrites (plugin, q, { Path::both, 1.0 });
        const auto shelfTop = typeTellsQ (plugin, 0.0);
        ASSERT_LT (shelfTop, 1.0);
        EXPECT_EQ (plugin.getParameterValue (q), shelfTop);

        // The host hands back what it was told, as hosts do: it is no write of its own, and the
        // bell's Q comes back with the bell.
        plugin.setParameterValue (q, shelfTop);
        EXPECT_EQ (typeTellsQ (plugin, 0.5), 1.0);
        EXPECT_EQ (plugin.getParameterValue (q), 1.0);
        EXPECT_EQ (pluginValue (plugin, q), 1.0);

        // Automation moves the shelf's Q within its range; the host's next write of the value it
        // was told before reaches the plug-in, whatever the controller held.
        EXPECT_EQ (typeTellsQ (plugin, 0.0), shelfTop);
        hostWrites (plugin, q, { Path::processor, 0.3 });
        hostWrites (plugin, q, { transport == Transport::playing ? Path::both : Path::controller, shelfTop });

        EXPECT_EQ (plugin.getParameterValue (q), shelfTop);
        EXPECT_NEAR (pluginValue (plugin, q), shelfTop, 1.0e-6);
    }
}

TEST (HostedVst3HostValues, AStateLoadedThroughTheComponentAloneIsReadBackAndTheNextWriteIsTaken)
{
    // A host that loads a state through the component and never hands it to the controller
    // (Carla): it reads the state's values, and its next write of the value it held before is
    // news to the plug-in.
    for (const auto transport : transports)
    {
        for (const int position : { bandGain1, bandQ1 })
        {
            SCOPED_TRACE (describe (transport) + ", parameter " + std::to_string (position));
            const Path path = transport == Transport::playing ? Path::both : Path::controller;

            std::vector<char> state;
            {
                rawvst3::Plugin other;
                ASSERT_TRUE (other.isLoaded());
                other.setParameterValue (other.getParameterId (position), 0.2);
                state = other.getState();
            }

            rawvst3::Plugin plugin;
            ASSERT_NO_FATAL_FAILURE (startAudio (plugin, transport));
            const auto id = plugin.getParameterId (position);
            hostWrites (plugin, id, { path, 0.8 });
            ASSERT_EQ (pluginValue (plugin, id), (double) (float) 0.8);

            const auto before = plugin.calls().size();
            ASSERT_TRUE (plugin.setStateOfComponentOnly (state));
            EXPECT_TRUE (toldValuesChangedHere (plugin, before)) << "the host is not told that the values changed";
            EXPECT_EQ (plugin.getParameterValue (id), (double) (float) 0.2);
            EXPECT_EQ (pluginValue (plugin, id), (double) (float) 0.2);

            hostWrites (plugin, id, { path, 0.8 });
            plugin.processSilence();
            EXPECT_EQ (plugin.getParameterValue (id), 0.8);
            EXPECT_EQ (pluginValue (plugin, id), (double) (float) 0.8);
        }
    }
}
