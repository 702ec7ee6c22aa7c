#pragma once

#include <juce_graphics/juce_graphics.h>

// What the X server shows, read back from its root window. A window that another process's
// library draws into (a hosted plug-in's editor) is invisible to the framework's component
// snapshots, which only paint the host's own components; the server's picture holds both.
// Only what is on top is read: a window of another program over the area shows instead, so
// the tests that read the screen run alone.
namespace kzvtest
{
// The screen's pixels in the area (desktop coordinates, clipped to the screen) as an opaque
// ARGB picture; a null picture without a display or when the area lies off the screen.
juce::Image grabScreenArea (juce::Rectangle<int> area);

// An X window as the server has it: its size and place on the screen, and whether it is mapped.
struct XWindowState
{
    unsigned long window = 0;
    juce::Rectangle<int> screenArea;
    bool mapped = false;
};

// The innermost window below the top-level one, reached through the largest mapped child on every
// level: the window a plug-in's editor draws into, whichever windows the host put between. The
// top-level window itself when it has no mapped child; a null window without a display.
XWindowState innermostWindow (unsigned long topLevel);

// The window's own pixels (with those of its children) as an opaque ARGB picture of its size; a
// null picture without a display or when the window is gone or unmapped.
juce::Image grabWindow (unsigned long window);
} // namespace kzvtest
