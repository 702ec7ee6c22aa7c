#pragma once

#include <chrono>
#include <string>

struct DBusConnection;
struct DBusMessage;

// The user's session bus, reached over a private connection of its own (libdbus), opened for a
// few calls and closed when it goes: a host's own connection to the bus is never touched. Nothing
// is started to reach it: only an address over a Unix socket is used, never one that makes libdbus
// start a program (autolaunch:, unixexec:) in the host's process, and the connection leaves the
// process's handling of SIGPIPE alone. Every wait is bounded by one time-out for the connection's
// whole life, the bus's greeting included, so that the message thread never waits long.
class SessionBus
{
public:
    // The session bus of this process: DBUS_SESSION_BUS_ADDRESS's entries over Unix sockets or,
    // when it names none, the socket "bus" in XDG_RUNTIME_DIR; empty when there is neither.
    static std::string findAddress();

    // The same from the two variables' values (null when unset).
    static std::string findAddress (const char* sessionBusAddress, const char* runtimeDirectory);

    // Connects to the bus at the address and greets it, waiting at most the time-out.
    SessionBus (const std::string& address, std::chrono::milliseconds timeout);
    ~SessionBus();

    SessionBus (const SessionBus&) = delete;
    SessionBus& operator= (const SessionBus&) = delete;

    bool isConnected() const { return connection != nullptr; }

    enum class Reply
    {
        answered, // the method's return
        refused,  // an error from the bus or the service: no such service or method, not allowed
        none      // no bus, a lost connection, or no reply within the time-out
    };

    // Sends the method call and waits for its reply until the time-out runs out.
    Reply call (DBusMessage& message);

private:
    DBusConnection* connection = nullptr;
    const std::chrono::steady_clock::time_point deadline;

    int remainingMilliseconds() const;
};
