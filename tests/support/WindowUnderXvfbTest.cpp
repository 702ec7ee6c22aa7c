/*
 * Opens a real JUCE window on the X display and also talks to the server directly through Xlib.
 * The window test pumps the message loop itself, because showing, painting and resizing are only
 * complete once their events are handled. The other two tests open their own connections and check
 * the atoms and the error record of XDisplayGuard.
 */
#include "tests/support/MessagePump.h"
#include "tests/support/XDisplayGuard.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

// The tests run under Xvfb without a window manager: real top-level windows must still open,
// show, paint and close, and X protocol errors must not end the program.
namespace
{
struct PaintCounter : juce::Component
{
    int paints = 0;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::darkgrey);
    }
};

TEST (WindowUnderXvfb, ADocumentWindowOpensPaintsAndCloses)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no X display: run the GUI tests under xvfb-run";

    // Compared with the count at the end, so windows that were already open do not matter.
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    // A plain pointer, because setContentOwned hands the component to the window, which deletes
    // it; it must not be used after window.reset().
    auto* content = new PaintCounter();
    content->setSize (320, 200);

    auto window = std::make_unique<juce::DocumentWindow> ("KZV test window", juce::Colours::black,
                                                          juce::DocumentWindow::closeButton, true);
    // With a native title bar the content fills the window's whole area, so a width of 400 below
    // is also the content's width.
    window->setUsingNativeTitleBar (true);
    window->setContentOwned (content, true);
    window->centreWithSize (320, 200);
    window->setVisible (true);

    ASSERT_NE (window->getPeer(), nullptr);
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return window->isShowing() && content->paints > 0; }, 10000));
    EXPECT_FALSE (window->isMinimised());

    window->setSize (400, 260);
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (content->getWidth(), 400);

    window.reset();
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
}

TEST (WindowUnderXvfb, TheWindowManagerAtomsExist)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    int count = 0;
    const auto* names = kzvtest::XDisplayGuard::atomNames (count);
    ASSERT_GT (count, 0);

    // True asks for existing atoms only and gives None for a missing one; with False the server
    // would create it and the check could not fail.
    for (int i = 0; i < count; ++i)
        EXPECT_NE (XInternAtom (display, names[i], True), (Atom) None) << names[i];

    XCloseDisplay (display);
}

TEST (WindowUnderXvfb, AnXErrorIsRecordedInsteadOfEndingTheProgram)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const int before = kzvtest::XDisplayGuard::errorCount();

    // A property request with no atom: the server answers BadAtom, which Xlib's own handler
    // would report by ending the process.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty (display, DefaultRootWindow (display), None, 0, 1, False, AnyPropertyType, &type, &format,
                        &items, &remaining, &data);
    // Waits until the server has handled every request and its errors have reached the handler, so
    // the count is final when read.
    XSync (display, False);

    if (data != nullptr)
        XFree (data);

    EXPECT_EQ (kzvtest::XDisplayGuard::errorCount(), before + 1);
    EXPECT_EQ (kzvtest::XDisplayGuard::lastErrorCode(), BadAtom);
    XCloseDisplay (display);
}
} // namespace
