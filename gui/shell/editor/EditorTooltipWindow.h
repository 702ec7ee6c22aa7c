#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's tooltip window, which shows no tips while it is disabled (the framework's own
// shows them whatever its enabled state): help mode turns the toolbar's tips off this way.
class EditorTooltipWindow : public juce::TooltipWindow
{
public:
    using juce::TooltipWindow::TooltipWindow;

    juce::String getTipFor (juce::Component& component) override;
};
