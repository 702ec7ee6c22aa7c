#include "gui/shell/ports/DesktopOpener.h"

#include <dbus/dbus.h>

#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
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

// One request as the caller handed it over.
struct Request
{
    enum class Kind
    {
        uri,
        folder,
        item
    };

    Kind kind = Kind::uri;
    juce::String uri;
    juce::File file;
    std::chrono::steady_clock::time_point deadline;
    DesktopOpener::Outcome outcome;
};
} // namespace

// The "desktop bus" thread and the requests waiting for it. A thread of the standard library,
// not the framework's: the framework's threads are detached and still run a few instructions of
// this library after their owner has seen them end, which the host's unloading of the library
// could cut short.
class DesktopOpener::Worker
{
public:
    explicit Worker (std::string addressToUse) : address (std::move (addressToUse)) {}

    ~Worker()
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            stopping = true;
        }

        changed.notify_all();

        // Ends any wait of the request in progress at once.
        if (stopFd >= 0)
        {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (stopFd, &one, sizeof (one));
        }

        if (thread.joinable())
            thread.join();

        if (stopFd >= 0)
            ::close (stopFd);
    }

    bool add (Request request)
    {
        const std::lock_guard<std::mutex> hold (lock);

        if (stopping || stopFd < 0 || queue.size() + (busy ? 1 : 0) >= maximumPendingRequests)
            return false;

        if (! thread.joinable())
        {
            try
            {
                thread = std::thread ([this] { run(); });
            }
            catch (const std::system_error&) // no thread to be had
            {
                return false;
            }
        }

        queue.push_back (std::move (request));
        changed.notify_all();
        return true;
    }

private:
    void run()
    {
        pthread_setname_np (pthread_self(), "desktop bus");

        for (;;)
        {
            Request request;

            {
                std::unique_lock<std::mutex> hold (lock);
                changed.wait (hold, [this] { return stopping || ! queue.empty(); });

                if (stopping)
                    break;

                request = std::move (queue.front());
                queue.pop_front();
                busy = true;
            }

            const bool opened = make (request);

            {
                const std::lock_guard<std::mutex> hold (lock);
                busy = false;
            }

            if (request.outcome)
                request.outcome (opened);
        }

        // Told to stop: the requests still waiting are not made.
        std::deque<Request> left;

        {
            const std::lock_guard<std::mutex> hold (lock);
            left.swap (queue);
        }

        for (auto& request : left)
            if (request.outcome)
                request.outcome (false);
    }

    bool make (const Request& request) const
    {
        const auto timeout =
            std::chrono::duration_cast<std::chrono::milliseconds> (request.deadline - std::chrono::steady_clock::now());

        if (timeout.count() <= 0)
            return false;

        switch (request.kind)
        {
            case Request::Kind::uri:
            {
                const char* text = request.uri.toRawUTF8();
                auto message = portalCall ("OpenURI");

                if (message == nullptr || ! appendPortalArguments (*message, DBUS_TYPE_STRING, &text))
                    return false;

                SessionBus bus (address, timeout, stopFd);
                return bus.call (*message) == SessionBus::Reply::answered;
            }

            case Request::Kind::folder:
            {
                SessionBus bus (address, timeout, stopFd);
                return portalOrFileManager (bus, "OpenFile", "ShowFolders", request.file);
            }

            case Request::Kind::item:
            {
                SessionBus bus (address, timeout, stopFd);
                return portalOrFileManager (bus, "OpenDirectory", "ShowItems", request.file);
            }
        }

        return false;
    }

    const std::string address;

    // Readable once the worker is to stop: every wait of a request in progress watches it.
    const int stopFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    std::thread thread;

    // Between the caller's thread and the "desktop bus" thread.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Request> queue;
    bool busy = false;
    bool stopping = false;
};

DesktopOpener::DesktopOpener (std::string busAddress, std::chrono::milliseconds timeoutToUse)
    : address (SessionBus::findAddress (busAddress.c_str(), nullptr)),
      timeout (timeoutToUse),
      worker (std::make_unique<Worker> (address))
{
}

DesktopOpener::~DesktopOpener() = default;

bool DesktopOpener::openUri (const juce::String& uri, Outcome outcome)
{
    // libdbus ends the process on a string that is not UTF-8.
    if (address.empty() || uri.isEmpty() || ! dbus_validate_utf8 (uri.toRawUTF8(), nullptr))
        return false;

    return worker->add (
        { Request::Kind::uri, uri, {}, std::chrono::steady_clock::now() + timeout, std::move (outcome) });
}

bool DesktopOpener::openFolder (const juce::File& folder, Outcome outcome)
{
    if (address.empty() || ! folder.isDirectory())
        return false;

    return worker->add (
        { Request::Kind::folder, {}, folder, std::chrono::steady_clock::now() + timeout, std::move (outcome) });
}

bool DesktopOpener::showItem (const juce::File& item, Outcome outcome)
{
    if (address.empty() || ! item.exists())
        return false;

    return worker->add (
        { Request::Kind::item, {}, item, std::chrono::steady_clock::now() + timeout, std::move (outcome) });
}
