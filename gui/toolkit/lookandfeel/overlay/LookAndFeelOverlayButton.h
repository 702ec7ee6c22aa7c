#pragma once

#include "gui/toolkit/ScalableLookAndFeel.h"

// The overlay panels' text buttons and small titles: bare semibold text with a one-pixel white
// copy below it and no body at all. A toggle button is a text that turns black when on or
// hovered.
class LookAndFeelOverlayButton : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelOverlayButton();
    ~LookAndFeelOverlayButton() override;

    // The semibold font at 14 s.
    virtual juce::Font getDefaultFont();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;

    // The same in every state: toggle, highlight, press and enabled state change nothing.
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    // A title in the semibold font at 16 s, its text colour at half alpha when disabled.
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
