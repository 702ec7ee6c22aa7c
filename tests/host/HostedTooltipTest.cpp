#include "tests/host/DawPluginWindow.h"
#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/XUserInput.h"
#include "tests/support/HostXWindow.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// A control's tooltip in a host's plug-in window comes by hovering alone, whatever was clicked or
// typed before: on an editor that has just opened and was never clicked, and after a value field
// was opened and closed with Return, which hands the keyboard back to the host. The framework's
// tooltip window showed tips only while the plug-in's process had the keyboard focus, which an
// editor in a host's window seldom has. Once the pointer leaves, the tip goes and the editor
// shows again where it was, with nothing playing that would repaint it anyway.
namespace
{
using namespace hosted;

constexpr int screenTimeoutMilliseconds = 30000;

// A repaint takes the editor a few tens of milliseconds.
constexpr int repaintTimeoutMilliseconds = 3000;

struct TipCase
{
    const char* name;
    std::function<std::unique_ptr<DawPluginWindow>()> open;
    bool afterAValueField;
};

std::ostream& operator<< (std::ostream& stream, const TipCase& c)
{
    return stream << c.name;
}

std::string caseName (const testing::TestParamInfo<TipCase>& info)
{
    return info.param.name;
}

const TipCase tipCases[] = {
    { "Vst2FreshlyOpened", DawPluginWindow::openVst2, false },
    { "Vst2AfterAValueFieldClosedWithReturn", DawPluginWindow::openVst2, true },
    { "Vst3FreshlyOpened", DawPluginWindow::openVst3, false },
    { "Vst3AfterAValueFieldClosedWithReturn", DawPluginWindow::openVst3, true },
};

// The editor at 100 %, 25 frames a second, open and showing in a host's window.
class TipFixture : public testing::TestWithParam<TipCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.hasDisplay());
        host = openShownEditor (GetParam().open, editor, screenTimeoutMilliseconds);
        ASSERT_NE (editor, 0u);
    }

    kzvtest::XUserInput input;
    std::unique_ptr<DawPluginWindow> host;
    unsigned long editor = 0;
    const EditorLayout layout { 1.0f };
};

using Hovering = TipFixture;

TEST_P (Hovering, ShowsTheControlsTip)
{
    if (GetParam().afterAValueField)
    {
        const auto field = layout.wideBandGainField();
        input.press (editor, field);
        input.release (editor, field);
        host->runFor (300);
        input.type ("1");
        input.key ("Return");
        ASSERT_TRUE (host->runUntil ([&] { return input.focusedWindow() != editor; }, screenTimeoutMilliseconds))
            << "the host has the keyboard again";
    }

    // The pointer comes from the backdrop to the button and rests there. The editor's picture
    // with the pointer on the backdrop: still once two looks find it alike.
    input.movePointer (editor, layout.backdropStrip().getCentre());
    juce::Image before, look;
    ASSERT_TRUE (host->runUntil (
        [&] {
            look = kzvtest::grabWindow (editor);
            const bool still = samePixels (look, before);
            before = look;
            return still;
        },
        screenTimeoutMilliseconds));

    input.movePointer (editor, layout.copyAtoBButton());

    kzvtest::XWindowState tip;
    ASSERT_TRUE (
        host->runUntil ([&] { return (tip = findTopLevelWindow ("tooltip")).window != 0; }, screenTimeoutMilliseconds));

    // Back on the backdrop, the tip goes, and no picture of it stays on the editor.
    input.movePointer (editor, layout.backdropStrip().getCentre());
    ASSERT_TRUE (host->runUntil ([] { return findTopLevelWindow ("tooltip").window == 0; }, screenTimeoutMilliseconds));

    const auto editorArea = kzvtest::innermostWindow (host->container()).screenArea;
    const auto tipArea = (tip.screenArea - editorArea.getPosition()).getIntersection (before.getBounds());
    ASSERT_FALSE (tipArea.isEmpty());

    juce::Image after;
    host->runUntil (
        [&] {
            after = kzvtest::grabWindow (editor);
            return alikeShare (after, before, tipArea) > 0.99;
        },
        repaintTimeoutMilliseconds);

    EXPECT_GT (alikeShare (after, before, tipArea), 0.99) << "the tip's picture stays in " << tipArea.toString();
}

INSTANTIATE_TEST_SUITE_P (InAHostsWindow, Hovering, testing::ValuesIn (tipCases), caseName);

// Another program's window raised over the editor while the pointer rests on a control with its
// tip showing, as a keyboard window switch does: the pointer is then over that window, though it
// did not move, and the tip goes within a few frames and stays away while the window covers the
// editor.
using Covered = TipFixture;

TEST_P (Covered, TheTipGoesAndStaysAway)
{
    input.movePointer (editor, layout.copyAtoBButton());
    ASSERT_TRUE (
        host->runUntil ([&] { return findTopLevelWindow ("tooltip").window != 0; }, screenTimeoutMilliseconds));

    kzvtest::HostXWindow other (kzvtest::innermostWindow (host->container()).screenArea);
    ASSERT_TRUE (other.isValid());
    EXPECT_TRUE (host->runUntil ([] { return findTopLevelWindow ("tooltip").window == 0; }, 1000))
        << "the tip stays over the other window";

    // Longer than a tip's delay.
    host->runFor (1500);
    EXPECT_EQ (findTopLevelWindow ("tooltip").window, 0u) << "a tip came back over the other window";
}

const TipCase coveredCases[] = {
    { "Vst2", DawPluginWindow::openVst2, false },
    { "Vst3", DawPluginWindow::openVst3, false },
};

INSTANTIATE_TEST_SUITE_P (InAHostsWindow, Covered, testing::ValuesIn (coveredCases), caseName);
} // namespace
