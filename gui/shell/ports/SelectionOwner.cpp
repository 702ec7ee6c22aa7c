#include "gui/shell/ports/SelectionOwner.h"

#include <xcb/xcb.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
struct Atoms
{
    xcb_atom_t selection, targets, timestamp, utf8String, utf8Plain, text, stamp;
};

// Interns every atom with one round trip; false when the server did not answer.
bool internAtoms (xcb_connection_t* connection, const char* selectionName, Atoms& atoms)
{
    const char* const names[] = {
        selectionName, "TARGETS", "TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8", "TEXT", "_KZV_SELECTION_TIME"
    };
    xcb_atom_t* const results[] = { &atoms.selection, &atoms.targets, &atoms.timestamp, &atoms.utf8String,
                                    &atoms.utf8Plain, &atoms.text,    &atoms.stamp };
    xcb_intern_atom_cookie_t cookies[std::size (names)];

    for (size_t i = 0; i < std::size (names); ++i)
        cookies[i] = xcb_intern_atom (connection, 0, (uint16_t) std::strlen (names[i]), names[i]);

    bool answered = true;

    for (size_t i = 0; i < std::size (names); ++i)
    {
        auto* reply = xcb_intern_atom_reply (connection, cookies[i], nullptr);
        answered = answered && reply != nullptr;
        *results[i] = reply != nullptr ? reply->atom : (xcb_atom_t) XCB_ATOM_NONE;
        std::free (reply);
    }

    return answered;
}

// The text as Latin-1 bytes, which STRING means; nothing when a character lies outside it.
std::optional<std::string> latin1Of (const juce::String& text)
{
    std::string bytes;
    bytes.reserve ((size_t) text.length());

    for (auto c : text)
    {
        if (c > 0xff)
            return std::nullopt;

        bytes.push_back ((char) c);
    }

    return bytes;
}

// Server times wrap around after 49.7 days.
bool isAtOrAfter (xcb_timestamp_t time, xcb_timestamp_t reference)
{
    return (int32_t) (time - reference) >= 0;
}
} // namespace

// The connection's window and the thread that serves it. A thread of the standard library, not
// the framework's: the framework's threads are detached and still run a few instructions of this
// library after their owner has seen them end, which the host's unloading of the library could
// cut short.
class SelectionOwner::Server
{
public:
    Server (xcb_connection_t* connectionToUse, xcb_window_t windowToUse, const Atoms& atomsToUse)
        : connection (connectionToUse), window (windowToUse), atoms (atomsToUse)
    {
        // The largest request the server takes (BIG-REQUESTS counted in), less ChangeProperty's
        // header in its long form.
        maximumPropertyBytes = (size_t) xcb_get_maximum_request_length (connection) * 4 - 28;
    }

    ~Server()
    {
        if (thread.joinable())
        {
            exitWanted = true;
            wake();
            thread.join();
        }

        // The thread has ended: the connection is this thread's again.
        if (owns)
            xcb_set_selection_owner (connection, XCB_NONE, atoms.selection, ownedSince);

        // A round trip: the server has let the selection go before the owner is gone.
        xcb_destroy_window (connection, window);
        std::free (xcb_get_input_focus_reply (connection, xcb_get_input_focus (connection), nullptr));
        xcb_disconnect (connection);

        if (wakeFd >= 0)
            ::close (wakeFd);
    }

    void start()
    {
        try
        {
            if (wakeFd >= 0)
            {
                thread = std::thread ([this] { run(); });
                return;
            }
        }
        catch (const std::system_error&) // no thread to be had
        {
        }

        const std::lock_guard<std::mutex> hold (lock);
        running = false;
    }

    bool isRunning() const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return running;
    }

    bool own (const juce::String& newText)
    {
        // Converted here, so that the wait below is for the server alone.
        auto newUtf8 = newText.toStdString();
        auto newLatin1 = latin1Of (newText);

        std::unique_lock<std::mutex> hold (lock);

        if (! running)
            return false;

        text = newText;
        wantedUtf8 = std::move (newUtf8);
        wantedLatin1 = std::move (newLatin1);
        const auto generation = ++wanted;
        wake();
        changed.wait_for (hold, std::chrono::milliseconds (ownTimeoutMs),
                          [&] { return handled >= generation || ! running; });
        return held == generation;
    }

    std::optional<juce::String> heldText() const
    {
        const std::lock_guard<std::mutex> hold (lock);

        if (held != 0 && held == wanted)
            return text;

        return std::nullopt;
    }

private:
    void run()
    {
        pthread_setname_np (pthread_self(), "clipboard");
        pollfd watched[] = { { xcb_get_file_descriptor (connection), POLLIN, 0 }, { wakeFd, POLLIN, 0 } };

        while (! exitWanted)
        {
            askForTimeIfTextIsNew();

            while (auto* event = xcb_poll_for_event (connection))
            {
                handle (*event);
                std::free (event);
            }

            xcb_flush (connection);

            if (xcb_connection_has_error (connection) != 0 || exitWanted)
                break;

            ::poll (watched, 2, -1);

            if ((watched[1].revents & POLLIN) != 0)
            {
                uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read (wakeFd, &count, sizeof (count));
            }
        }

        const std::lock_guard<std::mutex> hold (lock);
        running = false;
        held = 0;
        changed.notify_all();
    }

    void wake()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
    }

    // The selection is taken with the server's time of a property change on the window, as
    // other programs compare it with the times of their requests.
    void askForTimeIfTextIsNew()
    {
        {
            const std::lock_guard<std::mutex> hold (lock);

            if (wanted == handled || wanted == taking)
                return;

            taking = wanted;
            takingUtf8 = std::move (wantedUtf8);
            takingLatin1 = std::move (wantedLatin1);
        }

        xcb_change_property (connection, XCB_PROP_MODE_APPEND, window, atoms.stamp, XCB_ATOM_STRING, 8, 0, nullptr);
    }

    void handle (const xcb_generic_event_t& event)
    {
        switch (event.response_type & 0x7f)
        {
            case XCB_PROPERTY_NOTIFY:
            {
                const auto& change = reinterpret_cast<const xcb_property_notify_event_t&> (event);

                if (change.window == window && change.atom == atoms.stamp && change.state == XCB_PROPERTY_NEW_VALUE
                    && taking != 0)
                    takeSelection (change.time);

                break;
            }

            case XCB_SELECTION_REQUEST:
                answer (reinterpret_cast<const xcb_selection_request_event_t&> (event));
                break;

            case XCB_SELECTION_CLEAR:
                // Only a look at the owner tells a clear from before the last take from a new one.
                if (owns && ! isOwner())
                    letGo();

                break;

            default: // errors of requests to windows gone meanwhile, among them
                break;
        }
    }

    bool isOwner()
    {
        auto* reply =
            xcb_get_selection_owner_reply (connection, xcb_get_selection_owner (connection, atoms.selection), nullptr);
        const bool ours = reply != nullptr && reply->owner == window;
        std::free (reply);
        return ours;
    }

    void takeSelection (xcb_timestamp_t time)
    {
        xcb_set_selection_owner (connection, window, atoms.selection, time);
        owns = isOwner();

        if (owns)
        {
            ownedSince = time;
            utf8 = std::move (takingUtf8);
            latin1 = std::move (takingLatin1);
        }

        takingUtf8.clear();
        takingLatin1.reset();

        const std::lock_guard<std::mutex> hold (lock);
        held = owns ? taking : 0;
        handled = taking;
        taking = 0;
        changed.notify_all();
    }

    void letGo()
    {
        owns = false;
        utf8 = {};
        latin1.reset();

        const std::lock_guard<std::mutex> hold (lock);
        held = 0;
    }

    void answer (const xcb_selection_request_event_t& request)
    {
        // Requests from clients older than the ICCCM name no property: the target stands for it.
        const auto property = request.property != XCB_NONE ? request.property : request.target;
        const bool served = owns && request.selection == atoms.selection
                            && (request.time == XCB_CURRENT_TIME || isAtOrAfter (request.time, ownedSince))
                            && serve (request.requestor, property, request.target);

        xcb_selection_notify_event_t notify {};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = served ? property : (xcb_atom_t) XCB_NONE;
        xcb_send_event (connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                        reinterpret_cast<const char*> (&notify));
    }

    bool serve (xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target)
    {
        if (target == atoms.targets)
        {
            std::vector<xcb_atom_t> offered { atoms.targets, atoms.timestamp, atoms.utf8String, atoms.utf8Plain };

            if (latin1.has_value())
                offered.insert (offered.end(), { XCB_ATOM_STRING, atoms.text });

            xcb_change_property (connection, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                                 (uint32_t) offered.size(), offered.data());
            return true;
        }

        if (target == atoms.timestamp)
        {
            xcb_change_property (connection, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1,
                                 &ownedSince);
            return true;
        }

        if (target == atoms.utf8String || target == atoms.utf8Plain)
            return putText (requestor, property, target, utf8);

        if ((target == XCB_ATOM_STRING || target == atoms.text) && latin1.has_value())
            return putText (requestor, property, XCB_ATOM_STRING, *latin1);

        return false;
    }

    // A text larger than one request is refused rather than sent in parts: ours are a few KB.
    bool putText (xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, const std::string& bytes)
    {
        if (bytes.size() > maximumPropertyBytes)
            return false;

        xcb_change_property (connection, XCB_PROP_MODE_REPLACE, requestor, property, type, 8, (uint32_t) bytes.size(),
                             bytes.data());
        return true;
    }

    xcb_connection_t* const connection;
    const xcb_window_t window;
    const Atoms atoms;
    const int wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    size_t maximumPropertyBytes = 0;
    std::thread thread;
    std::atomic<bool> exitWanted { false };

    // Between the two threads, under the lock: the text last given, its bytes until the thread
    // takes them, and its generation; the generation last handled (taken or not) and the one the
    // selection holds (0: none).
    mutable std::mutex lock;
    std::condition_variable changed;
    juce::String text;
    std::string wantedUtf8;
    std::optional<std::string> wantedLatin1;
    uint64_t wanted = 0, handled = 0, held = 0;
    bool running = true;

    // The thread's own.
    uint64_t taking = 0;
    std::string takingUtf8;
    std::optional<std::string> takingLatin1;
    bool owns = false;
    xcb_timestamp_t ownedSince = XCB_CURRENT_TIME;
    std::string utf8;
    std::optional<std::string> latin1;
};

SelectionOwner::SelectionOwner (const char* displayName, const char* selectionName)
{
    int screenNumber = 0;
    auto* connection = xcb_connect (displayName, &screenNumber);

    if (xcb_connection_has_error (connection) != 0)
    {
        xcb_disconnect (connection);
        return;
    }

    auto screens = xcb_setup_roots_iterator (xcb_get_setup (connection));

    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next (&screens);

    Atoms atoms {};

    if (screens.rem == 0 || ! internAtoms (connection, selectionName, atoms))
    {
        xcb_disconnect (connection);
        return;
    }

    // An input-only window that is never mapped: it owns the selection and gets the property
    // changes that carry the server's time.
    const auto window = xcb_generate_id (connection);
    const uint32_t values[] = { 1, XCB_EVENT_MASK_PROPERTY_CHANGE };
    xcb_create_window (connection, 0, window, screens.data->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                       XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_flush (connection);

    server = std::make_unique<Server> (connection, window, atoms);
    server->start();
}

SelectionOwner::~SelectionOwner() = default;

bool SelectionOwner::isAvailable() const
{
    return server != nullptr && server->isRunning();
}

bool SelectionOwner::own (const juce::String& text)
{
    return server != nullptr && server->own (text);
}

std::optional<juce::String> SelectionOwner::heldText() const
{
    return server != nullptr ? server->heldText() : std::nullopt;
}
