/*
 * Checks the icon typeface in two ways: by asking it directly for glyph numbers, advances and
 * outlines, and by drawing through drawIconGlyph into a recording context whose drawings are then
 * read back. The list of icons in use pairs by index with a second list of code points inside the
 * first test, so an icon added to one must be added to the other at the same place. The drawing
 * tests compare recorded glyphs, fonts and positions, not pixels.
 */
#include "gui/toolkit/IconFont.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>

namespace
{
using kzvtest::RecordedDrawing;

// Every icon the editors, overlays and panels draw.
constexpr juce::juce_wchar iconsInUse[] = {
    IconGlyph::heart,      IconGlyph::ok,       IconGlyph::remove,      IconGlyph::cog,        IconGlyph::arrowLeft,
    IconGlyph::arrowRight, IconGlyph::arrowUp,  IconGlyph::arrowDown,   IconGlyph::folderOpen, IconGlyph::cogs,
    IconGlyph::twitter,    IconGlyph::facebook, IconGlyph::globe,       IconGlyph::save,       IconGlyph::caretDown,
    IconGlyph::caretUp,    IconGlyph::question, IconGlyph::exclamation, IconGlyph::unlockAlt,  IconGlyph::trash,
    IconGlyph::blackTie,
};

TEST (IconFont, EveryIconInUseHasAnOutline)
{
    const auto typeface = getIconTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "FontAwesome");

    // Written as numbers, not taken from IconGlyph, so that a changed constant fails the
    // comparison below instead of moving both sides together.
    const juce::juce_wchar codePoints[] = { 0xf004, 0xf00c, 0xf00d, 0xf013, 0xf060, 0xf061, 0xf062,
                                            0xf063, 0xf07c, 0xf085, 0xf099, 0xf09a, 0xf0ac, 0xf0c7,
                                            0xf0d7, 0xf0d8, 0xf128, 0xf12a, 0xf13e, 0xf1f8, 0xf27e };
    ASSERT_EQ (std::size (codePoints), std::size (iconsInUse));

    for (size_t i = 0; i < std::size (codePoints); ++i)
    {
        EXPECT_EQ (iconsInUse[i], codePoints[i]);

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // offsets receives one entry more than glyphs: offsets[0] is the start and offsets[1] the
        // x position after the glyph, which is its advance.
        typeface->getGlyphPositions (juce::String::charToString (codePoints[i]), glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1);

        juce::Path outline;
        typeface->getOutlineForGlyph (glyphs[0], outline);
        EXPECT_FALSE (outline.isEmpty()) << juce::String::toHexString ((int) codePoints[i]);
        EXPECT_GT (offsets[1], 0.0f) << juce::String::toHexString ((int) codePoints[i]);
    }
}

TEST (IconFont, TheSameTypefaceEveryTime)
{
    // Typeface pointers compare by address, so this asks for one shared object, not for two equal
    // ones.
    EXPECT_EQ (getIconTypeface(), getIconTypeface());
}

TEST (IconFont, DrawIconGlyphCentresOneGlyphInTheCurrentColour)
{
    const juce::Rectangle<float> area (10.0f, 20.0f, 30.0f, 24.0f);
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    g.setColour (juce::Colour (0xff3061a3));

    drawIconGlyph (g, IconGlyph::ok, 13.5f, area);

    const auto glyphs = context.getDrawings (RecordedDrawing::Kind::drawGlyph);
    ASSERT_EQ (glyphs.size(), 1u);
    EXPECT_EQ (glyphs[0].colour(), juce::Colour (0xff3061a3));
    EXPECT_EQ (glyphs[0].font.getTypefacePtr(), getIconTypeface());
    EXPECT_EQ (glyphs[0].font.getHeight(), 13.5f);

    const auto font = juce::Font (getIconTypeface()).withHeight (13.5f);
    const auto expected = kzvtest::layOutText (font, juce::String::charToString (IconGlyph::ok), area,
                                               juce::Justification::centred, false);
    EXPECT_TRUE (kzvtest::sameGlyphs (kzvtest::glyphsOf (expected), kzvtest::glyphsDrawn (context.getDrawings())));

    // Centred both ways: the glyph's advance sits in the middle of the area, its line of text
    // too.
    const auto advance = font.getStringWidthFloat (juce::String::charToString (IconGlyph::ok));
    // A glyph's position is the left end of its baseline. Subtracting the ascent gives the top of
    // the line and adding half the font height its middle, which has to be y = 32 here; x has to
    // come to 25.
    const auto drawn = kzvtest::glyphsDrawn (context.getDrawings())[0].position;
    EXPECT_NEAR (drawn.x + advance * 0.5f, area.getCentreX(), 0.01f);
    EXPECT_NEAR (drawn.y - font.getAscent() + font.getHeight() * 0.5f, area.getCentreY(), 0.01f);
}

TEST (IconFont, AGlyphWiderThanTheAreaIsLeftOut)
{
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);

    drawIconGlyph (g, IconGlyph::cogs, 40.0f, { 0.0f, 0.0f, 5.0f, 40.0f });

    EXPECT_TRUE (context.getDrawings (RecordedDrawing::Kind::drawGlyph).empty());
}
} // namespace
