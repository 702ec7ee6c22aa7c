/*
 * Lays one text button colour over the reference table and draws labels from the grey slider
 * layout with its bar replaced.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelGrey.h"

#include "gui/toolkit/ReferenceColourTable.h"
#include "gui/toolkit/lookandfeel/control/LabelLayout.h"

namespace
{
constexpr ColourRow greyRows[] = {
    { 0x1000102, 0xff666666 }, // TextButton::textColourOffId
};

constexpr auto greyColourTable = withColourRows (referenceColourTable, greyRows);
} // namespace

LookAndFeelGrey::LookAndFeelGrey()
{
    // Runs after the base constructor, so these colours win over the ones set there.
    applyColourTable (*this, greyColourTable);
}

void LookAndFeelGrey::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // As the grey slider label, with the bar on whole pixels.
    auto layout = greySliderLabelLayout (label, scale, (int) (4.5f * scale), (int) (3.5f * scale));
    // Each term is cut to a whole number by itself: at scale 1.5 and height 30 the bar is at (8,
    // 8), 5 wide and 13 high.
    layout.bar =
        juce::Rectangle<float> ((float) (int) (5.5f * scale), (float) (int) (5.5f * scale),
                                (float) (int) (3.5f * scale), (float) (label.getHeight() - (int) (11.5f * scale)));
    drawLabelLayout (g, label, layout, scale);
}
