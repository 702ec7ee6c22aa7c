#pragma once

#include "gui/editor/widgets/ScalableComp.h"

// The lasso of the EQ display: a faint sky-blue area in a dashed frame. The display sets its
// bounds; it takes no mouse input.
class SelectionRect : public ScalableComp
{
public:
    SelectionRect();

    void paint (juce::Graphics& g) override;
    void resized() override {}
};
