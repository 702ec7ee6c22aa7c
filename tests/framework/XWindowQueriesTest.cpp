// Before X11's headers, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

// The framework's X11 declarations come with its module header only when asked for first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/FatalXErrors.h"
#include "tests/support/HostXWindow.h"
#include "tests/support/MessagePump.h"

// The framework's questions about X windows that may be a host's: which window holds the focus
// and its ancestors, which top-level window holds a window, where windows lie in the stacking
// order. A host destroys its windows whenever it likes, even between two requests of the
// framework's, and an error of an Xlib request goes to the process's one handler, which a GTK
// host's ends the process with. Every test here runs under such a handler.
namespace
{
struct EmbeddedComponent
{
    EmbeddedComponent()
    {
        component.setSize (200, 100);
        host.embed (component);
        kzvtest::pumpFor (100);
    }

    ~EmbeddedComponent() { component.removeFromDesktop(); }

    ::Window peerWindow() const { return (::Window) (juce::pointer_sized_uint) component.getPeer()->getNativeHandle(); }

    kzvtest::HostXWindow host { { 100, 100, 200, 100 } };
    juce::Component component;
};

// Waits until the framework's display has handled every request sent so far, so that any error
// among them has reached the handler.
void syncFrameworkDisplay()
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync (juce::XWindowSystem::getInstance()->getDisplay(), False);
}

TEST (XWindowQueries, AWindowThatIsGoneIsNobodysRelativeAndNoErrorReachesTheProcess)
{
    EmbeddedComponent embedded;
    ASSERT_TRUE (embedded.host.isValid());
    const auto gone = embedded.host.addChildWindow();
    embedded.host.destroyChildWindow (gone);

    const kzvtest::FatalXErrors fatalErrors;
    auto* windows = juce::XWindowSystem::getInstance();

    EXPECT_FALSE (windows->isParentWindowOf (embedded.peerWindow(), gone));
    EXPECT_FALSE (windows->isParentWindowOf (gone, embedded.peerWindow()));
    windows->toBehind (embedded.peerWindow(), gone);
    windows->toBehind (gone, embedded.peerWindow());
    syncFrameworkDisplay();
}

TEST (XWindowQueries, TheWalkUpTheTreeStillFindsTheHostsWindowsAroundThePeer)
{
    EmbeddedComponent embedded;
    const auto sibling = embedded.host.addChildWindow();
    const kzvtest::FatalXErrors fatalErrors;
    auto* windows = juce::XWindowSystem::getInstance();

    EXPECT_TRUE (windows->isParentWindowOf (embedded.host.getWindow(), embedded.peerWindow()));
    EXPECT_TRUE (windows->isParentWindowOf (embedded.peerWindow(), embedded.peerWindow()));
    EXPECT_FALSE (windows->isParentWindowOf (embedded.peerWindow(), embedded.host.getWindow()));
    EXPECT_FALSE (windows->isParentWindowOf (embedded.peerWindow(), sibling));
}

// The host focuses a window of its own and destroys it while the peer hears of focus changes:
// the focus reverts to the host's window, and the peer counts itself unfocused.
TEST (XWindowQueries, FocusMovingAmongTheHostsPassingWindowsLeavesThePeerUnfocused)
{
    EmbeddedComponent embedded;
    auto* peer = embedded.component.getPeer();
    const kzvtest::FatalXErrors fatalErrors;

    for (int round = 0; round < 20; ++round)
    {
        const auto child = embedded.host.addChildWindow();
        embedded.host.giveFocusTo (child);
        EXPECT_FALSE (peer->isFocused());
        embedded.host.destroyChildWindow (child);
        EXPECT_FALSE (peer->isFocused());
        kzvtest::pumpFor (2);
    }

    syncFrameworkDisplay();
}

// A window that cannot be seen (its host window unmapped) is not given the focus, whether the
// peer asks for it or the window manager's protocol message does.
TEST (XWindowQueries, AWindowThatCannotBeSeenIsNotGivenTheFocus)
{
    EmbeddedComponent embedded;
    embedded.host.setMapped (false);
    auto* peer = embedded.component.getPeer();
    const kzvtest::FatalXErrors fatalErrors;

    peer->grabFocus();
    EXPECT_FALSE (peer->isFocused());

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto protocols = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_PROTOCOLS");
    const auto takeFocus = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_TAKE_FOCUS");
    ASSERT_NE (protocols, (Atom) None);

    XEvent message {};
    message.xclient.type = ClientMessage;
    message.xclient.window = embedded.peerWindow();
    message.xclient.message_type = protocols;
    message.xclient.format = 32;
    message.xclient.data.l[0] = (long) takeFocus;
    message.xclient.data.l[1] = CurrentTime;

    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSendEvent (display, embedded.peerWindow(), False, NoEventMask, &message);
    }

    kzvtest::pumpFor (100);
    EXPECT_FALSE (peer->isFocused());
    syncFrameworkDisplay();
}

// A window manager gives a window the X focus (here another client does) and passes the press
// that caused it on; the framework may handle the press before the focus event. The pressed
// control takes the keyboard at once, since the server already names its window as focused,
// and must keep it when the framework handles the focus event: the framework used to give the
// keyboard to the window itself then, and the keys typed went nowhere. The test hands the
// framework the focus event's outcome itself, after the press, as it comes in that order.
TEST (XWindowFocus, AControlThatTookTheKeyboardBeforeItsWindowHeardOfTheFocusKeepsIt)
{
    kzvtest::HostXWindow host ({ 0, 0, 50, 50 });
    const auto hostFocus = host.addChildWindow();
    host.giveFocusTo (hostFocus);

    struct Window : juce::Component
    {
        Window()
        {
            setWantsKeyboardFocus (true);
            field.setBounds (10, 10, 180, 24);
            addAndMakeVisible (field);
            setBounds (100, 100, 200, 100);
            addToDesktop (0);
            setVisible (true);
        }

        ~Window() override { removeFromDesktop(); }

        juce::TextEditor field;
    } window;

    kzvtest::pumpFor (100);
    auto* peer = window.getPeer();
    ASSERT_FALSE (peer->isFocused());

    // The window manager's focus change, before the framework hears of it.
    host.giveFocusTo ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());
    ASSERT_TRUE (peer->isFocused());

    const auto where = window.field.getBounds().getCentre().toFloat();
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(), 1.0f, 0.0f,
                            time + 50);
    ASSERT_TRUE (window.field.hasKeyboardFocus (false));

    peer->handleFocusGain();
    EXPECT_TRUE (window.field.hasKeyboardFocus (false));

    kzvtest::pumpFor (100);
    EXPECT_TRUE (window.field.hasKeyboardFocus (false));
}
} // namespace
