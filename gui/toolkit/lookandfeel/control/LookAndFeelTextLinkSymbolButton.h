#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// Toggles on the small square shape, blue only while on and enabled, its middle stretched
// from the centre column.
class LookAndFeelTextLinkSymbolButton : public LookAndFeelCustom
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
};
