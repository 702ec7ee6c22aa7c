#include "gui/shell/editor/ScreenVisibility.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
#include <xcb/xcb.h>

#include <cstdlib>

struct ScreenVisibility::Connection
{
    // The display the framework opens too: the one DISPLAY names.
    Connection() : x (xcb_connect (nullptr, nullptr)) {}

    ~Connection()
    {
        if (watched)
            juce::LinuxEventLoop::unregisterFdCallback (xcb_get_file_descriptor (x));

        xcb_disconnect (x);
    }

    bool isBroken() const { return xcb_connection_has_error (x) != 0; }

    // The event loop calls back once the server has sent something.
    void watch (std::function<void()> onReadable)
    {
        if (watched)
            return;

        watched = true;
        juce::LinuxEventLoop::registerFdCallback (xcb_get_file_descriptor (x),
                                                  [onReadable = std::move (onReadable)] (int) { onReadable(); });
    }

    xcb_connection_t* const x;
    bool watched = false;

    JUCE_DECLARE_NON_COPYABLE (Connection)
};

ScreenVisibility::Connection* ScreenVisibility::getConnection()
{
    if (connectionFailed)
        return nullptr;

    if (connection == nullptr)
        connection = std::make_unique<Connection>();

    if (connection->isBroken())
    {
        connection.reset();
        connectionFailed = true;
        return nullptr;
    }

    return connection.get();
}

bool ScreenVisibility::isViewable (void* nativeWindow)
{
    auto* c = getConnection();

    if (c == nullptr)
        return true;

    const auto window = (xcb_window_t) (juce::pointer_sized_uint) nativeWindow;
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_get_window_attributes_reply (c->x, xcb_get_window_attributes (c->x, window), &error);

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

    // The round trip read the events that came before its reply, which the event loop then does
    // not see coming.
    handleEvents();
    return viewable;
}

bool ScreenVisibility::isUnderPointer (void* nativeWindow)
{
    auto* c = getConnection();

    if (c == nullptr)
        return true;

    const auto window = (xcb_window_t) (juce::pointer_sized_uint) nativeWindow;

    // The window's own query names its root, or a pointer on another screen. No reply: a window
    // that went meanwhile, or a connection that broke, which tell nothing.
    auto* reply = xcb_query_pointer_reply (c->x, xcb_query_pointer (c->x, window), nullptr);

    if (reply == nullptr)
        return true;

    bool under = reply->same_screen != 0;
    auto w = reply->root;
    std::free (reply);

    // From the root down, each answer names the child that holds the pointer, the topmost where
    // several do, until the window or a window without such a child. X windows nest far less
    // deeply than the limit.
    for (int depth = 0; under && depth < 64; ++depth)
    {
        reply = xcb_query_pointer_reply (c->x, xcb_query_pointer (c->x, w), nullptr);

        if (reply == nullptr)
            break;

        w = reply->child;
        std::free (reply);

        if (w == window || w == XCB_WINDOW_NONE)
        {
            under = w == window;
            break;
        }
    }

    // The round trips read the events that came before their replies.
    handleEvents();
    return under;
}

void ScreenVisibility::followWindowsFrom (unsigned long window)
{
    auto* c = getConnection();

    if (c == nullptr)
        return;

    std::vector<unsigned long> chain;

    // A window's events are asked for before its parent is: a host may reparent or map its windows
    // at any moment (Ardour embeds a VST2 editor's window in its own as its user interface thread
    // gets to it, while the editor's first frames run), and a window followed first tells of
    // whatever happens to it after, while what happened before shows in the answers that follow.
    // Asked for after the walk, the events of a window moved or mapped meanwhile were lost, and
    // the editor took itself for hidden for good. Errors (a window destroyed meanwhile) come back
    // as events of this connection, and go.
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;

    for (auto w = (xcb_window_t) window; w != 0;)
    {
        xcb_change_window_attributes (c->x, w, XCB_CW_EVENT_MASK, &structure);
        auto* tree = xcb_query_tree_reply (c->x, xcb_query_tree (c->x, w), nullptr);

        if (tree == nullptr)
            break;

        chain.push_back (w);
        const auto parent = tree->parent != tree->root ? tree->parent : 0;
        std::free (tree);
        w = parent;
    }

    for (const auto w : followedWindows)
    {
        if (std::find (chain.begin(), chain.end(), w) == chain.end())
        {
            const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes (c->x, (xcb_window_t) w, XCB_CW_EVENT_MASK, &none);
        }
    }

    xcb_flush (c->x);
    followedWindows = std::move (chain);
    followedWindowsChanged = false;
    handleEvents();
}

void ScreenVisibility::handleEvents()
{
    auto* c = connection.get();

    if (c == nullptr)
        return;

    bool changed = false;

    while (auto* event = xcb_poll_for_event (c->x))
    {
        switch (event->response_type & 0x7f)
        {
            case XCB_MAP_NOTIFY:
            case XCB_UNMAP_NOTIFY:
            case XCB_REPARENT_NOTIFY:
            case XCB_DESTROY_NOTIFY:
                changed = true;
                break;

            default:
                break;
        }

        std::free (event);
    }

    if (! changed)
        return;

    // A window of the chain may have gone or moved elsewhere: the next follow walks it again.
    followedWindowsChanged = true;

    if (onChange)
        onChange();
}
#else
struct ScreenVisibility::Connection
{};

ScreenVisibility::Connection* ScreenVisibility::getConnection()
{
    return nullptr;
}

bool ScreenVisibility::isViewable (void*)
{
    return true;
}

bool ScreenVisibility::isUnderPointer (void*)
{
    return true;
}

void ScreenVisibility::followWindowsFrom (unsigned long) {}

void ScreenVisibility::handleEvents() {}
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

bool ScreenVisibility::isPointerOver (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer == nullptr || isUnderPointer (peer->getNativeHandle());
}

void ScreenVisibility::follow (const juce::Component& component, std::function<void()> onChangeToCall)
{
    onChange = std::move (onChangeToCall);
    auto* peer = component.getPeer();
    const auto window = peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0ul;

    if (window == 0)
        return;

    if (window != followedWindow || followedWindowsChanged)
    {
        followedWindow = window;
        followWindowsFrom (window);
    }

#if JUCE_LINUX || JUCE_BSD
    if (auto* c = getConnection())
        c->watch ([this] { handleEvents(); });
#endif
}
