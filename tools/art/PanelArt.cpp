/*
 * Paints the large metal panels and registers them as artwork. A table gives each family a file
 * name, three pixel sizes and a painter, and addPanelArtwork turns every family and scale into a
 * list entry whose callback runs that painter. The painters lay out from the image's bounds and
 * multiply lengths by the scale, while engraved lines and highlights stay one pixel wide. Each
 * works from back to front, so later fills cover all but the parts of earlier ones meant to show.
 */
#include "tools/art/ArtCatalogue.h"
#include "tools/art/ArtPainting.h"

#include <cmath>

namespace art
{
namespace
{
// The editor's backdrop, drawn in nine pieces with borders of 300, 80, 300 and 320 pixels at
// 100 %: brushed dark metal, darker toward the edges, an engraved line above the control area
// and a screw in each corner. Every feature lies in a piece that is not stretched across it.
void paintBackground (juce::Image& image, float scale)
{
    const auto bounds = image.getBounds().toFloat();

    {
        // The block ends this Graphics before addGrain works on the image itself; a second one
        // then draws what must stay free of grain.
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2a2a), 0.0f, 0.0f, juce::Colour (0xff1a1a1a), 0.0f,
                                                 bounds.getBottom(), false));
        g.fillAll();
    }

    addGrain (image, image.getBounds(), 7.0f, (int) (24.0f * scale), 0x1badb002u);

    juce::Graphics g (image);
    // The radius runs from a point at 40 % of the height to the top left corner. For 830 x 570
    // that is (415, 228) and about 473 pixels, clear up to about 260. The bottom corners lie
    // farther out and keep the final 45 % black.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, bounds.getCentreX(), bounds.getCentreY() * 0.8f,
                                   juce::Colours::black.withAlpha (0.45f), 0.0f, 0.0f, true);
    vignette.addColour (0.55, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillAll();

    // The half pixel centres the line on one pixel row, so it stays sharp: 570 - 318 gives 252.5
    // at scale 1. An offset of 318 keeps it just inside the 320 pixel border.
    const float lineY = std::round (bounds.getBottom() - 318.0f * scale) + 0.5f;
    const float inset = 22.0f * scale;
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawLine (inset, lineY, bounds.getRight() - inset, lineY, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawLine (inset, lineY + 1.0f, bounds.getRight() - inset, lineY + 1.0f, 1.0f);

    const float margin = 13.0f * scale;
    const float radius = 4.5f * scale;
    const juce::Point<float> screws[] = { { margin, margin },
                                          { bounds.getRight() - margin, margin },
                                          { margin, bounds.getBottom() - margin },
                                          { bounds.getRight() - margin, bounds.getBottom() - margin } };
    // Slot angles, matched to the screws by index; they differ so the four don't look like copies.
    const float slots[] = { 0.4f, 2.1f, 1.2f, 2.8f };

    for (int i = 0; i < 4; ++i)
        drawScrew (g, screws[i], radius, slots[i]);
}

// The plate under the central controls, anchored to the editor's bottom edge: brushed metal a
// shade lighter than the backdrop, rounded at the top, with a bevelled top edge.
void paintControlArea (juce::Image& image, float scale)
{
    const auto bounds = image.getBounds().toFloat();
    const float corner = 10.0f * scale;
    // The plate runs past the bottom of the image so that only its top corners look round. At
    // scale 1 a 150 pixel image holds a plate from 2 to 162, whose lower curves start at 152.
    const auto plate = bounds.withTrimmedTop (2.0f * scale).withHeight (bounds.getHeight() + corner);

    {
        juce::Graphics g (image);

        // A faint shadow the plate casts upward onto the backdrop.
        for (int i = 2; i >= 1; --i)
        {
            // The wider, fainter layer comes first: 9 % black raised by 1.6 pixels, then 18 %
            // raised by 0.8 at scale 1. The opaque plate then hides all but the sliver above its
            // top edge.
            g.setColour (juce::Colours::black.withAlpha (0.18f / (float) i));
            g.fillRoundedRectangle (plate.translated (0.0f, -(float) i * scale * 0.8f), corner);
        }

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff343434), 0.0f, plate.getY(),
                                                 juce::Colour (0xff202020), 0.0f, bounds.getBottom(), false));
        g.fillRoundedRectangle (plate, corner);
    }

    addGrain (image, image.getBounds(), 6.0f, (int) (20.0f * scale), 0x0c0ffee5u);

    juce::Graphics g (image);
    juce::Path edge;
    edge.addRoundedRectangle (plate.reduced (0.5f), corner);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (edge, juce::PathStrokeType (1.0f));

    juce::Path shine;
    // One pixel further in than the dark edge, with the corner reduced to match, so the two
    // strokes run side by side.
    shine.addRoundedRectangle (plate.reduced (1.5f), corner - 1.0f);
    juce::Graphics::ScopedSaveState state (g);
    // The clip ends where the gradient reaches zero, 15 pixels down at scale 1, so the highlight
    // leaves no visible cut on the sides.
    g.reduceClipRegion (plate.withHeight (corner * 1.5f).toNearestInt());
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), 0.0f, plate.getY(),
                                             juce::Colours::white.withAlpha (0.0f), 0.0f, plate.getY() + corner * 1.5f,
                                             false));
    g.strokePath (shine, juce::PathStrokeType (1.0f));
}

// The frame behind the smart operations' plot: a dark rounded screen in a bevelled bezel.
void paintScreenFrame (juce::Image& image, float scale)
{
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();
    const float corner = 7.0f * scale;
    const float bezel = 5.0f * scale;

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillRoundedRectangle (bounds, corner);

    // Leaves one pixel of the black shape showing as an outline.
    const auto rim = bounds.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff484848), 0.0f, rim.getY(), juce::Colour (0xff171717),
                                             0.0f, rim.getBottom(), false));
    g.fillRoundedRectangle (rim, corner - 1.0f);

    const auto screen = bounds.reduced (bezel);
    const float screenCorner = 4.0f * scale;
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // Shifted down one pixel, so the glass covers everything but a thin light lip along the
    // bottom.
    g.fillRoundedRectangle (screen.translated (0.0f, 1.0f), screenCorner);

    juce::Path glass;
    glass.addRoundedRectangle (screen, screenCorner);
    juce::Graphics::ScopedSaveState state (g);
    // Gives the plain rectangle fills below the screen's rounded corners.
    g.reduceClipRegion (glass);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff101214), 0.0f, screen.getY(), juce::Colour (0xff060606),
                                             0.0f, screen.getBottom(), false));
    g.fillRect (screen);

    // The bezel's inner shadow falls onto the top and left of the screen.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), 0.0f, screen.getY(),
                                             juce::Colours::transparentBlack, 0.0f, screen.getY() + 7.0f * scale,
                                             false));
    g.fillRect (screen);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.4f), screen.getX(), 0.0f,
                                             juce::Colours::transparentBlack, screen.getX() + 5.0f * scale, 0.0f,
                                             false));
    g.fillRect (screen);
}

struct PanelFamily
{
    const char* name;
    // In the same order as scaleVariants, since one index reads both.
    PixelSize sizes[3];
    void (*paint) (juce::Image&, float);
};

// Sizes are written out because they are not exact multiples: background grows from 830 to 1245, a
// factor of 1.5, but 532 times 1.5 is 798, not 801.
const PanelFamily panelFamilies[] = {
    { "background", { { 830, 570 }, { 1038, 713 }, { 1245, 855 } }, paintBackground },
    { "controlarea", { { 532, 150 }, { 666, 186 }, { 801, 223 } }, paintControlArea },
    { "smartActionDisplay", { { 368, 178 }, { 460, 223 }, { 552, 267 } }, paintScreenFrame },
};
} // namespace

void addPanelArtwork (std::vector<Artwork>& list)
{
    for (const auto& family : panelFamilies)
    {
        for (int i = 0; i < 3; ++i)
        {
            const auto variant = scaleVariants[i];
            // The painter and scale are captured by value because the callback outlives this
            // loop's variables.
            list.push_back (
                { juce::String (family.name) + variant.suffix + ".png", family.sizes[i].width, family.sizes[i].height,
                  [paint = family.paint, scale = variant.scale] (juce::Image& image) { paint (image, scale); } });
        }
    }
}
} // namespace art
