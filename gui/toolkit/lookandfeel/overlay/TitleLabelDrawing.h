#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The title form of the overlay labels: the background, then (unless the label is being
// edited) the text on one line from the left and top of the label's border, in white one
// pixel lower and in the colour over it. No frame; the right and bottom border do not shrink
// the text area.
void drawTitleLabel (juce::Graphics& g, juce::Label& label, const juce::Font& font, juce::Colour textColour);
