/*
 * Paints the alpha button into a recording context and reads the drawing calls back, so its look
 * is checked without a window. The first test ties the button's glyph to the path data embedded in
 * the binary. The second sets scale, bounds and toggle state before painting, and expects one
 * picture plus two filled paths, the shadow before the glyph.
 */
#include "gui/editor/widgets/AlphaButton.h"
#include "BinaryData.h"
#include "gui/editor/widgets/ScaledImages.h"
#include "gui/editor/widgets/ScaledSize.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>

namespace
{
using kzvtest::RecordedDrawing;
using Kind = RecordedDrawing::Kind;

TEST (AlphaButton, TheGlyphIsTheEmbeddedOutline)
{
    AlphaButton button;
    juce::Path glyph;
    glyph.loadPathFromData (BinaryData::alphaGlyph_path, (size_t) BinaryData::alphaGlyph_pathSize);
    // Guards the comparison below: if the data failed to load, two empty paths could match.
    ASSERT_FALSE (glyph.isEmpty());
    EXPECT_TRUE (kzvtest::samePath (glyph, button.getGlyph()));
}

TEST (AlphaButton, DrawsTheButtonPictureAndTheShadowedGlyph)
{
    struct Case
    {
        float scale;
        bool on;
        const char* family;
        // Toggled off, the glyph is white at alpha 0x66, which is 40 percent; toggled on, it is
        // opaque white.
        juce::uint32 glyphColour;
    };

    // Scales other than 1.25 and 1.5 take the 100 % pictures.
    const Case cases[] = { { 1.0f, false, "button_small_up", 0x66ffffff },
                           { 1.0f, true, "button_small_down_blue", 0xffffffff },
                           { 1.25f, true, "button_small_down_blue", 0xffffffff },
                           { 1.5f, false, "button_small_up", 0x66ffffff },
                           { 2.0f, false, "button_small_up", 0x66ffffff } };

    for (const auto& c : cases)
    {
        AlphaButton button;
        button.setScale (c.scale);
        button.setBounds (0, 0, 40, 40);
        button.setToggleState (c.on, juce::dontSendNotification);

        kzvtest::RecordingGraphicsContext context;
        juce::Graphics g (context);
        button.paintButton (g, false, false);

        const auto images = context.getDrawings (Kind::drawImage);
        ASSERT_EQ (images.size(), 1u) << c.scale;
        const auto picture = getScaledImage (c.family, c.scale);
        EXPECT_EQ (kzvtest::sourceRectangleIn (images[0].image, picture), picture.getBounds()) << c.scale;
        // The picture lands at the origin in its own pixel size, so the 40 by 40 bounds must not
        // stretch it.
        EXPECT_EQ (kzvtest::destinationOf (images[0]), picture.getBounds().toFloat());

        const auto fills = context.getDrawings (Kind::fillPath);
        ASSERT_EQ (fills.size(), 2u);
        EXPECT_EQ (fills[0].colour(), juce::Colour (0x4c000000));
        EXPECT_EQ (fills[1].colour(), juce::Colour (c.glyphColour));

        // Fitted into the square (R(10), R(10), R(7), R(7)), proportions kept, centred.
        const auto R = [&c] (float v) { return (float) scaledSize (v, c.scale); };
        // At 1.25, R (10) is 12.5 rounded to 13 and R (7) is 8.75 rounded to 9, which puts the
        // centre at 17.5 on both axes.
        const juce::Rectangle<float> square (R (10.0f), R (10.0f), R (7.0f), R (7.0f));
        const auto shadow = fills[0].path.getBoundsTransformed (fills[0].transform);
        const auto light = fills[1].path.getBoundsTransformed (fills[1].transform);
        EXPECT_NEAR (shadow.getCentreX(), square.getCentreX(), 1.0e-3f) << c.scale;
        EXPECT_NEAR (shadow.getCentreY(), square.getCentreY(), 1.0e-3f) << c.scale;
        // With the proportions kept, only the longer side is sure to fill the square.
        EXPECT_NEAR (std::max (shadow.getWidth(), shadow.getHeight()), square.getWidth(), 1.0e-3f) << c.scale;
        // The offset between glyph and shadow is one pixel at every scale.
        EXPECT_EQ (light, shadow.translated (-1.0f, -1.0f)) << c.scale;
    }
}
} // namespace
