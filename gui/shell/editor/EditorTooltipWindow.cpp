#include "gui/shell/editor/EditorTooltipWindow.h"

juce::String EditorTooltipWindow::getTipFor (juce::Component& component)
{
    return isEnabled() ? juce::TooltipWindow::getTipFor (component) : juce::String();
}
