/*
 * Draws one handle by cutting a cell out of a sprite sheet and writing its label over it. paint
 * branches on index: bands below firstCutFilter use getImage, getColumn and getRow, the two cut
 * filters use fixed cells in the top row, and other indices draw the wide band's tab. The public
 * fields are read afresh on each paint and nothing here asks for a repaint when they change, so
 * whoever sets them has to.
 */
#include "gui/editor/display/BandHandle.h"

#include "gui/editor/widgets/RomanNumerals.h"
#include "gui/editor/widgets/ScaledImages.h"
#include "gui/toolkit/ColourAlpha.h"
#include "gui/toolkit/SharedFonts.h"
#include "params/kinds/RatioParameter.h"

#include <algorithm>

namespace
{
int cellSize (float scale)
{
    // Adding 0.5 before the cast rounds to the nearest pixel: 1.25 gives 50 and 1.5 gives 60.
    return (int) (40.0f * scale + 0.5f);
}

// Rows 6 to 10 show ratios from 1.05 up, rows 0 to 4 ratios from 0.95 down; row 5 none.
constexpr int neutralRow = 5;
} // namespace

BandHandle::BandHandle()
{
    setOpaque (false);
    // Without clipping, paint itself has to stay inside the bounds.
    setPaintingIsUnclipped (true);
    setInterceptsMouseClicks (false, false);

    // The ratio parameter's own mapping (0.5 .. 10, 2 in the middle) places the thresholds.
    const RatioParameter ratioScale ({}, {}, 10.0, 2.0, 0.5, false);
    ratioUpThreshold = ratioScale.convertToNormalised (1.05);
    ratioDownThreshold = ratioScale.convertToNormalised (0.95);
}

juce::Image BandHandle::getImage() const
{
    const char* sheet = "band_handles_bell";

    if (index < firstCutFilter && type == 0)
        sheet = "band_handles_ls";
    else if (index < firstCutFilter && type == 2)
        sheet = "band_handles_hs";

    return getScaledImage (sheet, scale);
}

int BandHandle::getColumn() const
{
    return ! split && dynamicsState > 0 ? 0 : 6;
}

int BandHandle::getRow() const
{
    if (dynamicsState != 1)
        return neutralRow;

    const float e = split ? ratio : wideRatio;
    const float up = ratioUpThreshold;
    const float down = ratioDownThreshold;

    // With e at up the sum is 1, which gives row 6; with e at 1 it is 5, which gives row 10.
    if (e >= up)
        return std::clamp ((int) ((e - up) / (1.0f - up) * 4.0f + 1.0f) + neutralRow, neutralRow, 10);

    // Here e at down gives row 4, half of down gives row 2 and zero gives row 0.
    if (e <= down)
        return std::clamp ((int) (4.0f - (1.0f - e / down) * 4.0f), 0, neutralRow);

    return neutralRow;
}

void BandHandle::paint (juce::Graphics& g)
{
    const int S = cellSize (scale);
    const auto labelColour = selected ? juce::Colours::white : withAlphaFraction (juce::Colours::white, 0.5f);
    const auto labelFont = SharedFonts::getSemiboldFont (11.5f * scale);

    if (index < firstCutFilter)
    {
        if (! active)
            return;

        const int d = scale == 1.0f ? 1 : 0;
        // The unselected picture is one cell right of the selected one: with S at 40 and column 6,
        // x is 240 selected and 280 not.
        const int column = getColumn() * S + (selected ? 0 : S);
        g.drawImage (getImage(), 0, d, S, S, column, getRow() * S, S, S);
        g.setFont (labelFont);
        g.setColour (labelColour);
        g.drawText (toRoman (index + 1), juce::Rectangle<float> (0.0f, (float) d, (float) S, (float) S),
                    juce::Justification::centred, false);
        return;
    }

    if (index == highPass || index == lowPass)
    {
        if (! active)
            return;

        g.drawImage (getImage(), 0, 0, S, S, selected ? 2 * S : 3 * S, 0, S, S);
        g.setFont (labelFont);
        g.setColour (labelColour);
        g.drawText (index == highPass ? "HP" : "LP", juce::Rectangle<float> (0.0f, 0.0f, (float) S, (float) S),
                    juce::Justification::centred, false);
        return;
    }

    // Drawn whether or not active is set; scales other than 1.25 and 1.5 get the offset 8, 8.
    const auto tab = getScaledImage (selected ? "wband_left_active" : "wband_left", scale);

    if (scale == 1.5f)
        g.drawImageAt (tab, 12, 11);
    else if (scale == 1.25f)
        g.drawImageAt (tab, 10, 9);
    else
        g.drawImageAt (tab, 8, 8);
}
