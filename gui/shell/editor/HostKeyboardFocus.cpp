// The framework's X11 declarations (its window system and its table of Xlib functions, which it
// loads at run time) come with its module header only when asked for before the first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "gui/shell/editor/HostKeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
#include <X11/Xlib-xcb.h>

#include <cstdlib>
#include <memory>

namespace
{
// The requests go over the framework's display connection as XCB requests whose errors (a host
// window destroyed meanwhile) come back here; through Xlib they would reach the process's error
// handler, which in a host may end the process. Everything here runs on the message thread,
// under the framework's display lock.
struct FreeDeleter
{
    void operator() (void* pointer) const { std::free (pointer); }
};

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeDeleter>;

template <typename Reply, typename Cookie>
ReplyPointer<Reply> replyTo (xcb_connection_t* connection,
                             Reply* (*getReply) (xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie)
{
    xcb_generic_error_t* error = nullptr;
    ReplyPointer<Reply> reply (getReply (connection, cookie, &error));
    std::free (error);
    return reply;
}

bool succeeded (xcb_connection_t* connection, xcb_void_cookie_t cookie)
{
    return std::unique_ptr<xcb_generic_error_t, FreeDeleter> (xcb_request_check (connection, cookie)) == nullptr;
}

// The window's parent; 0 when the window is gone. root receives the root window.
xcb_window_t parentOf (xcb_connection_t* connection, xcb_window_t window, xcb_window_t& root)
{
    const auto tree = replyTo (connection, xcb_query_tree_reply, xcb_query_tree (connection, window));

    if (tree == nullptr)
        return 0;

    root = tree->root;
    return tree->parent;
}

// The window is `ancestor` or lies inside it.
bool isWithin (xcb_connection_t* connection, xcb_window_t window, xcb_window_t ancestor)
{
    xcb_window_t root = 0;

    for (; window != 0 && window != root; window = parentOf (connection, window, root))
        if (window == ancestor)
            return true;

    return false;
}

ReplyPointer<xcb_get_property_reply_t> propertyOf (xcb_connection_t* connection, xcb_window_t window, Atom property,
                                                   Atom type, uint32_t longs)
{
    return replyTo (connection, xcb_get_property_reply,
                    xcb_get_property (connection, 0, window, (xcb_atom_t) property, (xcb_atom_t) type, 0, longs));
}

bool hasProperty (xcb_connection_t* connection, xcb_window_t window, Atom property)
{
    if (property == None)
        return false;

    const auto value = propertyOf (connection, window, property, XCB_GET_PROPERTY_TYPE_ANY, 1);
    return value != nullptr && value->type != XCB_NONE;
}

// The host window around the editor's: the nearest window the window manager manages (it has
// WM_STATE), else the outermost below the root; 0 for a window that is itself top-level.
xcb_window_t findHostWindow (xcb_connection_t* connection, ::Display* display, xcb_window_t editorWindow)
{
    const auto managed = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_STATE");
    xcb_window_t root = 0, outermost = 0;

    for (auto window = parentOf (connection, editorWindow, root); window != 0 && window != root;
         window = parentOf (connection, window, root))
    {
        if (hasProperty (connection, window, managed))
            return window;

        outermost = window;
    }

    return outermost;
}

bool takesFocusItself (xcb_connection_t* connection, xcb_window_t window, Atom protocols, Atom takeFocus)
{
    if (protocols == None || takeFocus == None)
        return false;

    const auto list = propertyOf (connection, window, protocols, XCB_ATOM_ATOM, 32);

    if (list == nullptr || list->type != XCB_ATOM_ATOM || list->format != 32)
        return false;

    const auto* atoms = static_cast<const xcb_atom_t*> (xcb_get_property_value (list.get()));
    const auto count = xcb_get_property_value_length (list.get()) / (int) sizeof (xcb_atom_t);
    return std::find (atoms, atoms + count, (xcb_atom_t) takeFocus) != atoms + count;
}
} // namespace

bool hostKeyboardFocus::handBack (juce::ComponentPeer& peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const auto editorWindow = (xcb_window_t) (juce::pointer_sized_uint) peer.getNativeHandle();

    if (display == nullptr || editorWindow == 0)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* connection = XGetXCBConnection (display);

    const auto focus = replyTo (connection, xcb_get_input_focus_reply, xcb_get_input_focus (connection));

    if (focus == nullptr || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT
        || ! isWithin (connection, focus->focus, editorWindow))
        return false;

    const auto host = findHostWindow (connection, display, editorWindow);

    if (host == 0)
        return false;

    const auto attributes =
        replyTo (connection, xcb_get_window_attributes_reply, xcb_get_window_attributes (connection, host));

    if (attributes == nullptr || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;

    const auto protocols = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_PROTOCOLS");
    const auto takeFocus = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_TAKE_FOCUS");

    if (takesFocusItself (connection, host, protocols, takeFocus))
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.window = host;
        message.type = (xcb_atom_t) protocols;
        message.format = 32;
        message.data.data32[0] = (uint32_t) takeFocus;
        message.data.data32[1] = XCB_CURRENT_TIME;

        return succeeded (connection, xcb_send_event_checked (connection, 0, host, XCB_EVENT_MASK_NO_EVENT,
                                                              reinterpret_cast<const char*> (&message)));
    }

    return succeeded (connection,
                      xcb_set_input_focus_checked (connection, XCB_INPUT_FOCUS_PARENT, host, XCB_CURRENT_TIME));
}

#else

bool hostKeyboardFocus::handBack (juce::ComponentPeer&)
{
    return false;
}

#endif
