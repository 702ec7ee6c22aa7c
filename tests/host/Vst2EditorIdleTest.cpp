#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/Vst2DawWindow.h"
#include "tests/host/XUserInput.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// A Linux VST2 host runs the editor only inside its idle calls (Ardour's come every 40 ms): what
// the input handled in a call changes must be on the screen once that call returns. Left to the
// window's repaint timer, whose message waits for a later call, and to the next flush of the
// display's requests, the change showed one or two calls late.
namespace
{
using namespace hosted;

constexpr int screenTimeoutMilliseconds = 30000;

// Band I's "ON" button, in editor coordinates at 100 %, and the area around it.
const juce::Point<int> bandOneOnButton { 225, 424 };
const juce::Rectangle<int> bandOneOnArea { 200, 414, 50, 20 };

bool differs (const juce::Image& picture, const juce::Image& reference, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (picture.getPixelAt (x, y) != reference.getPixelAt (x, y))
                return true;

    return false;
}

TEST (Vst2EditorIdle, WhatACallsInputChangesIsOnTheScreenWhenTheCallReturns)
{
    kzvtest::XUserInput input;
    ASSERT_TRUE (input.hasDisplay());
    ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));
    ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "25"));

    rawvst2::Host plugin;
    ASSERT_NE (plugin.effect(), nullptr);
    plugin.resume (48000.0, 256);
    Vst2DawWindow window (plugin, { 0, 0 }, 40);

    const EditorLayout layout (1.0f);
    const auto backdrop = backdropPicture (1.0f);
    unsigned long editor = 0;
    juce::Image before;
    ASSERT_TRUE (window.runUntil (
        [&] {
            editor = kzvtest::innermostWindow (window.getContainer()).window;
            before = kzvtest::grabWindow (editor);
            return backdropShare (before, layout, backdrop) > 0.99 && zeroDbLineShare (before, layout) > 0.6;
        },
        screenTimeoutMilliseconds));

    input.press (editor, bandOneOnButton);
    input.release (editor, bandOneOnButton);

    // The server has handed the click to the plug-in's connection by now; a loaded machine may
    // take a little longer.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    window.idle();

    // No further call: the screen changes now, or never.
    juce::Image after;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (screenTimeoutMilliseconds);

    do
    {
        after = kzvtest::grabWindow (editor);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    } while (! differs (after, before, bandOneOnArea) && std::chrono::steady_clock::now() < end);

    EXPECT_TRUE (differs (after, before, bandOneOnArea));
}
} // namespace
