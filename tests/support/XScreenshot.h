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
} // namespace kzvtest
