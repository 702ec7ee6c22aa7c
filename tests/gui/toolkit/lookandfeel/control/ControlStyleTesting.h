#pragma once

#include "gui/toolkit/DrawingHelpers.h"
#include "tests/gui/toolkit/StyleTesting.h"

// Which embedded pictures a control style drew, and how.
namespace controltest
{
// The embedded picture of the name, decoded (from the image cache).
juce::Image imageNamed (const char* name);

// The three pieces of a stretched picture drawn at the destination's top-left corner: its ends
// `border` pixels wide, its middle from the centre column or from the part between the ends.
testing::AssertionResult drawsStretchedImage (const std::vector<kzvtest::RecordedDrawing>& drawings, const char* name,
                                              juce::Rectangle<int> destination, int border, bool stretchCentreColumn);

// Rectangles equal within a thousandth of a pixel (picture destinations pass through a
// transform).
bool nearlyEqual (juce::Rectangle<float> a, juce::Rectangle<float> b);

// The opacity the drawn pictures show with, as an 8-bit alpha.
int imageAlpha (const std::vector<kzvtest::RecordedDrawing>& drawings);
} // namespace controltest
