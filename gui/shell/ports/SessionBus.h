#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct DBusMessage;

// The user's session bus, reached over a private connection of its own, opened for a few calls
// and closed when it goes: a host's own connection to the bus is never touched. Nothing is
// started to reach it: only an address over a Unix socket is used, never one that would start a
// program (autolaunch:, unixexec:), and no write raises SIGPIPE.
//
// libdbus only builds and reads the messages (dbus_message_marshal and _demarshal); the socket,
// the greeting (SASL EXTERNAL) and every wait are this class's own, because libdbus's connect
// blocks without a limit on a bus that does not accept. Every wait is a poll bounded by one
// time-out for the connection's whole life, the connect included, and ends at once when the
// stop descriptor, if one is given, becomes readable.
class SessionBus
{
public:
    // The session bus of this process: DBUS_SESSION_BUS_ADDRESS's entries over Unix sockets or,
    // when it names none, the socket "bus" in XDG_RUNTIME_DIR; empty when there is neither.
    static std::string findAddress();

    // The same from the two variables' values (null when unset).
    static std::string findAddress (const char* sessionBusAddress, const char* runtimeDirectory);

    // Connects to the bus at the address and greets it, waiting at most the time-out, or until
    // the stop descriptor (-1: none) is readable; the descriptor stays the caller's.
    SessionBus (const std::string& address, std::chrono::milliseconds timeout, int stopDescriptor = -1);
    ~SessionBus();

    SessionBus (const SessionBus&) = delete;
    SessionBus& operator= (const SessionBus&) = delete;

    bool isConnected() const { return socket >= 0; }

    enum class Reply
    {
        answered, // the method's return
        refused,  // an error from the bus or the service: no such service or method, not allowed
        none      // no bus, a lost connection, no reply within the time-out, or told to stop
    };

    // Sends the method call, with the descriptors it holds, and waits for its reply until the
    // time-out runs out. The message itself is left as it is.
    Reply call (DBusMessage& message);

private:
    enum class Wait
    {
        ready,
        expired // the time-out ran out, the stop descriptor was readable or the socket failed
    };

    const std::chrono::steady_clock::time_point deadline;
    const int stop;
    int socket = -1;
    bool passesDescriptors = false;
    uint32_t lastSerial = 0;

    // Bytes read and not yet taken: the greeting's lines, then messages.
    std::string received;

    // Bytes still to be dropped of a message too large to be a reply of ours.
    size_t skipping = 0;

    bool connectTo (const std::string& entry);
    bool greet (const std::string& expectedGuid);
    Wait waitFor (short events);
    bool sendAll (const std::string& bytes, const int* descriptors = nullptr, size_t count = 0);
    bool receiveSome();
    bool readLine (std::string& line);
    Reply awaitReply (uint32_t serial);
    void disconnect();
};
