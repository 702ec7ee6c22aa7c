#include "gui/shell/editor/ScreenVisibility.h"

#if JUCE_LINUX || JUCE_BSD
#include <xcb/xcb.h>

#include <cstdlib>

struct ScreenVisibility::Connection
{
    // The display the framework opens too: the one DISPLAY names.
    Connection() : x (xcb_connect (nullptr, nullptr)) {}
    ~Connection() { xcb_disconnect (x); }

    bool isBroken() const { return xcb_connection_has_error (x) != 0; }

    xcb_connection_t* const x;

    JUCE_DECLARE_NON_COPYABLE (Connection)
};

bool ScreenVisibility::isViewable (void* nativeWindow)
{
    if (connectionFailed)
        return true;

    if (connection == nullptr)
        connection = std::make_unique<Connection>();

    if (connection->isBroken())
    {
        connection.reset();
        connectionFailed = true;
        return true;
    }

    const auto window = (xcb_window_t) (juce::pointer_sized_uint) nativeWindow;
    xcb_generic_error_t* error = nullptr;
    auto* reply =
        xcb_get_window_attributes_reply (connection->x, xcb_get_window_attributes (connection->x, window), &error);

    if (reply == nullptr)
    {
        // An error names a window that is gone, which shows nothing; no error and no reply, a
        // connection that broke, which tells nothing.
        const bool windowGone = error != nullptr;
        std::free (error);
        return ! windowGone;
    }

    const bool viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free (reply);
    return viewable;
}
#else
struct ScreenVisibility::Connection
{};

bool ScreenVisibility::isViewable (void*)
{
    return true;
}
#endif

ScreenVisibility::ScreenVisibility() = default;
ScreenVisibility::~ScreenVisibility() = default;

bool ScreenVisibility::isOnScreen (const juce::Component& component)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return true;

    return component.isShowing() && isViewable (peer->getNativeHandle());
}
