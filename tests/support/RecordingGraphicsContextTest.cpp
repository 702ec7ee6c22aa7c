/*
 * Drives the recording context through juce::Graphics, as a paint routine would, and checks what
 * it kept. The tests cover fills and their opacity, combined transforms, saved states, clipping,
 * text, lines, images and transparency layers. Each builds its own context, so no records carry
 * over between them. Expected text and ellipses are built separately and compared with the
 * recorded geometry.
 */
#include "tests/support/RecordingGraphicsContext.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>

namespace
{
using kzvtest::RecordedDrawing;
using kzvtest::RecordingGraphicsContext;
using Kind = RecordedDrawing::Kind;

TEST (RecordingGraphicsContext, RecordsFillsWithTheirColourOpacityAndTransform)
{
    RecordingGraphicsContext context ({ 0, 0, 100, 100 });
    juce::Graphics g (context);

    g.setColour (juce::Colour (0x80112233));
    g.fillRect (juce::Rectangle<float> (1.0f, 2.0f, 3.0f, 4.0f));
    g.setOrigin (10, 20);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    g.setColour (juce::Colour (0xff112233));
    // Half opacity is stored as the 8-bit alpha 0x80, which is why the expected colour below
    // starts with 80 instead of ff.
    g.setOpacity (0.5f);
    g.fillEllipse (0.0f, 0.0f, 8.0f, 8.0f);

    const auto& drawings = context.getDrawings();
    ASSERT_EQ (drawings.size(), 2u);

    EXPECT_EQ (drawings[0].kind, Kind::fillRect);
    EXPECT_EQ (drawings[0].rectangle, juce::Rectangle<float> (1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ (drawings[0].colour(), juce::Colour (0x80112233));

    EXPECT_EQ (drawings[1].kind, Kind::fillPath);
    juce::Path ellipse;
    ellipse.addEllipse (0.0f, 0.0f, 8.0f, 8.0f);
    EXPECT_TRUE (kzvtest::samePath (ellipse, drawings[1].path));
    EXPECT_EQ (drawings[1].colour(), juce::Colour (0x80112233)) << "the opacity replaces the colour's alpha";

    // The scale was added after the origin, so it applies first: (1, 1) becomes (2, 2), then (12,
    // 22). The opposite order would give (22, 42).
    float x = 1.0f, y = 1.0f;
    drawings[1].deviceTransform().transformPoint (x, y);
    EXPECT_FLOAT_EQ (x, 12.0f);
    EXPECT_FLOAT_EQ (y, 22.0f);
}

TEST (RecordingGraphicsContext, ANewColourReplacesTheOpacity)
{
    RecordingGraphicsContext context;
    juce::Graphics g (context);

    g.setOpacity (0.3f);
    // White brings its own full alpha, so nothing of the 0.3 is left in the recorded colour.
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, 1, 1);

    EXPECT_EQ (context.getDrawings().front().colour(), juce::Colours::white);
}

TEST (RecordingGraphicsContext, RestoringAStateBringsBackTheClipAndTransform)
{
    RecordingGraphicsContext context ({ 0, 0, 100, 100 });
    juce::Graphics g (context);

    g.saveState();
    g.setOrigin (5, 5);
    juce::Path circle;
    circle.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
    g.reduceClipRegion (circle);
    g.fillAll (juce::Colours::red);
    g.restoreState();
    g.fillAll (juce::Colours::blue);

    const auto& drawings = context.getDrawings();
    ASSERT_EQ (drawings.size(), 2u);
    ASSERT_EQ (drawings[0].clipPaths.size(), 1u);
    // The circle was given at (0, 0) under an origin of (5, 5), and clip paths are kept in device
    // coordinates.
    EXPECT_EQ (drawings[0].clipPaths[0].getBounds(), juce::Rectangle<float> (5.0f, 5.0f, 10.0f, 10.0f));
    // fillAll covers the clip bounds in the caller's coordinates: the device area from 5 to 15
    // reads as 0 to 10 under the shifted origin.
    EXPECT_EQ (drawings[0].rectangle, juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_TRUE (drawings[1].clipPaths.empty());
    // With the clip and origin restored, the same call covers the whole 100 by 100 device again.
    EXPECT_EQ (drawings[1].rectangle, juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 100.0f));
    EXPECT_EQ (context.getSavedStateDepth(), 0);
}

TEST (RecordingGraphicsContext, NothingOutsideTheClipIsDrawn)
{
    RecordingGraphicsContext context ({ 0, 0, 50, 50 });
    juce::Graphics g (context);

    // The text area starts at 60, beyond the 50 by 50 device, so no glyph may be recorded even
    // though the clip is not empty yet.
    g.drawText ("outside", juce::Rectangle<float> (60.0f, 60.0f, 40.0f, 20.0f), juce::Justification::centred);
    // From here the clip is empty, and fills that lie within the device must leave no record
    // either.
    g.reduceClipRegion (0, 0, 0, 0);
    g.fillRect (0, 0, 10, 10);
    g.fillPath ([] {
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 5.0f, 5.0f);
        return p;
    }());

    EXPECT_TRUE (context.getDrawings().empty());
}

TEST (RecordingGraphicsContext, RecordsTextAsGlyphsInTheCurrentFont)
{
    RecordingGraphicsContext context;
    juce::Graphics g (context);
    const juce::Font font (18.0f);
    const juce::Rectangle<float> area (10.0f, 10.0f, 200.0f, 40.0f);

    g.setFont (font);
    g.setColour (juce::Colours::yellow);
    g.drawText ("Band I", area, juce::Justification::centred, false);

    const auto glyphs = context.getDrawings (Kind::drawGlyph);
    ASSERT_EQ (glyphs.size(), 5u); // the space draws nothing
    EXPECT_EQ (glyphs[0].colour(), juce::Colours::yellow);
    // The same text is laid out independently with the same font, area and justification, so the
    // comparison does not depend on the glyph numbers or metrics of one machine's font.
    EXPECT_TRUE (kzvtest::sameGlyphs (
        kzvtest::glyphsOf (kzvtest::layOutText (font, "Band I", area, juce::Justification::centred, false)),
        kzvtest::glyphsDrawn (context.getDrawings())));
}

TEST (RecordingGraphicsContext, RecordsLinesAndImages)
{
    RecordingGraphicsContext context;
    juce::Graphics g (context);
    const juce::Image image (juce::Image::ARGB, 4, 3, true, juce::SoftwareImageType());

    g.drawLine (juce::Line<float> (1.0f, 2.0f, 3.0f, 4.0f));
    g.drawImageAt (image, 7, 8);

    const auto& drawings = context.getDrawings();
    ASSERT_EQ (drawings.size(), 2u);
    EXPECT_EQ (drawings[0].kind, Kind::drawLine);
    EXPECT_EQ (drawings[0].line.getEnd(), juce::Point<float> (3.0f, 4.0f));
    EXPECT_EQ (drawings[1].kind, Kind::drawImage);
    // The destination combines the image's 4 by 3 size with the position it was drawn at.
    EXPECT_EQ (kzvtest::destinationOf (drawings[1]), juce::Rectangle<float> (7.0f, 8.0f, 4.0f, 3.0f));
}

TEST (RecordingGraphicsContext, TransparencyLayersMultiplyTheOpacity)
{
    RecordingGraphicsContext context;
    juce::Graphics g (context);

    g.beginTransparencyLayer (0.5f);
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, 2, 2);
    g.endTransparencyLayer();
    // Drawn after the layer has ended, so its opacity must be back at 1. The white set inside the
    // layer is gone as well, which is why only the opacity is checked for this drawing.
    g.fillRect (0, 0, 2, 2);

    EXPECT_FLOAT_EQ (context.getDrawings()[0].opacity(), 0.5f);
    EXPECT_EQ (context.getDrawings()[0].colour(), juce::Colours::white.withMultipliedAlpha (0.5f));
    EXPECT_FLOAT_EQ (context.getDrawings()[1].opacity(), 1.0f);
}
} // namespace
