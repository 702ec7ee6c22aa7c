/*
 * Exercises the overlay base widget in two ways. Text drawing is checked by running the calls
 * against a recording graphics context and comparing the recorded drawings, in order, with
 * expected ones. Scaling is checked on a real desktop window, where a subclass counts its
 * callbacks while the message loop is pumped. Since repaints arrive through that loop, paint
 * counts have to be waited for, whereas layout counts can be read straight after the call.
 */
#include "gui/toolkit/widgets/AbstractOverlay.h"
#include "gui/toolkit/SharedFonts.h"
#include "tests/gui/toolkit/StyleTesting.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace styletest;

// Both overrides replace the base behaviour and only count, so a test can zero the counters and
// attribute later callbacks to one call.
struct CountingOverlay : AbstractOverlay
{
    void resized() override { ++layouts; }
    void paint (juce::Graphics&) override { ++paints; }

    int layouts = 0;
    int paints = 0;
};

TEST (AbstractOverlay, AFreshOverlayIsAtScaleOneAndDrawsNothing)
{
    AbstractOverlay overlay;
    EXPECT_EQ (overlay.getScale(), 1.0f);
    EXPECT_EQ (overlay.getName(), juce::String());
    EXPECT_NE (overlay.getCachedComponentImage(), nullptr);

    overlay.setSize (200, 100);
    EXPECT_TRUE (record ([&] (juce::Graphics& g) { overlay.paint (g); }).empty());

    juce::TextButton button;
    overlay.buttonClicked (&button);
    overlay.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &overlay, &overlay, juce::Time(), {}, juce::Time(), 1, false));
}

TEST (AbstractOverlay, SetScaleWithTheSameValueNeitherLaysOutNorRepaints)
{
    juce::Component window;
    window.setBounds (100, 100, 300, 200);
    CountingOverlay overlay;
    overlay.setBounds (0, 0, 300, 200);
    window.addAndMakeVisible (overlay);
    window.addToDesktop (0);
    window.setVisible (true);

    // Showing the window causes paints of its own, delivered by the message loop. The test waits
    // for the first and then lets the loop go quiet before zeroing the counters; otherwise a late
    // initial paint would be blamed on setScale.
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return overlay.paints > 0; }, 5000));
    kzvtest::pumpUntilQuiet();
    overlay.layouts = 0;
    overlay.paints = 0;

    overlay.setScale (1.0f);
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (overlay.layouts, 0);
    EXPECT_EQ (overlay.paints, 0);

    overlay.setScale (1.25f);
    EXPECT_EQ (overlay.getScale(), 1.25f);
    // Read without pumping, so setScale has to lay out before it returns, and exactly once.
    EXPECT_EQ (overlay.layouts, 1);
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return overlay.paints > 0; }, 5000));

    // The look-and-feels are the subclasses' to scale.
    window.removeFromDesktop();
}

TEST (AbstractOverlay, ShadowedTextIsTranslucentBlackOverAWhiteCopyOnePixelLower)
{
    AbstractOverlay overlay;

    for (const bool semibold : { false, true })
    {
        const auto font = semibold ? SharedFonts::getSemiboldFont (17.5f) : SharedFonts::getRegularFont (17.5f);
        const auto drawings = record ([&] (juce::Graphics& g) {
            overlay.drawShadowedText (g, "Factory presets", 10, 20, 200, 30, semibold, juce::Justification::centredLeft,
                                      false, juce::Colours::red, 17.5f);
        });

        // Order matters here: the white copy at y 21 comes first and the text at y 20 goes over
        // it. With the flag before the colour false, the red passed in is ignored and black at
        // alpha 0x55, a third of 255, is used.
        EXPECT_TRUE (drawsTexts (
            drawings, { singleLineText (font, "Factory presets", { 10, 21, 200, 30 }, juce::Justification::centredLeft,
                                        juce::Colour (0x7fffffff), true),
                        singleLineText (font, "Factory presets", { 10, 20, 200, 30 }, juce::Justification::centredLeft,
                                        juce::Colour (0x55000000), true) }));
    }

    // With its own colour, and an ellipsis when the text does not fit.
    const auto font = SharedFonts::getRegularFont (14.0f);
    // With the flag true the given colour replaces the translucent black, while the white copy
    // underneath stays the same.
    EXPECT_TRUE (drawsTexts (record ([&] (juce::Graphics& g) {
                                 overlay.drawShadowedText (g, "A name much too long for its box", 0, 0, 60, 20, false,
                                                           juce::Justification::centred, true,
                                                           juce::Colour (0xff203040), 14.0f);
                             }),
                             { singleLineText (font, "A name much too long for its box", { 0, 1, 60, 20 },
                                               juce::Justification::centred, juce::Colour (0x7fffffff), true),
                               singleLineText (font, "A name much too long for its box", { 0, 0, 60, 20 },
                                               juce::Justification::centred, juce::Colour (0xff203040), true) }));
}

TEST (AbstractOverlay, MultiLineTextUsesFourteenScaledPixels)
{
    for (const float s : kzvtest::interfaceScales)
    {
        struct Scaled : AbstractOverlay
        {
            explicit Scaled (float newScale) { setScale (newScale); }
        } overlay (s);

        const juce::String text =
            "The plug-in learns the spectrum of the incoming audio and sets the bands to match it";
        const auto drawings = record ([&] (juce::Graphics& g) {
            overlay.drawShadowedMultiLineText (g, text, 12, 40, 180, juce::Colour (0xff333333));
        });

        const auto fonts = glyphFonts (drawings);
        ASSERT_FALSE (fonts.empty());

        for (const auto& font : fonts)
            EXPECT_EQ (font.getHeight(), 14.0f * s);

        if (s == 1.5f)
        {
            EXPECT_EQ (fonts.front().getHeight(), 21.0f);
        }

        // The white copy at alpha 0x99 one pixel lower, then the text.
        const auto glyphs = kzvtest::glyphsDrawn (drawings);
        const auto colours = glyphColours (drawings);
        // The text is drawn twice, so the glyph list holds two equal runs: index i in the white
        // copy and i + half in the text are the same glyph. An odd count would mean the two runs
        // differ and the pairing below makes no sense.
        const size_t half = glyphs.size() / 2;
        ASSERT_EQ (glyphs.size(), half * 2);
        EXPECT_EQ (colours.front().getARGB(), 0x99ffffffu);
        EXPECT_EQ (colours.back().getARGB(), 0xff333333u);

        for (size_t i = 0; i < half; ++i)
            EXPECT_NEAR (glyphs[i].position.y, glyphs[i + half].position.y + 1.0f, 1.0e-3f);

        // glyphs[half] is the first glyph of the second run and back() its last; a larger y means
        // the text ended on a lower line.
        EXPECT_GT (glyphs.back().position.y, glyphs[half].position.y) << "wrapped onto more lines";
    }
}
} // namespace
