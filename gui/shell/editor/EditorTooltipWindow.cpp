#include "gui/shell/editor/EditorTooltipWindow.h"

juce::String EditorTooltipWindow::getTipFor (juce::Component& component)
{
    return isEnabled() && ! tipsHeldBack ? juce::TooltipWindow::getTipFor (component) : juce::String();
}

void EditorTooltipWindow::setTipsHeldBack (bool heldBack)
{
    tipsHeldBack = heldBack;

    if (heldBack)
        hideTip();
}
