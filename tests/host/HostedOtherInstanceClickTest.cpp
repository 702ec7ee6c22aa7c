#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/RawVst3Plugin.h"
#include "tests/host/XUserInput.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <functional>

// Two instances of the plug-in in one host, each with its editor open side by side: while one
// shows a dialog, every click on a band button of the other selects that band. A dialog holds
// nothing of the process that could turn the other editor's presses away.
namespace
{
using namespace hosted;

constexpr int screenTimeoutMilliseconds = 30000;

// Both instances' loops, in turns of 10 ms each, as a host's one loop serves both views.
bool runBothUntil (rawvst3::Plugin& a, rawvst3::Plugin& b, const std::function<bool()>& condition,
                   int timeoutMilliseconds)
{
    for (int waited = 0; waited < timeoutMilliseconds; waited += 20)
    {
        if (condition())
            return true;

        a.runFor (10);
        b.runFor (10);
    }

    return condition();
}

unsigned long shownEditor (rawvst3::Plugin& plugin, const juce::Image& backdrop)
{
    const auto editor = kzvtest::innermostWindow (plugin.getContainer()).window;
    return backdropShare (kzvtest::grabWindow (editor), EditorLayout (1.0f), backdrop) > 0.99 ? editor : 0;
}

size_t performedEdits (const rawvst3::Plugin& plugin)
{
    size_t count = 0;

    for (const auto& call : plugin.calls())
        count += call.kind == rawvst3::HandlerCall::Kind::performEdit ? 1 : 0;

    return count;
}
} // namespace

TEST (HostedOtherInstanceClick, EveryBandButtonClickLandsWhileTheOtherInstanceShowsADialog)
{
    kzvtest::XUserInput input;
    ASSERT_TRUE (input.hasDisplay());
    ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));
    ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "25"));

    rawvst3::Plugin withDialog, clicked;
    ASSERT_TRUE (withDialog.isLoaded() && clicked.isLoaded());
    ASSERT_TRUE (withDialog.openEditor ({ 0, 0 }));
    ASSERT_TRUE (clicked.openEditor ({ 900, 0 }));

    const EditorLayout layout (1.0f);
    const auto backdrop = backdropPicture (1.0f);
    unsigned long dialogEditor = 0, clickedEditor = 0;
    ASSERT_TRUE (runBothUntil (
        withDialog, clicked,
        [&] {
            dialogEditor = shownEditor (withDialog, backdrop);
            clickedEditor = shownEditor (clicked, backdrop);
            return dialogEditor != 0 && clickedEditor != 0;
        },
        screenTimeoutMilliseconds));

    input.press (dialogEditor, layout.settingsButton());
    input.release (dialogEditor, layout.settingsButton());
    ASSERT_TRUE (runBothUntil (
        withDialog, clicked, [] { return findTopLevelWindow ("SETTINGS").window != 0; }, screenTimeoutMilliseconds));
    runBothUntil (
        withDialog, clicked, [] { return false; }, 400);

    for (int band = 0; band < 6; ++band)
    {
        const auto before = performedEdits (clicked);
        input.press (clickedEditor, layout.bandButton (band));
        runBothUntil (
            withDialog, clicked, [] { return false; }, 100);
        input.release (clickedEditor, layout.bandButton (band));

        EXPECT_TRUE (runBothUntil (
            withDialog, clicked, [&] { return performedEdits (clicked) > before; }, 3000))
            << "the click on band " << band + 1 << "'s button did nothing";
    }

    EXPECT_NE (findTopLevelWindow ("SETTINGS").window, 0u) << "the dialog stays open";
}
