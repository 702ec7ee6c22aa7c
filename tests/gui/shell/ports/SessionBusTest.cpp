#include "gui/shell/ports/SessionBus.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeDesktopPortal.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/StalledSocket.h"
#include "tests/support/Watchdog.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

// The session bus as the editor's ports reach it: which addresses are used (none that makes
// libdbus start a program), and calls over a private connection to a bus the test starts.
namespace
{
using Message = std::unique_ptr<DBusMessage, decltype (&dbus_message_unref)>;

std::string freshSocketPath (const char* name)
{
    return kzvtest::scratchFolder().getNonexistentChildFile (name, ".socket").getFullPathName().toStdString();
}

Message openUriCall (const char* uri)
{
    Message message { dbus_message_new_method_call ("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                    "org.freedesktop.portal.OpenURI", "OpenURI"),
                      &dbus_message_unref };
    const char* window = "";
    DBusMessageIter arguments, options;
    dbus_message_iter_init_append (message.get(), &arguments);
    dbus_message_iter_append_basic (&arguments, DBUS_TYPE_STRING, &window);
    dbus_message_iter_append_basic (&arguments, DBUS_TYPE_STRING, &uri);
    dbus_message_iter_open_container (&arguments, DBUS_TYPE_ARRAY, "{sv}", &options);
    dbus_message_iter_close_container (&arguments, &options);
    return message;
}

TEST (SessionBus, TakesOnlyAddressesOverUnixSocketsThatStartNothing)
{
    // A runtime folder whose name needs escaping in an address, with a socket "bus" in it, and
    // one where "bus" is a plain file.
    const auto runtime = kzvtest::scratchFolder().getChildFile ("run time");
    ASSERT_TRUE (runtime.createDirectory());
    const StalledSocket bus (runtime.getChildFile ("bus").getFullPathName().toStdString(),
                             StalledSocket::Kind::neverAccepts);
    ASSERT_TRUE (bus.isListening());
    const auto withAFile = kzvtest::scratchFolder().getChildFile ("run");
    ASSERT_TRUE (withAFile.createDirectory());
    ASSERT_TRUE (withAFile.getChildFile ("bus").replaceWithText (""));

    // The scratch folder's path holds no character an address escapes.
    const auto runtimePath = runtime.getFullPathName().toStdString();
    const auto runtimeBus = "unix:path=" + kzvtest::scratchFolder().getFullPathName().toStdString() + "/run%20time/bus";
    const auto filePath = withAFile.getFullPathName().toStdString();

    const struct
    {
        const char* variable;
        const char* runtimeDirectory;
        std::string expected;
    } cases[] = {
        { "unix:path=/run/user/1000/bus", nullptr, "unix:path=/run/user/1000/bus" },
        { "unix:abstract=/tmp/dbus-AbC,guid=0123456789abcdef0123456789abcdef", nullptr,
          "unix:abstract=/tmp/dbus-AbC,guid=0123456789abcdef0123456789abcdef" },
        { "autolaunch:", nullptr, "" },
        { "autolaunch:;unix:path=/x/bus", nullptr, "unix:path=/x/bus" },
        { "unixexec:path=/bin/sh,argv1=-c,argv2=true", nullptr, "" },
        { "unix:path=/a/bus;unixexec:path=/bin/true;unix:path=/b/bus", nullptr, "unix:path=/a/bus;unix:path=/b/bus" },
        { "tcp:host=127.0.0.1,port=4", nullptr, "" },
        { "unix:tmpdir=/tmp", nullptr, "" }, // a place a server listens in, not an address
        { "launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET", nullptr, "" },
        { "no address", nullptr, "" },
        { nullptr, nullptr, "" },
        { "", nullptr, "" },
        { nullptr, runtimePath.c_str(), runtimeBus },
        { "", runtimePath.c_str(), runtimeBus },
        { "autolaunch:", runtimePath.c_str(), runtimeBus },
        { "unix:path=/run/user/1000/bus", runtimePath.c_str(), "unix:path=/run/user/1000/bus" },
        { nullptr, filePath.c_str(), "" },
        { nullptr, "relative/run", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SessionBus::findAddress (c.variable, c.runtimeDirectory), c.expected)
            << (c.variable != nullptr ? c.variable : "(unset)") << " / "
            << (c.runtimeDirectory != nullptr ? c.runtimeDirectory : "(unset)");
}

TEST (SessionBus, CallsAServiceOnThePrivateConnection)
{
    PrivateSessionBus bus;
    ASSERT_TRUE (bus.isRunning());
    FakeDesktopPortal portal (bus.address(), { FakeDesktopPortal::Service::portal });
    ASSERT_TRUE (portal.isRunning());

    SessionBus session (bus.address(), std::chrono::seconds (10));
    ASSERT_TRUE (session.isConnected());
    EXPECT_EQ (session.call (*openUriCall ("https://kestrune.example/")), SessionBus::Reply::answered);

    EXPECT_EQ (portal.waitForCalls (1), std::vector<std::string> { "org.freedesktop.portal.Desktop "
                                                                   "/org/freedesktop/portal/desktop "
                                                                   "org.freedesktop.portal.OpenURI.OpenURI("
                                                                   "\"\", \"https://kestrune.example/\", {})" });
}

TEST (SessionBus, TellsRefusalsFromSilence)
{
    PrivateSessionBus bus;
    ASSERT_TRUE (bus.isRunning());

    {
        FakeDesktopPortal refusing (bus.address(), { FakeDesktopPortal::Service::portal },
                                    FakeDesktopPortal::Answer::withAnError);
        SessionBus session (bus.address(), std::chrono::seconds (10));
        EXPECT_EQ (session.call (*openUriCall ("https://kestrune.example/")), SessionBus::Reply::refused);
    }

    {
        // No one owns the name: the bus itself refuses.
        SessionBus session (bus.address(), std::chrono::seconds (10));
        EXPECT_EQ (session.call (*openUriCall ("https://kestrune.example/")), SessionBus::Reply::refused);
    }

    FakeDesktopPortal silent (bus.address(), { FakeDesktopPortal::Service::portal }, FakeDesktopPortal::Answer::never);
    SessionBus session (bus.address(), std::chrono::milliseconds (200));
    EXPECT_EQ (session.call (*openUriCall ("https://kestrune.example/")), SessionBus::Reply::none);
    EXPECT_EQ (silent.waitForCalls (1).size(), 1u);

    // The time-out is the connection's whole: a later call gets none of it.
    EXPECT_EQ (session.call (*openUriCall ("https://kestrune.example/")), SessionBus::Reply::none);
    EXPECT_EQ (silent.calls().size(), 1u);
}

// A bus that stalls holds the caller no longer than the time-out, connection after connection:
// one that never accepts (where a connect waits for a place in its queue, for good once the
// queue is full) and one that accepts and never greets.
TEST (SessionBus, ABusThatStallsHoldsTheCallerNoLongerThanTheTimeOut)
{
    for (const auto kind : { StalledSocket::Kind::neverAccepts, StalledSocket::Kind::queueFull,
                             StalledSocket::Kind::acceptsAndNeverAnswers })
    {
        const StalledSocket stalled (freshSocketPath ("stalled"), kind);
        ASSERT_TRUE (stalled.isListening());

        kzvtest::runUnderWatchdog ("connecting to a bus that stalls", 20, [&] {
            for (int connection = 0; connection < 4; ++connection)
            {
                SessionBus session (stalled.address(), std::chrono::milliseconds (200));
                EXPECT_FALSE (session.isConnected()) << (int) kind;
                EXPECT_EQ (session.call (*openUriCall ("https://kestrune.example/")), SessionBus::Reply::none);
            }
        });
    }
}

// The stop descriptor ends a wait at once, however far off the time-out: for a place in a full
// queue, for the bus's greeting, for a call's reply.
TEST (SessionBus, StopsWaitingOnceTold)
{
    PrivateSessionBus bus;
    ASSERT_TRUE (bus.isRunning());
    FakeDesktopPortal silent (bus.address(), { FakeDesktopPortal::Service::portal }, FakeDesktopPortal::Answer::never);
    ASSERT_TRUE (silent.isRunning());
    const StalledSocket full (freshSocketPath ("full"), StalledSocket::Kind::queueFull);
    const StalledSocket mute (freshSocketPath ("mute"), StalledSocket::Kind::acceptsAndNeverAnswers);
    ASSERT_TRUE (full.isListening() && mute.isListening());

    const struct
    {
        const char* what;
        std::string address;
        std::function<bool()> waiting; // true once the wait has provably begun
    } cases[] = {
        { "a full queue", full.address(), [] { return true; } },
        { "a bus that never greets", mute.address(), [&] { return mute.waitForAConnection(); } },
        { "a service that never answers", bus.address(), [&] { return silent.waitForCalls (1).size() == 1; } },
    };

    for (const auto& c : cases)
    {
        const int stop = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
        ASSERT_GE (stop, 0);

        std::thread stopper ([&] {
            EXPECT_TRUE (c.waiting()) << c.what;
            const uint64_t one = 1;
            EXPECT_EQ (::write (stop, &one, sizeof (one)), (ssize_t) sizeof (one));
        });

        kzvtest::runUnderWatchdog (c.what, 30, [&] {
            SessionBus session (c.address, std::chrono::hours (1), stop);
            EXPECT_EQ (session.call (*openUriCall ("https://kestrune.example/")), SessionBus::Reply::none) << c.what;
        });

        stopper.join();
        ::close (stop);
    }
}

// A call to a bus that went away fails, and its write raises no SIGPIPE, whose default action
// would end the host's process. In a child process, with SIGPIPE's default action.
TEST (SessionBus, ACallToABusThatWentAwayFailsWithoutSigpipe)
{
    const auto outcome = childprocess::run ([] {
        std::signal (SIGPIPE, SIG_DFL);
        auto bus = std::make_unique<PrivateSessionBus>();
        ASSERT_TRUE (bus->isRunning());
        SessionBus session (bus->address(), std::chrono::seconds (10));
        ASSERT_TRUE (session.isConnected());

        bus.reset();
        EXPECT_EQ (session.call (*openUriCall ("https://kestrune.example/")), SessionBus::Reply::none);
    });

    EXPECT_TRUE (outcome.succeeded()) << outcome.describe();
}

TEST (SessionBus, ConnectsToNoAddressThatWouldStartAProgram)
{
    const auto marker = kzvtest::scratchFolder().getNonexistentChildFile ("started", "");
    const auto started = "unixexec:path=/bin/touch,argv1=" + marker.getFullPathName().toStdString();

    for (const auto& address : { std::string ("autolaunch:"), started, std::string() })
    {
        SessionBus session (address, std::chrono::seconds (10));
        EXPECT_FALSE (session.isConnected()) << address;
        EXPECT_EQ (session.call (*openUriCall ("https://kestrune.example/")), SessionBus::Reply::none) << address;
    }

    EXPECT_FALSE (marker.exists());
}
} // namespace
