/*
 * Checks the comparison helpers with pairs that must match and pairs that must not. The image and
 * text tests draw through juce::Graphics into a recording context and compare what it kept with an
 * expectation built separately. The last test writes a filled picture at each interface scale and
 * reads it back.
 */
#include "tests/support/GraphicsComparison.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
using kzvtest::RecordedDrawing;

TEST (GraphicsComparison, PathsDifferingByMoreThanTheToleranceDiffer)
{
    juce::Path a, b, c;
    a.addPieSegment (0.0f, 0.0f, 10.0f, 10.0f, 0.1f, 0.5f, 0.4f);
    b.addPieSegment (0.0f, 0.0f, 10.0f, 10.0f, 0.1f, 0.5f, 0.4f);
    // Shifted by 0.5 in x: far above the default tolerance of 0.001, but inside the 1.0 that the
    // third check passes.
    c.addPieSegment (0.5f, 0.0f, 10.0f, 10.0f, 0.1f, 0.5f, 0.4f);

    EXPECT_TRUE (kzvtest::samePath (a, b));
    EXPECT_FALSE (kzvtest::samePath (a, c));
    EXPECT_TRUE (kzvtest::samePath (a, c, 1.0f));
    EXPECT_EQ (kzvtest::countSubPaths (a), 1);

    // The ellipse begins a sub-path of its own, so the count rises to 2 and a no longer has the
    // same elements as b.
    a.addEllipse (20.0f, 0.0f, 5.0f, 5.0f);
    EXPECT_EQ (kzvtest::countSubPaths (a), 2);
    EXPECT_FALSE (kzvtest::samePath (a, b));
}

TEST (GraphicsComparison, FindsThePartOfAPictureAnImageDrawShows)
{
    juce::Image picture (juce::Image::ARGB, 40, 30, true, juce::SoftwareImageType());
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);

    // The destination rectangle comes first, then the source. Their positions and sizes all
    // differ, so confusing the two would fail a check below.
    g.drawImage (picture, 100, 50, 20, 10, 5, 7, 11, 13);
    g.drawImage (picture, 0, 0, 40, 30, 0, 0, 40, 30);

    const auto images = context.getDrawings (RecordedDrawing::Kind::drawImage);
    ASSERT_EQ (images.size(), 2u);
    EXPECT_EQ (kzvtest::sourceRectangleIn (images[0].image, picture), juce::Rectangle<int> (5, 7, 11, 13));
    EXPECT_EQ (kzvtest::destinationOf (images[0]), juce::Rectangle<float> (100.0f, 50.0f, 20.0f, 10.0f));
    EXPECT_EQ (kzvtest::sourceRectangleIn (images[1].image, picture), juce::Rectangle<int> (0, 0, 40, 30));

    // Same size and format but pixels of its own, so a search by pixel address must find nothing.
    const juce::Image other (juce::Image::ARGB, 40, 30, true, juce::SoftwareImageType());
    EXPECT_FALSE (kzvtest::sourceRectangleIn (images[0].image, other).has_value());
}

TEST (GraphicsComparison, FittedTextIsComparedGlyphByGlyph)
{
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    const juce::Font font (13.0f);
    const juce::Rectangle<int> area (5, 0, 60, 30);

    g.setFont (font);
    g.drawFittedText ("ORDER BY FREQ", area, juce::Justification::centred, 3, 0.0f);

    const auto expected = kzvtest::glyphsOf (
        kzvtest::layOutFittedText (font, "ORDER BY FREQ", area, juce::Justification::centred, 3, 0.0f));
    EXPECT_TRUE (kzvtest::sameGlyphs (expected, kzvtest::glyphsDrawn (context.getDrawings())));

    // One pixel to the right is a hundred times the default tolerance of 0.01, so identical glyphs
    // no longer match.
    const auto elsewhere = kzvtest::glyphsOf (kzvtest::layOutFittedText (font, "ORDER BY FREQ", area.translated (1, 0),
                                                                         juce::Justification::centred, 3, 0.0f));
    EXPECT_FALSE (kzvtest::sameGlyphs (elsewhere, kzvtest::glyphsDrawn (context.getDrawings())));
}

TEST (Snapshots, AreWrittenForEachScaleAndReadBackAtTheirSize)
{
    for (const float scale : kzvtest::interfaceScales)
    {
        // A scale of 1.5 would give a 60 by 30 picture and a file name ending in _150.png.
        const int side = (int) (40.0f * scale);
        const auto picture =
            kzvtest::paintSnapshot (side, side / 2, [] (juce::Graphics& g) { g.fillAll (juce::Colours::orange); });
        const auto file = kzvtest::writeSnapshot (picture, "harness_check", scale);

        EXPECT_TRUE (file.getFileName().endsWith ("_" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png"));
        const auto stored = kzvtest::readSnapshot (file);
        ASSERT_TRUE (stored.isValid());
        EXPECT_EQ (stored.getBounds(), juce::Rectangle<int> (side, side / 2));
        EXPECT_EQ (stored.getPixelAt (1, 1), juce::Colours::orange);
    }
}
} // namespace
