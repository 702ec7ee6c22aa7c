#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's tooltip window, which shows no tips while it is disabled (the framework's own
// shows them whatever its enabled state): help mode turns the toolbar's tips off this way. Nor
// does it while the editor holds its tips back because it cannot be seen: the framework still
// finds the pointer over a control of a window that the host has hidden without telling it.
class EditorTooltipWindow : public juce::TooltipWindow
{
public:
    using juce::TooltipWindow::TooltipWindow;

    juce::String getTipFor (juce::Component& component) override;

    // Hides the tip that shows, if any, when held back.
    void setTipsHeldBack (bool heldBack);

private:
    bool tipsHeldBack = false;
};
