#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A picture of a computer mouse with the two drag behaviours written beside its buttons. On:
// a left-button drag moves a control continuously and a right-button drag in steps; off: the
// other way round. Clicking toggles it.
class MouseToggleButton : public juce::ToggleButton
{
public:
    MouseToggleButton();

    const juce::Path& getOutline() const noexcept { return outline; }

    // The labels beside the left and the right mouse button for a toggle state.
    static juce::String leftLabel (bool on) { return on ? "Continuous" : "Stepped"; }
    static juce::String rightLabel (bool on) { return on ? "Stepped" : "Continuous"; }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Path outline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouseToggleButton)
};
