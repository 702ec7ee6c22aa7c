#include "tests/host/DawPluginWindow.h"
#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/XUserInput.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// A click on the editor in a host's plug-in window does what it does the first time, whatever
// the user did before: a right-click opens the editor's menu, which stays; a double-click on a
// value field opens it with the keyboard, so that what is typed next reaches the field and not
// the host. Before: a menu closed with Escape, a dialog closed, a value field closed with Return
// (which hands the keyboard back to the host), a field left open (the click closes it), and the
// host hiding its window and showing it again, with and without a field open.
//
// A field's edit that ended by a click or by the editor being hidden handed the keyboard to the
// host all the same, from the framework's focus report that came after the click had opened the
// menu, or, after the editor had been hidden, at the first focus change after it showed again:
// the framework's menu closes as soon as the plug-in loses the keyboard, so the menu vanished at
// once, and typed digits went to the host.
namespace
{
using namespace hosted;

constexpr int screenTimeoutMilliseconds = 30000;

// Enough turns of the host's loop for the editor to handle what it was sent and the focus
// changes that follow, and for the framework's menu to check the focus a few times.
constexpr int settleMilliseconds = 400;

class Clicking;

struct ClickCase
{
    const char* name;
    std::function<std::unique_ptr<DawPluginWindow>()> open;
    std::function<void (Clicking&)> before;
    bool rightClick; // else a double-click on the dry mix field
};

std::ostream& operator<< (std::ostream& stream, const ClickCase& c)
{
    return stream << c.name;
}

std::string caseName (const testing::TestParamInfo<ClickCase>& info)
{
    return info.param.name;
}

class Clicking : public testing::TestWithParam<ClickCase>
{
public:
    void SetUp() override
    {
        ASSERT_TRUE (input.hasDisplay());
        host = openShownEditor (GetParam().open, editor, screenTimeoutMilliseconds);
        ASSERT_NE (editor, 0u);
    }

    // The field's pixels as the screen shows them: its text selected while it is open.
    juce::Image fieldPicture (juce::Point<int> centre) const
    {
        return kzvtest::grabWindow (editor).getClippedImage ({ centre.x - 20, centre.y - 8, 40, 16 });
    }

    void settle() { host->runFor (settleMilliseconds); }

    void doubleClick (juce::Point<int> where)
    {
        input.press (editor, where);
        settle();
        input.release (editor, where);
        settle();
        input.press (editor, where, true);
        settle();
        input.release (editor, where);
        settle();
    }

    bool menuShows() const { return findTopLevelWindow ("menu").window != 0; }

    void openTheMenu()
    {
        input.rightClick (editor, layout.backdropStrip().getCentre());
        ASSERT_TRUE (host->runUntil ([this] { return menuShows(); }, screenTimeoutMilliseconds));
    }

    void openTheGainField()
    {
        const auto closed = fieldPicture (layout.wideBandGainField());
        doubleClick (layout.wideBandGainField());
        ASSERT_FALSE (samePixels (fieldPicture (layout.wideBandGainField()), closed)) << "the field opened";
    }

    void hideAndShow()
    {
        host->setShown (false);
        settle();
        host->setShown (true);
        settle();
    }

    kzvtest::XUserInput input;
    std::unique_ptr<DawPluginWindow> host;
    unsigned long editor = 0;
    const EditorLayout layout { 1.0f };
};

void nothing (Clicking&) {}

void aMenuClosedWithEscape (Clicking& t)
{
    t.openTheMenu();
    t.settle();
    t.input.key ("Escape");
    ASSERT_TRUE (t.host->runUntil ([&t] { return ! t.menuShows(); }, screenTimeoutMilliseconds));
}

void aDialogClosed (Clicking& t)
{
    // The settings button, then the dialog's own close button at its title bar's right.
    t.input.press (t.editor, t.layout.settingsButton());
    t.input.release (t.editor, t.layout.settingsButton());

    kzvtest::XWindowState dialog;
    ASSERT_TRUE (t.host->runUntil ([&] { return (dialog = findTopLevelWindow ("SETTINGS")).window != 0; },
                                   screenTimeoutMilliseconds));
    t.settle();

    const juce::Point<int> closeButton { dialog.screenArea.getWidth() - t.layout.r (23), t.layout.r (15) };
    t.input.press (dialog.window, closeButton);
    t.input.release (dialog.window, closeButton);
    ASSERT_TRUE (
        t.host->runUntil ([] { return findTopLevelWindow ("SETTINGS").window == 0; }, screenTimeoutMilliseconds));
}

void aValueFieldClosedWithReturn (Clicking& t)
{
    t.openTheGainField();
    t.input.type ("1");
    t.input.key ("Return");
    t.settle();
}

void aValueFieldLeftOpen (Clicking& t)
{
    t.openTheGainField();
}

void aValueFieldOpenWhileTheHostHidItsWindow (Clicking& t)
{
    t.openTheGainField();
    t.hideAndShow();
}

void theHostHidingItsWindow (Clicking& t)
{
    t.hideAndShow();
}

const ClickCase clickCases[] = {
    { "Vst2RightClick", DawPluginWindow::openVst2, nothing, true },
    { "Vst2RightClickAfterAMenuClosedWithEscape", DawPluginWindow::openVst2, aMenuClosedWithEscape, true },
    { "Vst2RightClickAfterADialogClosed", DawPluginWindow::openVst2, aDialogClosed, true },
    { "Vst2RightClickAfterAValueFieldClosedWithReturn", DawPluginWindow::openVst2, aValueFieldClosedWithReturn, true },
    { "Vst2RightClickWithAValueFieldOpen", DawPluginWindow::openVst2, aValueFieldLeftOpen, true },
    { "Vst2RightClickAfterTheHostHidItsWindowWithAValueFieldOpen", DawPluginWindow::openVst2,
      aValueFieldOpenWhileTheHostHidItsWindow, true },
    { "Vst2RightClickAfterTheHostHidItsWindow", DawPluginWindow::openVst2, theHostHidingItsWindow, true },
    { "Vst2DoubleClickOnAFieldAfterAMenuClosedWithEscape", DawPluginWindow::openVst2, aMenuClosedWithEscape, false },
    { "Vst2DoubleClickOnAFieldWithAnotherFieldOpen", DawPluginWindow::openVst2, aValueFieldLeftOpen, false },
    { "Vst2DoubleClickOnAFieldAfterTheHostHidItsWindowWithAValueFieldOpen", DawPluginWindow::openVst2,
      aValueFieldOpenWhileTheHostHidItsWindow, false },
    { "Vst3RightClick", DawPluginWindow::openVst3, nothing, true },
    { "Vst3RightClickAfterAMenuClosedWithEscape", DawPluginWindow::openVst3, aMenuClosedWithEscape, true },
    { "Vst3RightClickAfterADialogClosed", DawPluginWindow::openVst3, aDialogClosed, true },
    { "Vst3RightClickAfterAValueFieldClosedWithReturn", DawPluginWindow::openVst3, aValueFieldClosedWithReturn, true },
    { "Vst3RightClickWithAValueFieldOpen", DawPluginWindow::openVst3, aValueFieldLeftOpen, true },
    { "Vst3RightClickAfterTheHostHidItsWindowWithAValueFieldOpen", DawPluginWindow::openVst3,
      aValueFieldOpenWhileTheHostHidItsWindow, true },
    { "Vst3RightClickAfterTheHostHidItsWindow", DawPluginWindow::openVst3, theHostHidingItsWindow, true },
    { "Vst3DoubleClickOnAFieldAfterAMenuClosedWithEscape", DawPluginWindow::openVst3, aMenuClosedWithEscape, false },
    { "Vst3DoubleClickOnAFieldWithAnotherFieldOpen", DawPluginWindow::openVst3, aValueFieldLeftOpen, false },
    { "Vst3DoubleClickOnAFieldAfterTheHostHidItsWindowWithAValueFieldOpen", DawPluginWindow::openVst3,
      aValueFieldOpenWhileTheHostHidItsWindow, false },
};

TEST_P (Clicking, DoesWhatItDoesTheFirstTime)
{
    GetParam().before (*this);
    ASSERT_FALSE (HasFatalFailure());

    if (GetParam().rightClick)
    {
        input.rightClick (editor, layout.backdropStrip().getCentre());
        ASSERT_TRUE (host->runUntil ([this] { return menuShows(); }, screenTimeoutMilliseconds)) << "the menu opened";

        // The framework's menu closes itself once the plug-in has lost the keyboard.
        settle();
        EXPECT_TRUE (menuShows()) << "the menu stays";
        input.key ("Escape");
        host->runUntil ([this] { return ! menuShows(); }, screenTimeoutMilliseconds);
        return;
    }

    const auto field = layout.dryMixField();
    const auto closed = fieldPicture (field);
    doubleClick (field);

    EXPECT_FALSE (samePixels (fieldPicture (field), closed)) << "the field opened";
    EXPECT_EQ (input.focusedWindow(), editor) << "what is typed next goes to the field";
}

INSTANTIATE_TEST_SUITE_P (InAHostsWindow, Clicking, testing::ValuesIn (clickCases), caseName);
} // namespace
