/*
 * Paints the handles that are dragged in the display: three sheets of band handles, one per filter
 * shape, and the wide band's tab. A sheet is a grid in which the column tells the kind of handle
 * and whether it is selected, and the row tells the dynamics ratio. paintSheet walks the cells and
 * clips to each before painting it; band cells, cut cells and the tab all end in paintBody, which
 * gives them the same glass look. Line widths and radii are fractions of the cell size, so one set
 * of proportions serves all scales.
 */
#include "tools/art/ArtCatalogue.h"
#include "tools/art/ArtPainting.h"

#include <cmath>

namespace art
{
namespace
{
enum class HandleShape
{
    lowShelf,
    bell,
    highShelf
};

constexpr int sheetColumns = 8;
constexpr int sheetRows = 11;
// The middle of the 11 rows, with five rows on either side. paintBandCell divides by that 5 to get
// the arc's strength, so the row count, this row and that divisor must change together.
constexpr int neutralRow = 5;

const juce::Colour selectedGlow (0xff56a8ff);
const juce::Colour outline (0xffa0a0a0);
// Above and below refer to row numbers here: rows 6 to 10 use this colour, although they lie lower
// in the picture.
const juce::Colour compressionArc (0xffe8a33c); // rows above neutral: ratios of 1.05 and more
const juce::Colour expansionArc (0xff3cc8e8);   // rows below neutral: ratios of 0.95 and less

// Paints from back to front: halo, drop shadow, body, gloss, rim. The bounds place the gradients
// and should enclose the path; cell is the length from which line widths and the shadow offset are
// taken.
void paintBody (juce::Graphics& g, juce::Path body, juce::Rectangle<float> bounds, bool selected, float cell)
{
    if (selected)
    {
        // A halo, then the blue rim.
        for (int i = 3; i >= 1; --i)
        {
            g.setColour (selectedGlow.withAlpha (0.09f * (float) (4 - i)));
            // The strokes go from wide and faint to narrow and stronger. For a cell of 40 they are
            // 8.4, 5.6 and 2.8 pixels wide with alphas of 0.09, 0.18 and 0.27; their inner halves
            // vanish under the body.
            g.strokePath (body, juce::PathStrokeType (cell * 0.035f * (float) i * 2.0f));
        }
    }

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillPath (body, juce::AffineTransform::translation (0.0f, cell * 0.03f));

    const auto top = selected ? juce::Colour (0xff4a7fb4) : juce::Colour (0xff5c5c5c);
    const auto bottom = selected ? juce::Colour (0xff11263d) : juce::Colour (0xff141414);
    // A radial gradient: the light colour sits up and to the left of the middle and darkens
    // outwards, which makes the body look round.
    g.setGradientFill (juce::ColourGradient (top, bounds.getX() + bounds.getWidth() * 0.35f,
                                             bounds.getY() + bounds.getHeight() * 0.2f, bottom,
                                             bounds.getX() + bounds.getWidth() * 0.6f, bounds.getBottom(), true));
    g.fillPath (body);

    // Specular gloss on the upper part.
    const auto gloss = bounds.reduced (bounds.getWidth() * 0.2f, 0.0f)
                           .withHeight (bounds.getHeight() * 0.45f)
                           .translated (0.0f, bounds.getHeight() * 0.06f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.28f), gloss.getCentreX(), gloss.getY(),
                                             juce::Colours::white.withAlpha (0.0f), gloss.getCentreX(),
                                             gloss.getBottom(), false));
    g.fillEllipse (gloss);

    // Drawn last so that the fill and gloss do not cover it. It is at least one pixel wide, or it
    // would grow faint on small handles.
    g.setColour (selected ? selectedGlow : outline.withAlpha (0.75f));
    g.strokePath (body, juce::PathStrokeType (std::max (1.0f, cell * (selected ? 0.05f : 0.03f))));
}

// One band cell: a glass ball, a pointer telling the shelf's side, and an arc telling the
// dynamics ratio of the row.
void paintBandCell (juce::Graphics& g, juce::Rectangle<float> cell, HandleShape shape, bool selected, bool linked,
                    int row)
{
    // The parts are sized to stay inside the cell. At 40 pixels the ball's radius is 10.4 and the
    // ring's 16.4; the arc's glow adds 2.8 and ends at 19.2, just short of the cell's edge at 20.
    const float size = cell.getWidth();
    const auto centre = cell.getCentre();
    const float radius = size * 0.26f;
    const float ringRadius = size * 0.41f;
    const float ringWidth = size * 0.07f;

    if (linked)
    {
        // Dynamics that follow the wide band: a dotted track around the ball.
        g.setColour (juce::Colours::white.withAlpha (0.35f));

        for (int i = 0; i < 16; ++i)
        {
            // Angle 0 is at the top and grows clockwise, the same convention as addCentredArc
            // below.
            const float angle = juce::MathConstants<float>::twoPi * (float) i / 16.0f;
            const auto dot = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * ringRadius;
            g.fillEllipse (juce::Rectangle<float> (size * 0.04f, size * 0.04f).withCentre (dot));
        }
    }

    if (row != neutralRow)
    {
        const bool compressing = row > neutralRow;
        // The arc grows with the distance from the neutral row: row 6 has strength 0.2 and spans
        // about 15 degrees to each side, row 10 has strength 1 and spans about 76. It is centred
        // on the top for compression and on the bottom for expansion.
        const float strength = (float) std::abs (row - neutralRow) / 5.0f;
        const float halfSpan = juce::MathConstants<float>::pi * 0.42f * strength;
        const float middle = compressing ? 0.0f : juce::MathConstants<float>::pi;

        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, middle - halfSpan, middle + halfSpan,
                           true);
        const juce::PathStrokeType stroke (ringWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour ((compressing ? compressionArc : expansionArc).withAlpha (0.35f));
        // The same arc at double width and low alpha lies under the solid one as a glow.
        g.strokePath (
            arc, juce::PathStrokeType (ringWidth * 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (compressing ? compressionArc : expansionArc);
        g.strokePath (arc, stroke);
    }

    if (shape != HandleShape::bell)
    {
        const float side = shape == HandleShape::lowShelf ? -1.0f : 1.0f;
        const float tipX = centre.x + side * (radius + size * 0.15f);
        // The base starts slightly inside the ball, which is painted afterwards, so no gap shows
        // between the two.
        const float baseX = centre.x + side * (radius - size * 0.02f);
        juce::Path pointer;
        pointer.addTriangle (tipX, centre.y, baseX, centre.y - size * 0.11f, baseX, centre.y + size * 0.11f);
        g.setColour (selected ? selectedGlow : outline);
        g.fillPath (pointer);
    }

    const auto ball = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    juce::Path body;
    body.addEllipse (ball);
    paintBody (g, body, ball, selected, size);
}

// A cut filter handle: a rounded square.
void paintCutCell (juce::Graphics& g, juce::Rectangle<float> cell, bool selected)
{
    const float size = cell.getWidth();
    const auto square = juce::Rectangle<float> (size * 0.5f, size * 0.5f).withCentre (cell.getCentre());
    juce::Path body;
    body.addRoundedRectangle (square, size * 0.1f);
    paintBody (g, body, square, selected, size);
}

void paintSheet (juce::Image& image, HandleShape shape)
{
    juce::Graphics g (image);
    // The cell size comes from the width alone, so the image must be 8 cells wide and 11 high, as
    // addHandleArtwork makes it.
    const float size = (float) image.getWidth() / (float) sheetColumns;

    const auto cellAt = [size] (int column, int row) {
        return juce::Rectangle<float> ((float) column * size, (float) row * size, size, size);
    };

    for (int row = 0; row < sheetRows; ++row)
    {
        // Columns 0 and 1: dynamics linked to the wide band; 6 and 7: the band's own.
        for (const int column : { 0, 1, 6, 7 })
        {
            // The state must be saved for each cell, because reduceClipRegion can only shrink the
            // clip: without restoring it, the second cell would be clipped to nothing. The clip
            // keeps halos out of neighbouring cells.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (cellAt (column, row).toNearestInt());
            paintBandCell (g, cellAt (column, row), shape, column % 2 == 0, column < 2, row);
        }
    }

    // Cut handles show no ratio, so they fill only the first row, selected on the left. The rest
    // of these columns and all of columns 4 and 5 stay transparent.
    for (const int column : { 2, 3 })
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (cellAt (column, 0).toNearestInt());
        paintCutCell (g, cellAt (column, 0), column == 2);
    }
}

// The wide band's handle at the left edge of the display: a tab pointing left.
void paintWideBandTab (juce::Image& image, float scale, bool selected)
{
    juce::Graphics g (image);
    // The margin leaves room for the rim, which is stroked half outside the path.
    const auto bounds = image.getBounds().toFloat().reduced (1.0f);
    const float tip = bounds.getWidth() * 0.38f;

    juce::Path tab;
    tab.startNewSubPath (bounds.getX(), bounds.getCentreY());
    tab.lineTo (bounds.getX() + tip, bounds.getY());
    tab.lineTo (bounds.getRight(), bounds.getY());
    tab.lineTo (bounds.getRight(), bounds.getBottom());
    tab.lineTo (bounds.getX() + tip, bounds.getBottom());
    tab.closeSubPath();
    tab = tab.createPathWithRoundedCorners (2.5f * scale);

    // The tab has no cell, so a length derived from its height stands in: 25 pixels give 35, close
    // to the 40 of a band cell, and so similar line widths.
    paintBody (g, tab, bounds, selected, (float) image.getHeight() * 1.4f);

    // Three grip lines across the tab.
    g.setColour (selected ? juce::Colours::white.withAlpha (0.7f) : juce::Colours::white.withAlpha (0.4f));

    for (int i = -1; i <= 1; ++i)
    {
        // At scale 1 and a height of 25 the lines are centred on y = 9.5, 12.5 and 15.5.
        const float y = bounds.getCentreY() + (float) i * 3.0f * scale;
        g.fillRect (juce::Rectangle<float> (bounds.getX() + tip + 1.0f * scale, y - 0.5f * scale,
                                            bounds.getWidth() - tip - 4.0f * scale, std::max (1.0f, scale)));
    }
}
} // namespace

void addHandleArtwork (std::vector<Artwork>& list)
{
    const std::pair<const char*, HandleShape> sheets[] = { { "band_handles_bell", HandleShape::bell },
                                                           { "band_handles_hs", HandleShape::highShelf },
                                                           { "band_handles_ls", HandleShape::lowShelf } };

    for (const auto& [name, shape] : sheets)
    {
        for (const auto& variant : scaleVariants)
        {
            // Gives 40, 50 and 60 pixels. Adding 0.5 rounds to nearest, so a product just under a
            // whole number would not lose a pixel.
            const int cell = (int) (40.0f * variant.scale + 0.5f);
            // No scale is captured, since paintSheet works it out from the image. The shape is
            // captured under a new initialiser because C++17 lambdas cannot capture a structured
            // binding by name.
            list.push_back ({ juce::String (name) + variant.suffix + ".png", cell * sheetColumns, cell * sheetRows,
                              [shape = shape] (juce::Image& image) { paintSheet (image, shape); } });
        }
    }

    // Scaled from the first size and rounded up: 25 * 1.25 = 31.25 gives 32. The order must match
    // scaleVariants.
    const PixelSize tabSizes[] = { { 23, 25 }, { 29, 32 }, { 35, 38 } };

    for (const bool selected : { false, true })
    {
        for (int i = 0; i < 3; ++i)
        {
            const auto variant = scaleVariants[i];
            list.push_back ({ juce::String (selected ? "wband_left_active" : "wband_left") + variant.suffix + ".png",
                              tabSizes[i].width, tabSizes[i].height,
                              [scale = variant.scale, selected] (juce::Image& image) {
                                  paintWideBandTab (image, scale, selected);
                              } });
        }
    }
}
} // namespace art
