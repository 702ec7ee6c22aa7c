/*
 * Asks an X selection's owner for its contents and times the answer, over a connection that
 * nothing else uses. The constructor sets up the connection, the window and two atoms, and
 * request() builds on them: it has the selection converted onto that window, waits for the
 * matching notification and then reads the property it names. The helpers for atoms, owner and
 * sizes use the same connection. The window goes when the destructor closes it.
 */
#include "tests/gui/shell/ports/SelectionClient.h"

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace kzvtest
{
SelectionClient::SelectionClient (const std::string& selectionName)
{
    int screenNumber = 0;
    connection = xcb_connect (nullptr, &screenNumber);

    // xcb_connect returns an object even when it fails, and that object must be released too. The
    // null left behind is what request() and the destructor test.
    if (xcb_connection_has_error (connection) != 0)
    {
        xcb_disconnect (connection);
        connection = nullptr;
        return;
    }

    auto screens = xcb_setup_roots_iterator (xcb_get_setup (connection));

    // The setup lists its screens only through an iterator: screen 2 is two steps from the first.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next (&screens);

    window = xcb_generate_id (connection);
    // The window is never mapped. It only receives the notification and holds the reply property.
    // An input-only window must have depth 0 and border width 0.
    xcb_create_window (connection, 0, window, screens.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                       XCB_COPY_FROM_PARENT, 0, nullptr);
    selection = atom (selectionName);
    replyProperty = atom ("KZV_TEST_REPLY");
}

SelectionClient::~SelectionClient()
{
    if (connection != nullptr)
        xcb_disconnect (connection);
}

SelectionClient::Answer SelectionClient::request (const std::string& target, int timeoutMilliseconds)
{
    Answer answer;

    if (connection == nullptr)
        return answer;

    using Clock = std::chrono::steady_clock;
    // Interning waits for the server, so it comes before the clock starts and stays out of the
    // measured time.
    const auto targetAtom = atom (target);
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds (timeoutMilliseconds);

    xcb_convert_selection (connection, window, selection, targetAtom, replyProperty, XCB_CURRENT_TIME);
    // xcb only queues the request, and polling for events does not send it. Without the flush the
    // loop would wait out its time-out.
    xcb_flush (connection);

    xcb_atom_t property = XCB_ATOM_NONE;

    while (! answer.answered && Clock::now() < deadline && xcb_connection_has_error (connection) == 0)
    {
        auto* event = xcb_poll_for_event (connection);

        if (event == nullptr)
        {
            // Sleeps until the socket has data or the deadline comes. At least 1 ms, since 0.4 ms
            // left would round down to 0 and a negative value would make poll wait without end.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now());
            pollfd watched { xcb_get_file_descriptor (connection), POLLIN, 0 };
            ::poll (&watched, 1, (int) std::max<long long> (1, left.count()));
            continue;
        }

        // The top bit marks an event sent by another client, as an owner's answer is: 159 & 0x7f
        // gives 31, SelectionNotify.
        if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY)
        {
            const auto& notify = *reinterpret_cast<xcb_selection_notify_event_t*> (event);

            // Passes over a late answer to an earlier request for another target.
            if (notify.requestor == window && notify.selection == selection && notify.target == targetAtom)
            {
                answer.answered = true;
                answer.milliseconds = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
                property = notify.property;
            }
        }

        std::free (event);
    }

    if (! answer.answered)
        return answer;

    answer.refused = property == XCB_ATOM_NONE;

    if (answer.refused)
        return answer;

    // The 1 deletes the property once it is read to its end. The length counts 4-byte units: a
    // limit of 262140 bytes asks for 65536 of them, one more than the largest request holds.
    auto* reply = xcb_get_property_reply (connection,
                                          xcb_get_property (connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY,
                                                            0, (uint32_t) (maximumRequestBytes() / 4 + 1)),
                                          nullptr);

    if (reply != nullptr)
    {
        answer.type = nameOf (reply->type);
        answer.format = reply->format;
        const auto* data = static_cast<const char*> (xcb_get_property_value (reply));
        const auto length = (size_t) xcb_get_property_value_length (reply);

        // The length is in bytes, so 24 bytes of format 32 make 6 items. Other formats leave both
        // containers empty.
        if (reply->format == 8)
            answer.bytes.assign (data, length);
        else if (reply->format == 32)
            answer.items.assign (reinterpret_cast<const std::uint32_t*> (data),
                                 reinterpret_cast<const std::uint32_t*> (data) + length / 4);

        std::free (reply);
    }

    return answer;
}

std::vector<std::string> SelectionClient::namesOf (const std::vector<std::uint32_t>& atoms)
{
    std::vector<std::string> names;

    for (auto a : atoms)
        names.push_back (nameOf (a));

    return names;
}

std::uint32_t SelectionClient::owner()
{
    auto* reply = xcb_get_selection_owner_reply (connection, xcb_get_selection_owner (connection, selection), nullptr);
    const auto ownerWindow = reply != nullptr ? reply->owner : 0;
    std::free (reply);
    return ownerWindow;
}

std::size_t SelectionClient::maximumRequestBytes()
{
    // The server's limit counts 4-byte units: 65535 of them are 262140 bytes.
    return (std::size_t) xcb_get_maximum_request_length (connection) * 4;
}

std::string SelectionClient::privateSelectionName()
{
    // The process id separates programs running side by side, the counter the calls within one, on
    // any thread.
    static std::atomic<int> made { 0 };
    return "KZV_TEST_SELECTION_" + std::to_string (::getpid()) + "_" + std::to_string (++made);
}

std::uint32_t SelectionClient::atom (const std::string& name)
{
    // The 0 has the server make the atom if it does not exist yet. A failed call gives 0, which is
    // no atom.
    auto* reply = xcb_intern_atom_reply (
        connection, xcb_intern_atom (connection, 0, (uint16_t) name.size(), name.c_str()), nullptr);
    const auto value = reply != nullptr ? reply->atom : 0;
    std::free (reply);
    return value;
}

std::string SelectionClient::nameOf (std::uint32_t atomToName)
{
    auto* reply = xcb_get_atom_name_reply (connection, xcb_get_atom_name (connection, atomToName), nullptr);

    if (reply == nullptr)
        return {};

    // The name in the reply has no terminating null, so its length is passed, and it is copied
    // before the reply is freed.
    std::string name (xcb_get_atom_name_name (reply), (size_t) xcb_get_atom_name_name_length (reply));
    std::free (reply);
    return name;
}
} // namespace kzvtest
