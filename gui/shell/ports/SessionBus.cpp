#include "gui/shell/ports/SessionBus.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The address's entries that reach a bus over a Unix socket (a path or an abstract name),
// joined again; the others are left out: "autolaunch:" and "unixexec:" start a program, and a
// TCP connection to a host that does not answer blocks for minutes. Entries are split at ';',
// which the address format escapes within values.
std::string unixSocketEntries (const std::string& address)
{
    std::string kept;
    size_t start = 0;

    while (start <= address.size())
    {
        const auto end = std::min (address.find (';', start), address.size());
        const auto entry = address.substr (start, end - start);
        start = end + 1;

        DBusAddressEntry** entries = nullptr;
        int count = 0;
        DBusError error;
        dbus_error_init (&error);

        if (entry.empty() || ! dbus_parse_address (entry.c_str(), &entries, &count, &error))
        {
            dbus_error_free (&error);
            continue;
        }

        const bool usable = count == 1 && std::strcmp (dbus_address_entry_get_method (entries[0]), "unix") == 0
                            && (dbus_address_entry_get_value (entries[0], "path") != nullptr
                                || dbus_address_entry_get_value (entries[0], "abstract") != nullptr);
        dbus_address_entries_free (entries);

        if (usable)
            kept += (kept.empty() ? "" : ";") + entry;
    }

    return kept;
}

// The socket "bus" in the runtime folder, where the user's service manager keeps the session
// bus, as an address; empty when the folder holds no socket of this user's by that name.
std::string runtimeFolderBus (const char* runtimeDirectory)
{
    if (runtimeDirectory == nullptr || runtimeDirectory[0] != '/')
        return {};

    const auto path = std::string (runtimeDirectory) + "/bus";
    struct stat status
    {};

    if (::lstat (path.c_str(), &status) != 0 || ! S_ISSOCK (status.st_mode) || status.st_uid != ::getuid())
        return {};

    std::unique_ptr<char, decltype (&dbus_free)> escaped (dbus_address_escape_value (path.c_str()), &dbus_free);
    return escaped != nullptr ? "unix:path=" + std::string (escaped.get()) : std::string();
}

bool isLocalFailure (const char* errorName)
{
    for (const auto* local : { DBUS_ERROR_NO_REPLY, DBUS_ERROR_TIMEOUT, DBUS_ERROR_TIMED_OUT, DBUS_ERROR_DISCONNECTED,
                               DBUS_ERROR_NO_MEMORY, DBUS_ERROR_NO_SERVER, DBUS_ERROR_IO_ERROR })
        if (errorName == nullptr || std::strcmp (errorName, local) == 0)
            return true;

    return false;
}
} // namespace

std::string SessionBus::findAddress()
{
    return findAddress (std::getenv ("DBUS_SESSION_BUS_ADDRESS"), std::getenv ("XDG_RUNTIME_DIR"));
}

std::string SessionBus::findAddress (const char* sessionBusAddress, const char* runtimeDirectory)
{
    const auto entries = unixSocketEntries (sessionBusAddress != nullptr ? sessionBusAddress : "");
    return entries.empty() ? runtimeFolderBus (runtimeDirectory) : entries;
}

SessionBus::SessionBus (const std::string& address, std::chrono::milliseconds timeout)
    : deadline (std::chrono::steady_clock::now() + timeout)
{
    const auto entries = unixSocketEntries (address);

    if (entries.empty())
        return;

    // Left to itself, libdbus makes the whole process ignore SIGPIPE at its first connection;
    // its writes to a socket never raise it on Linux.
    dbus_connection_set_change_sigpipe (FALSE);

    DBusError error;
    dbus_error_init (&error);
    connection = dbus_connection_open_private (entries.c_str(), &error);
    dbus_error_free (&error);

    if (connection == nullptr)
        return;

    dbus_connection_set_exit_on_disconnect (connection, FALSE);

    // Until the bus has authenticated the connection, libdbus would wait without end to send a
    // call's message.
    while (! dbus_connection_get_is_authenticated (connection) && dbus_connection_get_is_connected (connection)
           && remainingMilliseconds() > 0)
        dbus_connection_read_write (connection, remainingMilliseconds());

    // The greeting dbus_bus_register sends, which would wait for its reply for libdbus's
    // default 25 s.
    std::unique_ptr<DBusMessage, decltype (&dbus_message_unref)> hello (
        dbus_message_new_method_call (DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"),
        &dbus_message_unref);

    if (! dbus_connection_get_is_authenticated (connection) || hello == nullptr || call (*hello) != Reply::answered)
    {
        dbus_connection_close (connection);
        dbus_connection_unref (connection);
        connection = nullptr;
    }
}

SessionBus::~SessionBus()
{
    if (connection == nullptr)
        return;

    dbus_connection_close (connection);
    dbus_connection_unref (connection);
}

int SessionBus::remainingMilliseconds() const
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
    return (int) std::max<std::chrono::milliseconds::rep> (left.count(), 0);
}

SessionBus::Reply SessionBus::call (DBusMessage& message)
{
    const auto timeout = remainingMilliseconds();

    if (connection == nullptr || timeout <= 0)
        return Reply::none;

    if (dbus_message_contains_unix_fds (&message) && ! dbus_connection_can_send_type (connection, DBUS_TYPE_UNIX_FD))
        return Reply::refused;

    DBusError error;
    dbus_error_init (&error);
    auto* reply = dbus_connection_send_with_reply_and_block (connection, &message, timeout, &error);

    if (reply != nullptr)
    {
        dbus_message_unref (reply);
        return Reply::answered;
    }

    const auto outcome = isLocalFailure (error.name) ? Reply::none : Reply::refused;
    dbus_error_free (&error);
    return outcome;
}
