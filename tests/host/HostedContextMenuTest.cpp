#include "tests/host/DawPluginWindow.h"
#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/XUserInput.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// An item of the editor's right-click menu chosen in a host's plug-in window, the pointer then left
// on it: once the menu has closed, the part of the editor it covered shows the editor again,
// whatever the chosen action does meanwhile (Paste State with an empty clipboard puts up a
// banner). The X server leaves a closed window's last picture on the screen until the window
// below draws itself again, and nothing else will ask it to: the editor must repaint there on its
// own, without the host's next input.
namespace
{
using namespace hosted;

constexpr int screenTimeoutMilliseconds = 30000;

// A repaint takes the editor a few tens of milliseconds. Left to chance, the menu's picture
// stays until the next input reaches the editor, or until the banner a choice put up closes
// after 6 s and repaints.
constexpr int repaintTimeoutMilliseconds = 3000;

// The places of the menu's items, from its top left at 100 %.
const juce::Point<int> copyStateItem { 40, 147 };
const juce::Point<int> pasteStateItem { 40, 168 };

struct MenuCase
{
    const char* name;
    std::function<std::unique_ptr<DawPluginWindow>()> open;
    juce::Point<int> item;
};

std::ostream& operator<< (std::ostream& stream, const MenuCase& c)
{
    return stream << c.name;
}

std::string caseName (const testing::TestParamInfo<MenuCase>& info)
{
    return info.param.name;
}

const MenuCase menuCases[] = {
    { "Vst2CopyState", DawPluginWindow::openVst2, copyStateItem },
    { "Vst2PasteStateWithAnEmptyClipboard", DawPluginWindow::openVst2, pasteStateItem },
    { "Vst3CopyState", DawPluginWindow::openVst3, copyStateItem },
    { "Vst3PasteStateWithAnEmptyClipboard", DawPluginWindow::openVst3, pasteStateItem },
};

// The menu draws the item under the pointer on its highlight colour, left of the item's text too.
bool showsItemHighlighted (const juce::Image& menu, juce::Point<int> item)
{
    return menu.isValid() && menu.getBounds().contains (item)
           && nearColour (menu.getPixelAt (10, item.y), juce::Colour (0xffe0e0e0));
}

class AContextMenuChoice : public testing::TestWithParam<MenuCase>
{
protected:
    kzvtest::XUserInput input;
};

TEST_P (AContextMenuChoice, LeavesNoPictureOfTheMenuOnTheEditor)
{
    ASSERT_TRUE (input.hasDisplay());
    ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));
    ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "25"));

    const auto host = GetParam().open();
    ASSERT_NE (host->container(), 0u);

    // The editor as it shows once its curtain is gone and its curve is drawn; nothing in it
    // changes while the menu is open, but the banner a choice may put up over the toolbar.
    const EditorLayout layout (1.0f);
    const auto backdrop = backdropPicture (1.0f);
    kzvtest::XWindowState editor;
    juce::Image before;
    ASSERT_TRUE (host->runUntil (
        [&] {
            editor = kzvtest::innermostWindow (host->container());
            before = kzvtest::grabWindow (editor.window);
            return backdropShare (before, layout, backdrop) > 0.99 && zeroDbLineShare (before, layout) > 0.6;
        },
        screenTimeoutMilliseconds));

    input.rightClick (editor.window, layout.backdropStrip().getCentre());

    kzvtest::XWindowState menu;
    ASSERT_TRUE (
        host->runUntil ([&] { return (menu = findTopLevelWindow ("menu")).window != 0; }, screenTimeoutMilliseconds));

    // The framework's menu takes no click in its first 250 ms, which no user's hand beats.
    const auto item = GetParam().item;
    const auto opened = juce::Time::getMillisecondCounter();
    input.movePointer (menu.window, item);
    ASSERT_TRUE (host->runUntil (
        [&] {
            return juce::Time::getMillisecondCounter() - opened > 300
                   && showsItemHighlighted (kzvtest::grabWindow (menu.window), item);
        },
        screenTimeoutMilliseconds));

    input.press (menu.window, item);
    input.release (menu.window, item);
    ASSERT_TRUE (host->runUntil ([&] { return findTopLevelWindow ("menu").window == 0; }, screenTimeoutMilliseconds));

    // Where the menu was, below the toolbar; the pointer stays there, over the editor.
    const auto menuArea = (menu.screenArea - editor.screenArea.getPosition())
                              .getIntersection (before.getBounds().withTrimmedTop (layout.toolbarHeight));
    ASSERT_FALSE (menuArea.isEmpty());

    juce::Image after;
    host->runUntil (
        [&] {
            after = kzvtest::grabWindow (editor.window);
            return alikeShare (after, before, menuArea) > 0.99;
        },
        repaintTimeoutMilliseconds);

    EXPECT_GT (alikeShare (after, before, menuArea), 0.99) << "the menu's picture stays in " << menuArea.toString();
}

INSTANTIATE_TEST_SUITE_P (InAHostsWindow, AContextMenuChoice, testing::ValuesIn (menuCases), caseName);
} // namespace
