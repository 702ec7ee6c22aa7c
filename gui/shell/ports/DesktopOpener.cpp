#include "gui/shell/ports/DesktopOpener.h"

#include <dbus/dbus.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace
{
constexpr const char* portalService = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* portalInterface = "org.freedesktop.portal.OpenURI";

constexpr const char* fileManagerService = "org.freedesktop.FileManager1";
constexpr const char* fileManagerPath = "/org/freedesktop/FileManager1";
constexpr const char* fileManagerInterface = "org.freedesktop.FileManager1";

using Message = std::unique_ptr<DBusMessage, decltype (&dbus_message_unref)>;

Message portalCall (const char* method)
{
    return { dbus_message_new_method_call (portalService, portalPath, portalInterface, method), &dbus_message_unref };
}

// The portal's arguments (s parent_window, s uri or h fd, a{sv} options): no parent window (the
// editor's is a child of the host's), the link or the descriptor, no options.
bool appendPortalArguments (DBusMessage& message, int type, const void* value)
{
    const char* noWindow = "";
    DBusMessageIter arguments, options;
    dbus_message_iter_init_append (&message, &arguments);

    return dbus_message_iter_append_basic (&arguments, DBUS_TYPE_STRING, &noWindow)
           && dbus_message_iter_append_basic (&arguments, type, value)
           && dbus_message_iter_open_container (&arguments, DBUS_TYPE_ARRAY, "{sv}", &options)
           && dbus_message_iter_close_container (&arguments, &options);
}

// The file's URI, every byte of its path but the unreserved ones and '/' percent-encoded: plain
// ASCII, whatever the name holds.
std::string fileUri (const juce::File& file)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";

    for (const auto* p = file.getFullPathName().toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = (unsigned char) *p;
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                           || byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';

        if (plain)
            uri += (char) byte;
        else
            uri += { '%', hex[byte >> 4], hex[byte & 15] };
    }

    return uri;
}

// The portal's method that takes a file by descriptor, opened for reading (the portal refuses a
// host's descriptor open for writing); refused when the file cannot be opened.
SessionBus::Reply handToPortal (SessionBus& bus, const char* method, const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);

    if (fd < 0)
        return SessionBus::Reply::refused;

    // The message holds a copy of the descriptor.
    auto message = portalCall (method);
    const bool built = message != nullptr && appendPortalArguments (*message, DBUS_TYPE_UNIX_FD, &fd);
    ::close (fd);

    return built ? bus.call (*message) : SessionBus::Reply::refused;
}

// The file manager's method (as uris, s startup_id) with the file's URI and no start-up id.
SessionBus::Reply askFileManager (SessionBus& bus, const char* method, const juce::File& file)
{
    const auto uri = fileUri (file);
    const char* text = uri.c_str();
    const char* noStartupId = "";

    Message message { dbus_message_new_method_call (fileManagerService, fileManagerPath, fileManagerInterface, method),
                      &dbus_message_unref };
    DBusMessageIter arguments, uris;

    if (message == nullptr)
        return SessionBus::Reply::refused;

    dbus_message_iter_init_append (message.get(), &arguments);

    const bool built = dbus_message_iter_open_container (&arguments, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &uris)
                       && dbus_message_iter_append_basic (&uris, DBUS_TYPE_STRING, &text)
                       && dbus_message_iter_close_container (&arguments, &uris)
                       && dbus_message_iter_append_basic (&arguments, DBUS_TYPE_STRING, &noStartupId);

    return built ? bus.call (*message) : SessionBus::Reply::refused;
}

// The portal first; the file manager when the portal refused (none runs, or it is too old for
// the method), but not when the bus or the portal did not answer in time.
bool portalOrFileManager (SessionBus& bus, const char* portalMethod, const char* fileManagerMethod,
                          const juce::File& file)
{
    const auto reply = handToPortal (bus, portalMethod, file);

    if (reply == SessionBus::Reply::refused)
        return askFileManager (bus, fileManagerMethod, file) == SessionBus::Reply::answered;

    return reply == SessionBus::Reply::answered;
}
} // namespace

DesktopOpener::DesktopOpener (std::string busAddress, std::chrono::milliseconds timeoutToUse)
    : address (std::move (busAddress)), timeout (timeoutToUse)
{
}

bool DesktopOpener::openUri (const juce::String& uri)
{
    const char* text = uri.toRawUTF8();

    // libdbus ends the process on a string that is not UTF-8.
    if (uri.isEmpty() || ! dbus_validate_utf8 (text, nullptr))
        return false;

    auto message = portalCall ("OpenURI");

    if (message == nullptr || ! appendPortalArguments (*message, DBUS_TYPE_STRING, &text))
        return false;

    SessionBus bus (address, timeout);
    return bus.call (*message) == SessionBus::Reply::answered;
}

bool DesktopOpener::openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    SessionBus bus (address, timeout);
    return portalOrFileManager (bus, "OpenFile", "ShowFolders", folder);
}

bool DesktopOpener::showItem (const juce::File& item)
{
    if (! item.exists())
        return false;

    SessionBus bus (address, timeout);
    return portalOrFileManager (bus, "OpenDirectory", "ShowItems", item);
}
