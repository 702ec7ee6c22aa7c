#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/Vst2DawWindow.h"
#include "tests/host/XUserInput.h"
#include "tests/support/FatalXErrors.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// After the framework's and the test framework's headers, whose names Xlib's macros would take.
#include <X11/Xlib.h>

// A VST2 host may close the effect while its editor shows, without closing the editor first, on
// the thread its idle calls come on: a raw host, or a DAW removing a plug-in whose window is open.
// The editor goes then with every window of its own, whatever they were doing: painting frames,
// being exposed, a pop-up menu or a dialog open over them. The process lives on.
namespace
{
using namespace hosted;

constexpr int screenTimeoutMilliseconds = 30000;
constexpr int rounds = 50;

enum class OnTop
{
    nothing,
    menu,
    dialog
};

// Every window of the editor's, and the editor, exposed anew as the host closes the effect: the
// X server tells the plug-in to paint them again.
void exposeEveryWindow (::Display* display, unsigned long window)
{
    XClearArea (display, window, 0, 0, 0, 0, True);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            exposeEveryWindow (display, children[i]);

        XFree (children);
    }
}

TEST (Vst2Close, WithItsEditorShowingTheEffectGoesCleanly)
{
    kzvtest::XUserInput input;
    ASSERT_TRUE (input.hasDisplay());
    ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));
    ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "100"));

    const std::unique_ptr<::Display, int (*) (::Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);
    ASSERT_NE (display, nullptr);

    const EditorLayout layout (1.0f);
    const auto backdrop = backdropPicture (1.0f);

    for (int round = 0; round < rounds; ++round)
    {
        const auto onTop = (OnTop) (round % 3);
        SCOPED_TRACE ("round " + std::to_string (round));

        rawvst2::Host plugin;
        ASSERT_NE (plugin.effect(), nullptr);
        plugin.resume (48000.0, 256);
        Vst2DawWindow window (plugin, { 0, 0 });

        unsigned long editor = 0;
        ASSERT_TRUE (window.runUntil (
            [&] {
                editor = kzvtest::innermostWindow (window.getContainer()).window;
                return backdropShare (kzvtest::grabWindow (editor), layout, backdrop) > 0.99;
            },
            screenTimeoutMilliseconds));

        std::vector<unsigned long> windows { window.getContainer() };
        const char* const topLevelName = onTop == OnTop::menu ? "menu" : "CREATE USER PRESET";

        if (onTop != OnTop::nothing)
        {
            input.rightClick (editor, presetBox);
            unsigned long menu = 0;
            ASSERT_TRUE (window.runUntil ([&] { return (menu = findTopLevelWindow ("menu").window) != 0; },
                                          screenTimeoutMilliseconds));

            if (onTop == OnTop::dialog)
            {
                input.movePointer (menu, saveAsNewItem);
                window.runFor (300);
                input.press (menu, saveAsNewItem);
                input.release (menu, saveAsNewItem);
            }

            unsigned long top = 0;
            ASSERT_TRUE (window.runUntil ([&] { return (top = findTopLevelWindow (topLevelName).window) != 0; },
                                          screenTimeoutMilliseconds));
            windows.push_back (top);
        }

        // No request of the plug-in's fails as its windows go.
        const kzvtest::FatalXErrors fatalErrors;
        window.runFor (30);

        for (const auto w : windows)
            exposeEveryWindow (display.get(), w);

        XSync (display.get(), False);
        plugin.close();

        if (onTop != OnTop::nothing)
        {
            EXPECT_TRUE (window.runUntil ([&] { return findTopLevelWindow (topLevelName).window == 0; }, 5000))
                << topLevelName << " outlived the effect";
        }
    }
}
} // namespace
