// The program behind FakeDesktopPortal.h:
//
//   fake_desktop_portal <bus address> <log file> desktop|error|never (portal|file-manager)...
//
// Connects to the bus, owns the names of the services named, writes "ready" to its standard
// output, then logs and answers every method call until the bus goes away or it is ended.
#include <dbus/dbus.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr const char* portalService = "org.freedesktop.portal.Desktop";
constexpr const char* fileManagerService = "org.freedesktop.FileManager1";

// Puts the text in quotes and escapes quotes, backslashes and control characters, so a newline in
// an argument cannot split a log line. A tab between a and b gives "a\x09b". Bytes from 0x80 up
// pass unchanged, which keeps UTF-8 text readable.
std::string quoted (const char* text)
{
    std::string result = "\"";

    for (const auto* p = text; *p != 0; ++p)
    {
        // Where char is signed, bytes from 0x80 up would be negative and be taken for control
        // characters below.
        const auto byte = (unsigned char) *p;

        if (byte == '"' || byte == '\\')
            result += { '\\', (char) byte };
        else if (byte < 0x20 || byte == 0x7f)
        {
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\x%02x", byte);
            result += escaped;
        }
        else
            result += (char) byte;
    }

    return result + "\"";
}

// The descriptor's file and how it was opened; the descriptor is this program's copy.
std::string describeDescriptor (int fd)
{
    char path[PATH_MAX] {};
    // readlink adds no terminator; the zeroed buffer and the byte held back from its size provide
    // one.
    const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path, sizeof (path) - 1);
    const int flags = ::fcntl (fd, F_GETFL);
    ::close (fd);

    // O_PATH has to be tested first: such a descriptor has no access bits set, which would read as
    // O_RDONLY.
    const auto access = (flags & O_PATH) == O_PATH        ? "path-only"
                        : (flags & O_ACCMODE) == O_RDONLY ? "read-only"
                        : (flags & O_ACCMODE) == O_WRONLY ? "write-only"
                                                          : "read-write";
    // readlink returns -1 when it fails, and the path is then written as "?".
    return "fd(" + quoted (length > 0 ? path : "?") + ", " + access + ")";
}

// Declared ahead because the two functions call each other for nested arrays and dictionaries.
std::string describeValues (DBusMessageIter& values);

// Describes the value the iterator stands on and leaves the iterator there; stepping on is the
// caller's part. Containers are entered through an iterator of their own, to whatever depth they
// nest.
std::string describeValue (DBusMessageIter& value)
{
    switch (dbus_message_iter_get_arg_type (&value))
    {
        case DBUS_TYPE_STRING:
        case DBUS_TYPE_OBJECT_PATH:
        {
            const char* text = nullptr;
            dbus_message_iter_get_basic (&value, &text);
            return quoted (text);
        }

        case DBUS_TYPE_BOOLEAN:
        {
            // libdbus writes a 32-bit dbus_bool_t here, which would overrun a C++ bool.
            dbus_bool_t flag = FALSE;
            dbus_message_iter_get_basic (&value, &flag);
            return flag ? "true" : "false";
        }

        case DBUS_TYPE_UINT32:
        {
            dbus_uint32_t number = 0;
            dbus_message_iter_get_basic (&value, &number);
            return std::to_string (number);
        }

        case DBUS_TYPE_UNIX_FD:
        {
            int fd = -1;
            // libdbus hands out a duplicate of the descriptor, so each one read here must be
            // closed, which describeDescriptor does.
            dbus_message_iter_get_basic (&value, &fd);
            return describeDescriptor (fd);
        }

        case DBUS_TYPE_ARRAY:
        {
            // The element type is asked of the array itself, so an empty dictionary is still told
            // apart: it gives {} where an empty list gives [].
            const bool dictionary = dbus_message_iter_get_element_type (&value) == DBUS_TYPE_DICT_ENTRY;
            DBusMessageIter elements;
            dbus_message_iter_recurse (&value, &elements);
            const auto inside = describeValues (elements);
            return dictionary ? "{" + inside + "}" : "[" + inside + "]";
        }

        case DBUS_TYPE_DICT_ENTRY:
        {
            DBusMessageIter entry;
            dbus_message_iter_recurse (&value, &entry);
            // The key is described before the iterator steps on to the value, as an entry is read
            // in order; the pair comes out as "key": value.
            const auto key = describeValue (entry);
            dbus_message_iter_next (&entry);
            return key + ": " + describeValue (entry);
        }

        case DBUS_TYPE_VARIANT:
        {
            // The wrapping leaves no trace in the log: a variant holding true is written as true.
            DBusMessageIter inner;
            dbus_message_iter_recurse (&value, &inner);
            return describeValue (inner);
        }

        default:
            // D-Bus type codes are ASCII characters, so a 32-bit signed integer, for one, is
            // logged as <type i> without its value, and the arguments after it are still
            // described.
            return "<type " + std::string (1, (char) dbus_message_iter_get_arg_type (&value)) + ">";
    }
}

// Moves the caller's iterator to the end of its values and joins them with commas: the string a
// and the number 1 give "a", 1. No values give an empty text.
std::string describeValues (DBusMessageIter& values)
{
    std::string text;

    for (bool first = true; dbus_message_iter_get_arg_type (&values) != DBUS_TYPE_INVALID;
         dbus_message_iter_next (&values), first = false)
        text += (first ? "" : ", ") + describeValue (values);

    return text;
}

// Builds the log line, without its newline. Destination and interface are optional in a method
// call and become "?" when absent, while D-Bus requires a path and a member, so those two are used
// unchecked.
std::string describeCall (DBusMessage* call)
{
    const auto* destination = dbus_message_get_destination (call);
    const auto* interface = dbus_message_get_interface (call);
    DBusMessageIter arguments;
    // dbus_message_iter_init returns false for a call without arguments, which is then logged with
    // empty parentheses.
    const auto described = dbus_message_iter_init (call, &arguments) ? describeValues (arguments) : std::string();

    return std::string (destination != nullptr ? destination : "?") + " " + dbus_message_get_path (call) + " "
           + (interface != nullptr ? interface : "?") + "." + dbus_message_get_member (call) + "(" + described + ")";
}

// Accepts the methods of both services, whichever names this program was told to own.
bool isServiceMethod (DBusMessage* call)
{
    for (const auto* method : { "OpenURI", "OpenFile", "OpenDirectory" })
        if (dbus_message_is_method_call (call, "org.freedesktop.portal.OpenURI", method))
            return true;

    for (const auto* method : { "ShowFolders", "ShowItems" })
        if (dbus_message_is_method_call (call, "org.freedesktop.FileManager1", method))
            return true;

    return false;
}

// Gives a new message that the caller must unref. An unknown method gets the unknown-method error
// in every mode that answers, so "error" changes the reply to the services' own methods only.
DBusMessage* answerFor (DBusMessage* call, const std::string& answer)
{
    if (! isServiceMethod (call))
        return dbus_message_new_error (call, DBUS_ERROR_UNKNOWN_METHOD, "No such method");

    if (answer == "error")
        return dbus_message_new_error (call, "org.freedesktop.portal.Error.NotAllowed", "Not allowed");

    auto* reply = dbus_message_new_method_return (call);

    if (dbus_message_has_interface (call, "org.freedesktop.portal.OpenURI"))
    {
        // The append call takes the address of the string pointer, so the path needs a variable.
        const char* handle = "/org/freedesktop/portal/desktop/request/1_1/t";
        dbus_message_append_args (reply, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
    }

    return reply;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
        return 2;

    const std::string answer = argv[3];
    DBusError error;
    dbus_error_init (&error);
    auto* connection = dbus_connection_open_private (argv[1], &error);

    // Registering gives the connection its unique name and has to come before a request for any
    // other name.
    if (connection == nullptr || ! dbus_bus_register (connection, &error))
        return 1;

    // A name whose last owner has just ended may not be free yet: the bus hands it on once it
    // has seen that owner go.
    std::set<std::string> queued;

    for (int i = 4; i < argc; ++i)
    {
        const auto* name = std::strcmp (argv[i], "portal") == 0 ? portalService : fileManagerService;
        // With no flags set, a name that has an owner puts this connection in the queue instead of
        // failing. Naming a service twice ends the program once its name is owned, since the
        // second reply is neither of the two accepted below.
        const auto reply = dbus_bus_request_name (connection, name, 0, &error);

        if (reply == DBUS_REQUEST_NAME_REPLY_IN_QUEUE)
            queued.insert (name);
        else if (reply != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            return 1;
    }

    // Blocks until the bus sends something, and goes on until the last queued name has been
    // acquired.
    while (! queued.empty() && dbus_connection_read_write (connection, -1))
        while (auto* message = dbus_connection_pop_message (connection))
        {
            const char* name = nullptr;

            // The bus also announces the connection's unique name this way; erasing a name that is
            // not in the set does nothing. The text belongs to the message, so it is used before
            // the unref.
            if (dbus_message_is_signal (message, DBUS_INTERFACE_DBUS, "NameAcquired")
                && dbus_message_get_args (message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
                queued.erase (name);

            dbus_message_unref (message);
        }

    // There is no O_CREAT, so the log must exist already. It is opened before "ready" is written,
    // so a failure here shows as a failed start.
    const int log = ::open (argv[2], O_WRONLY | O_APPEND | O_CLOEXEC);

    if (log < 0)
        return 1;

    std::puts ("ready");
    // Standard output is fully buffered when it is a pipe, and the reader would go on waiting
    // without this.
    std::fflush (stdout);

    while (dbus_connection_read_write (connection, -1))
    {
        // One read may bring several messages; any left in the queue would wait until the bus sent
        // something more.
        while (auto* message = dbus_connection_pop_message (connection))
        {
            if (dbus_message_get_type (message) == DBUS_MESSAGE_TYPE_METHOD_CALL)
            {
                // One write per line, so that a reader never sees part of one.
                const auto line = describeCall (message) + "\n";

                // The line is written before the reply is sent, so a caller that has its answer
                // finds its call in the log.
                if (::write (log, line.data(), line.size()) != (ssize_t) line.size())
                    return 1;

                if (answer != "never")
                    if (auto* reply = answerFor (message, answer))
                    {
                        dbus_connection_send (connection, reply, nullptr);
                        // The connection holds a reference of its own while the reply is queued,
                        // so this one can go.
                        dbus_message_unref (reply);
                    }
            }

            dbus_message_unref (message);
        }
    }

    return 0;
}
