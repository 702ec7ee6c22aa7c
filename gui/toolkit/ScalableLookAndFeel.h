#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The base of every look-and-feel of the plug-in: JUCE's V4 look with the interface scale by
// which the derived classes multiply every size they draw, so that one object serves the
// 100, 125 and 150 % editors.
//
// Derived classes fix their colours in their constructors: after their base's constructor and
// their own members, they apply their colour table (ColourTable.h) row by row.
class ScalableLookAndFeel : public LookAndFeel_V4
{
public:
    ScalableLookAndFeel();
    ~ScalableLookAndFeel() override;

    // 1.0 for 100 %. Owners write it directly, then lay out and repaint what uses the object;
    // writing it notifies nothing.
    float scale = 1.0f;
};
} // namespace juce
