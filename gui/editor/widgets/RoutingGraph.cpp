/*
 * Draws the whole diagram anew from the current parameter values on each paint. Positions come
 * from a few scaled units: each band sits one unit lower and further right than the one before,
 * and the wide band's row lies seven units down. The band loop also finds the topmost active band,
 * which decides how far up the rails are lit. Later shapes cover earlier ones, so the drawing
 * order matters.
 */
#include "gui/editor/widgets/RoutingGraph.h"

#include "gui/editor/widgets/RomanNumerals.h"
#include "gui/editor/widgets/ScaledSize.h"
#include "gui/toolkit/ColourAlpha.h"
#include "gui/toolkit/SharedFonts.h"
#include "params/state/StateController.h"
#include "processor/ProductParameterIndex.h"

#include <cmath>

namespace
{
enum class DynamicsMark
{
    none,
    on,
    sticky
};
} // namespace

RoutingGraph::RoutingGraph()
{
    setOpaque (false);
}

void RoutingGraph::paint (juce::Graphics& g)
{
    using namespace ProductParam;

    const auto R = [this] (float value) { return scaledSize (value, scale); };
    // Without a controller these read false and 0, so paint needs no other null check.
    const auto boolParameter = [this] (int index) { return state != nullptr && state->getBoolValue (index); };
    const auto intParameter = [this] (int index) { return state != nullptr ? state->getIntValue (index) : 0; };

    // The bypassed diagram is drawn in colours faded by the fourth root of its opacity.
    const float opacity = boolParameter (masterBypass) || hostBypassed ? 0.3f : 1.0f;
    // For 0.3 this gives about 0.74, so a bypassed diagram is dimmed by roughly a quarter instead
    // of two thirds.
    const float f = std::sqrt (std::sqrt (opacity));

    const int y0 = R (5.0f);
    const int u = R (12.0f);
    // Integer half: a unit of 15 gives 7.
    const int v = u / 2;
    const auto uf = (float) u;
    const auto vf = (float) v;
    const auto y0f = (float) y0;
    const float lineThickness = (float) R (1.0f);

    const auto light = juce::Colour (0xffdddddd).withMultipliedBrightness (f);
    const auto dark = juce::Colour (0xff666666).withMultipliedBrightness (f);
    const auto white = juce::Colour (0xffffffff).withMultipliedBrightness (f);
    const auto textColour = [] (float alphaFactor) {
        return withAlphaFraction (juce::Colours::black, 0.95f * alphaFactor);
    };
    const auto semibold = SharedFonts::getSemiboldFont (uf);

    const auto drawText = [&g] (const juce::String& text, juce::Rectangle<float> box,
                                juce::Justification justification) { g.drawText (text, box, justification, true); };

    // The wide band's row.
    const float wideY = y0f + vf + 0.5f + 7.0f * uf;
    g.setColour (white);
    g.drawLine (0.0f, wideY, (float) R (120.0f), wideY, lineThickness);
    // Six units wide from the same left edge as the first circle, so with six bands it spans all
    // their columns.
    const juce::Rectangle<float> pill ((float) R (20.0f), y0f + 0.5f + 7.0f * uf, 6.0f * uf, uf);
    g.fillRoundedRectangle (pill, vf);
    g.setFont (semibold);
    g.setColour (textColour (f));
    drawText ("WIDEBAND", pill, juce::Justification::centred);

    if (boolParameter (wideDynActive))
        drawText ("t", { (float) R (82.0f), y0f - 1.0f + 7.0f * uf, 2.0f * uf, uf }, juce::Justification::left);

    // The bands.
    float topActiveY = wideY;
    bool anyActive = false;

    for (int i = 0; i < bandCount; ++i)
    {
        const auto fi = (float) i;
        const float rowY = y0f + vf + 0.5f + fi * uf;
        const bool active = boolParameter (bandIndex (i, bandActive));
        const auto colour = active ? light : dark;
        const float textAlphaFactor = active ? f : f / 2.0f;

        // Rows run from top to bottom, so the first active band is the topmost.
        if (active && ! anyActive)
        {
            anyActive = true;
            topActiveY = rowY;
        }

        g.setColour (colour);
        g.drawLine ((float) R (10.0f), rowY, (float) R (104.0f), rowY, lineThickness);

        // The circle covers the middle of its row's line; the corner radius of half a unit makes
        // it round.
        const juce::Rectangle<float> circle ((float) R (20.0f) + fi * uf, y0f + fi * uf, uf, uf);
        g.fillRoundedRectangle (circle, vf);
        g.setFont (SharedFonts::getRegularFont (uf));
        g.setColour (textColour (textAlphaFactor));
        drawText (toRoman (i + 1), circle, juce::Justification::centred);

        const int dynamics = intParameter (bandIndex (i, bandDynActive));
        // Any value other than 1 or 2 draws no mark.
        const auto mark =
            dynamics == 1 ? DynamicsMark::on : (dynamics == 2 ? DynamicsMark::sticky : DynamicsMark::none);

        if (mark == DynamicsMark::none)
            continue;

        const bool split = boolParameter (bandIndex (i, bandDynSplit));
        // The sticky mark takes precedence: a split band in that state still shows the asterisk.
        const juce::String markText = mark == DynamicsMark::sticky ? "*" : (split ? "ts" : "t");
        g.setFont (semibold);
        g.setColour (withAlphaFraction (colour, 0.95f * f));
        drawText (markText, { (float) R (33.0f) + fi * uf, y0f - 6.0f + fi * uf, 2.0f * uf, uf },
                  juce::Justification::left);

        // Dynamics that follow the wide band: a dashed lead down to its row.
        if (mark == DynamicsMark::on && ! split)
        {
            // The centre of the band's circle. The lead runs from the circle's bottom edge to the
            // top of the pill.
            const float x = (float) R (20.0f) + 0.5f + vf + fi * uf;
            // Two pixels drawn and three left out, the same at every scale.
            const float dashes[] = { 2.0f, 3.0f };
            g.setColour (colour);
            g.drawDashedLine ({ x, y0f + fi * uf + 0.5f + uf, x, y0f + 7.0f * uf }, dashes, 2, lineThickness);
        }
    }

    // The rails, lit from the topmost active band down.
    const float railTop = y0f + vf + 0.5f;

    // The same x positions as the ends of the band rows, so that rows and rails meet.
    const float railX[] = { (float) R (10.0f) + 0.5f, (float) R (104.0f) + 0.5f };
    // The full rails are drawn dark first, and the lit part then covers them from the topmost
    // active row down.
    g.setColour (dark);

    for (const float x : railX)
        g.drawLine (x, railTop, x, wideY, lineThickness);

    if (anyActive)
    {
        g.setColour (light);

        for (const float x : railX)
            g.drawLine (x, topActiveY, x, wideY, lineThickness);
    }

    // The summing node.
    const juce::Rectangle<float> node ((float) R (98.0f), y0f + 0.5f + 7.0f * uf, uf, uf);
    g.setColour (light);
    g.fillEllipse (node);
    g.setFont (semibold);
    g.setColour (textColour (f));
    drawText ("+", node, juce::Justification::centred);
}
