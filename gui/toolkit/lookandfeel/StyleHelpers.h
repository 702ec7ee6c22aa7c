#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Small steps several look-and-feels share.

// The text colour of a button: TextButton::textColourOnId while its toggle state is on, else
// textColourOffId (the button's own colour first, then its look-and-feel's), with the alpha
// halved (Colour::withMultipliedAlpha) while the button is disabled.
juce::Colour buttonTextColour (juce::Button& button);

// The width of a toggle button's text in the measuring font the styles fit toggle buttons
// with: a font of the default typeface, min (13, 0.6 x button height) high.
int toggleTextWidth (const juce::ToggleButton& button);

// min (4, round (0.3 x height)): the vertical indent of button texts.
int buttonTextIndent (int buttonHeight);

// The colour with its alpha multiplied by the factor and rounded to the nearest integer,
// halves to the even neighbour, at most 255: 0xff by 0.3 gives 0x4c, by 0.5 0x80, by 0.25
// 0x40. (JUCE 7's withMultipliedAlpha works in float and gives 0x4d for 0.3.)
juce::Colour withAlphaMultiplied (juce::Colour colour, double factor) noexcept;
