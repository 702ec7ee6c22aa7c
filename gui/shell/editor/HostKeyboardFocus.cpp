// The framework's X11 declarations (its window system and its table of Xlib functions, which it
// loads at run time) come with its module header only when asked for before the first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "gui/shell/editor/HostKeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD

namespace
{
using juce::X11Symbols;

// Errors of the requests made here (a host window destroyed meanwhile) are counted here instead
// of reaching the process's handler, which in a host may end the process. The handler is the
// process's while the trap lives; everything here runs on the message thread.
class ErrorTrap
{
public:
    explicit ErrorTrap (::Display* displayToSync)
        : display (displayToSync), previous (X11Symbols::getInstance()->xSetErrorHandler (count))
    {
        errors = 0;
    }

    ~ErrorTrap() { X11Symbols::getInstance()->xSetErrorHandler (previous); }

    ErrorTrap (const ErrorTrap&) = delete;
    ErrorTrap& operator= (const ErrorTrap&) = delete;

    // Waits for the server to have handled every request so far; true when none failed.
    bool sync() const
    {
        X11Symbols::getInstance()->xSync (display, False);
        return errors == 0;
    }

private:
    static int count (::Display*, XErrorEvent*)
    {
        ++errors;
        return 0;
    }

    static inline int errors = 0;
    ::Display* display;
    XErrorHandler previous;
};

// The window's parent; 0 when the window is gone. root receives the root window.
::Window parentOf (::Display* display, ::Window window, ::Window& root)
{
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;

    if (X11Symbols::getInstance()->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    if (children != nullptr)
        X11Symbols::getInstance()->xFree (children);

    return parent;
}

// The window is `ancestor` or lies inside it.
bool isWithin (::Display* display, ::Window window, ::Window ancestor)
{
    ::Window root = 0;

    for (; window != 0 && window != root; window = parentOf (display, window, root))
        if (window == ancestor)
            return true;

    return false;
}

bool hasProperty (::Display* display, ::Window window, Atom property)
{
    if (property == None)
        return false;

    const juce::XWindowSystemUtilities::GetXProperty value (display, window, property, 0, 1, false, AnyPropertyType);
    return value.actualType != None;
}

// The host window around the editor's: the nearest window the window manager manages (it has
// WM_STATE), else the outermost below the root; 0 for a window that is itself top-level.
::Window findHostWindow (::Display* display, ::Window editorWindow)
{
    const auto managed = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_STATE");
    ::Window root = 0, outermost = 0;

    for (auto window = parentOf (display, editorWindow, root); window != 0 && window != root;
         window = parentOf (display, window, root))
    {
        if (hasProperty (display, window, managed))
            return window;

        outermost = window;
    }

    return outermost;
}

bool takesFocusItself (::Display* display, ::Window window, Atom protocols, Atom takeFocus)
{
    if (protocols == None || takeFocus == None)
        return false;

    const juce::XWindowSystemUtilities::GetXProperty list (display, window, protocols, 0, 32, false, XA_ATOM);

    if (! list.success || list.actualFormat != 32)
        return false;

    const auto* atoms = reinterpret_cast<const unsigned long*> (list.data);
    return std::find (atoms, atoms + list.numItems, (unsigned long) takeFocus) != atoms + list.numItems;
}
} // namespace

bool hostKeyboardFocus::handBack (juce::ComponentPeer& peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const auto editorWindow = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();

    if (display == nullptr || editorWindow == 0)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const ErrorTrap trap (display);
    auto* x = X11Symbols::getInstance();

    ::Window focused = 0;
    int revert = 0;
    x->xGetInputFocus (display, &focused, &revert);

    if (focused == None || focused == PointerRoot || ! isWithin (display, focused, editorWindow))
        return false;

    const auto host = findHostWindow (display, editorWindow);
    XWindowAttributes attributes;

    if (host == 0 || x->xGetWindowAttributes (display, host, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;

    const auto protocols = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_PROTOCOLS");
    const auto takeFocus = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_TAKE_FOCUS");

    if (takesFocusItself (display, host, protocols, takeFocus))
    {
        XEvent message {};
        message.xclient.type = ClientMessage;
        message.xclient.window = host;
        message.xclient.message_type = protocols;
        message.xclient.format = 32;
        message.xclient.data.l[0] = (long) takeFocus;
        message.xclient.data.l[1] = CurrentTime;
        x->xSendEvent (display, host, False, NoEventMask, &message);
    }
    else
    {
        x->xSetInputFocus (display, host, RevertToParent, CurrentTime);
    }

    return trap.sync();
}

#else

bool hostKeyboardFocus::handBack (juce::ComponentPeer&)
{
    return false;
}

#endif
