#include "gui/shell/ports/SessionBus.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace
{
// The address's entries that reach a bus over a Unix socket (a path or an abstract name); the
// others are left out: "autolaunch:" and "unixexec:" start a program, and a
// TCP connection to a host that does not answer blocks for minutes. Entries are split at ';',
// which the address format escapes within values.
std::vector<std::string> unixSocketEntries (const std::string& address)
{
    std::vector<std::string> kept;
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
            kept.push_back (entry);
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

using Message = std::unique_ptr<DBusMessage, decltype (&dbus_message_unref)>;

// A message larger than this is no reply of ours (which are a few hundred bytes): its bytes are
// dropped as they come instead of kept.
constexpr size_t maximumKeptMessageBytes = 1 << 20;

// The greeting's lines are short; a server that sends more without an end of line is no bus.
constexpr size_t maximumLineBytes = 16 * 1024;

// How often a connect is tried again while the bus's queue of connections is full.
constexpr std::chrono::milliseconds connectRetryPause { 10 };

// Copies of the descriptors a message holds, in the order of their indexes in it (the order in
// which they were appended), for the caller to close.
void collectDescriptors (DBusMessageIter& arguments, std::vector<int>& descriptors)
{
    for (int type; (type = dbus_message_iter_get_arg_type (&arguments)) != DBUS_TYPE_INVALID;
         dbus_message_iter_next (&arguments))
    {
        if (type == DBUS_TYPE_UNIX_FD)
        {
            int descriptor = -1;
            dbus_message_iter_get_basic (&arguments, &descriptor);
            descriptors.push_back (descriptor);
        }
        else if (dbus_type_is_container (type))
        {
            DBusMessageIter inner;
            dbus_message_iter_recurse (&arguments, &inner);
            collectDescriptors (inner, descriptors);
        }
    }
}

struct Descriptors
{
    std::vector<int> list;

    ~Descriptors()
    {
        for (const auto descriptor : list)
            if (descriptor >= 0)
                ::close (descriptor);
    }
};

// The user's id as the EXTERNAL mechanism names it: its decimal digits, each as two hex digits.
std::string hexOfUserId()
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;

    for (const auto digit : std::to_string (::getuid()))
        text += { hex[(unsigned char) digit >> 4], hex[(unsigned char) digit & 15] };

    return text;
}
} // namespace

std::string SessionBus::findAddress()
{
    return findAddress (std::getenv ("DBUS_SESSION_BUS_ADDRESS"), std::getenv ("XDG_RUNTIME_DIR"));
}

std::string SessionBus::findAddress (const char* sessionBusAddress, const char* runtimeDirectory)
{
    std::string joined;

    for (const auto& entry : unixSocketEntries (sessionBusAddress != nullptr ? sessionBusAddress : ""))
        joined += (joined.empty() ? "" : ";") + entry;

    return joined.empty() ? runtimeFolderBus (runtimeDirectory) : joined;
}

SessionBus::SessionBus (const std::string& address, std::chrono::milliseconds timeout, int stopDescriptor)
    : deadline (std::chrono::steady_clock::now() + timeout), stop (stopDescriptor)
{
    // The entries in turn, as libdbus takes them, until one connects.
    for (const auto& entry : unixSocketEntries (address))
        if (connectTo (entry))
            break;

    if (socket < 0)
        return;

    // The bus takes no other call before this one.
    const Message hello (dbus_message_new_method_call (DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"),
                         &dbus_message_unref);

    if (hello == nullptr || call (*hello) != Reply::answered)
        disconnect();
}

SessionBus::~SessionBus()
{
    disconnect();
}

void SessionBus::disconnect()
{
    if (socket >= 0)
        ::close (socket);

    socket = -1;
}

bool SessionBus::connectTo (const std::string& entry)
{
    DBusAddressEntry** entries = nullptr;
    int count = 0;
    DBusError error;
    dbus_error_init (&error);

    if (! dbus_parse_address (entry.c_str(), &entries, &count, &error))
    {
        dbus_error_free (&error);
        return false;
    }

    const std::unique_ptr<DBusAddressEntry*, decltype (&dbus_address_entries_free)> parsed (entries,
                                                                                            &dbus_address_entries_free);
    const char* path = count == 1 ? dbus_address_entry_get_value (entries[0], "path") : nullptr;
    const char* abstract = count == 1 ? dbus_address_entry_get_value (entries[0], "abstract") : nullptr;
    const char* guid = count == 1 ? dbus_address_entry_get_value (entries[0], "guid") : nullptr;

    // A path ends with a zero byte; an abstract name starts with one and fills the rest exactly.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socklen_t length = 0;

    if (path != nullptr && std::strlen (path) < sizeof (address.sun_path))
    {
        std::memcpy (address.sun_path, path, std::strlen (path));
        length = (socklen_t) (offsetof (sockaddr_un, sun_path) + std::strlen (path) + 1);
    }
    else if (path == nullptr && abstract != nullptr && std::strlen (abstract) < sizeof (address.sun_path))
    {
        std::memcpy (address.sun_path + 1, abstract, std::strlen (abstract));
        length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + std::strlen (abstract));
    }
    else
    {
        return false;
    }

    socket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    if (socket < 0)
        return false;

    for (;;)
    {
        const auto failure = ::connect (socket, reinterpret_cast<const sockaddr*> (&address), length) == 0 ? 0 : errno;

        if (failure == 0 || failure == EISCONN)
            break;

        if (failure == EINTR)
            continue;

        if (failure == EINPROGRESS || failure == EALREADY)
        {
            int pending = 0;
            socklen_t size = sizeof (pending);

            if (waitFor (POLLOUT) != Wait::ready || ::getsockopt (socket, SOL_SOCKET, SO_ERROR, &pending, &size) != 0
                || pending != 0)
            {
                disconnect();
                return false;
            }

            break;
        }

        // A Unix socket whose queue of connections not yet accepted is full refuses at once
        // instead of making the connection wait; the bus may take it a moment later.
        const auto left = deadline - std::chrono::steady_clock::now();
        const auto pause = std::chrono::duration_cast<std::chrono::milliseconds> (std::min<std::chrono::nanoseconds> (
            left, std::chrono::duration_cast<std::chrono::nanoseconds> (connectRetryPause)));
        pollfd stopping { stop, POLLIN, 0 };

        if (failure != EAGAIN || pause.count() <= 0 || ::poll (&stopping, stop >= 0 ? 1 : 0, (int) pause.count()) != 0)
        {
            disconnect();
            return false;
        }
    }

    if (! greet (guid != nullptr ? guid : ""))
    {
        disconnect();
        return false;
    }

    return true;
}

bool SessionBus::greet (const std::string& expectedGuid)
{
    // A zero byte, then the client's side of the authentication, a line at a time; the bus learns
    // who connects from the socket itself.
    std::string line;

    if (! sendAll (std::string (1, '\0') + "AUTH EXTERNAL " + hexOfUserId() + "\r\n") || ! readLine (line)
        || line.compare (0, 3, "OK ") != 0)
        return false;

    // The bus's id, which the address may name to tell a bus from another that took its socket.
    if (! expectedGuid.empty() && line.substr (3) != expectedGuid)
        return false;

    if (! sendAll ("NEGOTIATE_UNIX_FD\r\n") || ! readLine (line))
        return false;

    if (line == "AGREE_UNIX_FD")
        passesDescriptors = true;
    else if (line.compare (0, 5, "ERROR") != 0)
        return false;

    return sendAll ("BEGIN\r\n");
}

SessionBus::Wait SessionBus::waitFor (short events)
{
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());

        if (socket < 0 || left.count() <= 0)
            return Wait::expired;

        pollfd watched[] = { { socket, events, 0 }, { stop, POLLIN, 0 } };
        const auto ready = ::poll (watched, stop >= 0 ? 2 : 1,
                                   (int) std::min<std::chrono::milliseconds::rep> (left.count(), 60 * 60 * 1000));

        if (ready < 0 && errno != EINTR)
            return Wait::expired;

        if (stop >= 0 && watched[1].revents != 0)
            return Wait::expired;

        // A socket that failed or was closed is ready too: the read or write that follows says so.
        if ((watched[0].revents & (events | POLLERR | POLLHUP | POLLNVAL)) != 0)
            return Wait::ready;
    }
}

bool SessionBus::sendAll (const std::string& bytes, const int* descriptors, size_t count)
{
    std::vector<char> control (count > 0 ? CMSG_SPACE (sizeof (int) * count) : 0);
    size_t sent = 0;

    while (sent < bytes.size())
    {
        iovec part { const_cast<char*> (bytes.data()) + sent, bytes.size() - sent };
        msghdr header {};
        header.msg_iov = &part;
        header.msg_iovlen = 1;

        // The descriptors go with the message's first byte.
        if (sent == 0 && count > 0)
        {
            header.msg_control = control.data();
            header.msg_controllen = control.size();
            auto* rights = CMSG_FIRSTHDR (&header);
            rights->cmsg_level = SOL_SOCKET;
            rights->cmsg_type = SCM_RIGHTS;
            rights->cmsg_len = CMSG_LEN (sizeof (int) * count);
            std::memcpy (CMSG_DATA (rights), descriptors, sizeof (int) * count);
        }

        // MSG_NOSIGNAL: a bus that went away makes the write fail instead of raising SIGPIPE.
        const auto written = ::sendmsg (socket, &header, MSG_NOSIGNAL);

        if (written > 0)
            sent += (size_t) written;
        else if (written < 0 && errno == EINTR)
            continue;
        else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (waitFor (POLLOUT) != Wait::ready)
                return false;
        }
        else
            return false;
    }

    return true;
}

bool SessionBus::receiveSome()
{
    char buffer[4096];

    // Descriptors a message to us carries are closed: no reply of ours holds any.
    alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int) * 16)];

    for (;;)
    {
        iovec part { buffer, sizeof (buffer) };
        msghdr header {};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof (control);

        const auto got = ::recvmsg (socket, &header, MSG_CMSG_CLOEXEC);

        if (got >= 0)
            for (auto* message = CMSG_FIRSTHDR (&header); message != nullptr; message = CMSG_NXTHDR (&header, message))
                if (message->cmsg_level == SOL_SOCKET && message->cmsg_type == SCM_RIGHTS)
                    for (size_t i = 0; i < (message->cmsg_len - CMSG_LEN (0)) / sizeof (int); ++i)
                    {
                        int descriptor = -1;
                        std::memcpy (&descriptor, CMSG_DATA (message) + i * sizeof (int), sizeof (int));
                        ::close (descriptor);
                    }

        if (got > 0)
        {
            received.append (buffer, (size_t) got);
            return true;
        }

        if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return false;

        if (errno != EINTR && waitFor (POLLIN) != Wait::ready)
            return false;
    }
}

bool SessionBus::readLine (std::string& line)
{
    for (;;)
    {
        const auto end = received.find ("\r\n");

        if (end != std::string::npos)
        {
            line = received.substr (0, end);
            received.erase (0, end + 2);
            return true;
        }

        if (received.size() > maximumLineBytes || ! receiveSome())
            return false;
    }
}

SessionBus::Reply SessionBus::call (DBusMessage& message)
{
    if (socket < 0)
        return Reply::none;

    if (dbus_message_contains_unix_fds (&message) && ! passesDescriptors)
        return Reply::refused;

    // A copy takes the serial, so that the caller's message stays unlocked and without one.
    const Message copy (dbus_message_copy (&message), &dbus_message_unref);

    if (copy == nullptr)
        return Reply::none;

    Descriptors descriptors;
    DBusMessageIter arguments;

    if (dbus_message_iter_init (copy.get(), &arguments))
        collectDescriptors (arguments, descriptors.list);

    const auto serial = ++lastSerial;
    dbus_message_set_serial (copy.get(), serial);

    char* data = nullptr;
    int length = 0;

    if (! dbus_message_marshal (copy.get(), &data, &length))
        return Reply::none;

    const std::string bytes (data, (size_t) length);
    dbus_free (data);

    if (! sendAll (bytes, descriptors.list.data(), descriptors.list.size()))
    {
        // Part of a message may have gone: the connection is of no further use.
        disconnect();
        return Reply::none;
    }

    const auto reply = awaitReply (serial);

    if (reply == Reply::none)
        disconnect();

    return reply;
}

SessionBus::Reply SessionBus::awaitReply (uint32_t serial)
{
    for (;;)
    {
        const auto dropped = std::min (skipping, received.size());
        received.erase (0, dropped);
        skipping -= dropped;

        // Whole messages first; other messages (the bus's signals, calls to this connection) are
        // passed over, and so is one libdbus cannot read (one that carries descriptors).
        const auto needed = skipping == 0 && received.size() >= 16
                                ? dbus_message_demarshal_bytes_needed (received.data(), (int) received.size())
                                : 0;

        if (needed < 0)
            return Reply::none;

        if ((size_t) needed > maximumKeptMessageBytes)
        {
            skipping = (size_t) needed;
            continue;
        }

        if (needed > 0 && received.size() >= (size_t) needed)
        {
            DBusError error;
            dbus_error_init (&error);
            const Message read (dbus_message_demarshal (received.data(), needed, &error), &dbus_message_unref);
            dbus_error_free (&error);
            received.erase (0, (size_t) needed);

            if (read != nullptr && dbus_message_get_reply_serial (read.get()) == serial)
            {
                if (dbus_message_get_type (read.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN)
                    return Reply::answered;

                if (dbus_message_get_type (read.get()) == DBUS_MESSAGE_TYPE_ERROR)
                    return isLocalFailure (dbus_message_get_error_name (read.get())) ? Reply::none : Reply::refused;
            }

            continue;
        }

        if (! receiveSome())
            return Reply::none;
    }
}
