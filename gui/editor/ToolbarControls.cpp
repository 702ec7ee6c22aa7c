/*
 * Fills the toolbar row in two steps: build sets up the five controls, with parameter indices for
 * the two combos, and layout chains them from left to right.
 */
#include "gui/editor/ToolbarControls.h"

void ToolbarControls::build (ControlSetup& setup, juce::LookAndFeel& toolbar)
{
    setup.button (qualityButton, "Quality", &toolbar, false, true);
    setup.combo (channelsCombo, {}, toolbar, channelsIndex, firstDualChannelMode);
    setup.button (displayModeButton, "Display", &toolbar, true, true);
    setup.combo (sidechainModeCombo, {}, toolbar, sidechainModeIndex);
    setup.button (smartOpsButton, "Didud Era", &toolbar, false);
}

void ToolbarControls::layout (const EditorGeometry& g, const juce::Component& after)
{
    const int y = g.r (3);
    const int h = g.r (22);

    // Each x is read from the bounds set just before, so these lines must keep their order.
    smartOpsButton.setBounds (after.getRight() + g.r (12), y, g.r (68), h);
    displayModeButton.setBounds (smartOpsButton.getRight() + g.r (12), y, g.r (68), h);
    qualityButton.setBounds (displayModeButton.getRight(), y, g.r (76), h);
    channelsCombo.setBounds (qualityButton.getRight(), y, g.r (69), h);
    sidechainModeCombo.setBounds (channelsCombo.getRight(), y, g.r (69), h);
}
