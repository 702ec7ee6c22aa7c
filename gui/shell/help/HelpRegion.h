#pragma once

#include <juce_graphics/juce_graphics.h>

// One area of the editor with a help text: while help mode is on and the pointer rests on
// it, a tip shows the text of helpId on the given side of the area.
struct HelpRegion
{
    // Where the tip goes: -1 chosen by the tip (toward the nearer outer edge of the editor),
    // 0 below, 1 left, 2 above, 3 right, 4 centred, starting just below the area's middle.
    enum Side
    {
        automatic = -1,
        below = 0,
        left = 1,
        above = 2,
        right = 3,
        centred = 4
    };

    juce::Rectangle<int> area; // editor coordinates
    juce::String helpId;
    int side = automatic;
    int tag = -1; // kept for the registering editor; the help overlay does not use it
};
