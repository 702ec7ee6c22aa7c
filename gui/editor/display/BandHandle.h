#pragma once

#include "gui/editor/widgets/ScalableComp.h"

// One draggable handle of the EQ display, drawn from the handle sprite sheets: a band (its
// number in Roman numerals, its shape's sheet, a row that shows its dynamics ratio), a cut
// filter ("HP", "LP") or the wide band's tab at the left edge. The display sets its state and
// bounds and does all hit testing; the handle takes no mouse input.
class BandHandle : public ScalableComp
{
public:
    BandHandle();

    enum
    {
        firstCutFilter = 6,
        highPass = 6,
        lowPass = 7,
        wideBand = 8
    };

    // The sprite sheet for the scale, index and type; invalid when the picture is missing.
    juce::Image getImage() const;

    // The sheet column (left edge in cells) and row for the current state: bands only.
    int getColumn() const;
    int getRow() const;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    int index = 0;
    int type = 0;
    bool active = false;
    bool selected = false;
    float ratio = 0.0f;
    float wideRatio = 0.0f;
    int dynamicsState = 0;
    bool split = false;

    // Normalised positions of the ratios 1.05 and 0.95 on the ratio parameter's scale.
    float ratioUpThreshold = 0.0f;
    float ratioDownThreshold = 0.0f;
};
