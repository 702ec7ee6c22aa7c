/*
 * Checks how SmartActionGlasButtonLF draws a text button: a background of three picture pieces and
 * one line of text over it. The tests call the drawing methods with a recording context and
 * compare the images or glyphs with ones built independently. Text that fits between the paddings
 * is drawn once. Longer text is split into two halves, with its beginning on the left and its
 * ending on the right, and a button without room between the paddings gets no text. Paddings, font
 * and picture choice depend on the scale, which each test sets before drawing.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionGlasButtonLF.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "resources/NamedResources.h"
#include "tests/gui/toolkit/lookandfeel/smartaction/SmartActionTestSupport.h"

// The Didud Era panel's selector buttons: one line of text on the recessed field, keeping both
// ends of a long text visible.
namespace
{
using namespace smartactiontest;

// The lookup reports the data's length through size, so it has to run before the image is built
// from both values.
juce::Image namedPicture (const char* name)
{
    int size = 0;
    const auto* data = getNamedResource (name, size);
    return getEmbeddedImage (data, size);
}

// Calls the text method directly, so the recording holds no background pieces. The two flags are
// the hover and pressed states.
std::vector<RecordedDrawing> drawText (SmartActionGlasButtonLF& lookAndFeel, juce::TextButton& button)
{
    return record ([&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, false); });
}

// Words of the regular 14 px font, at least the given width.
juce::String wordsAtLeast (float width)
{
    // Starts from one word and appends another until the width is reached, so the result
    // overshoots by less than one " curve". It is measured at 14 px, which matches the button's
    // font only at scale 1.
    juce::String text = "Reference";

    while (regular (14.0f).getStringWidthFloat (text) < width)
        text << " curve";

    return text;
}

TEST (SmartActionGlasButtonLF, TheDefaultFontIsRegularFourteenScaled)
{
    SmartActionGlasButtonLF lookAndFeel;
    juce::TextButton button;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        EXPECT_TRUE (sameFont (regular (14.0f * s), lookAndFeel.getDefaultFont (button)));
    }
}

TEST (SmartActionGlasButtonLF, TheFieldKeepsItsEndsAndRepeatsItsCentreColumn)
{
    struct Case
    {
        float scale;
        const char* picture;
        int left;
        int right;
    };

    // The left and right ends differ in width, so they can't be swapped. The left ones equal int
    // (10.5 s), for example int (13.125) = 13 at 1.25. Scale 1.2 has no picture of its own here:
    // it takes the plain one, with ends of 12 and 13.
    const Case cases[] = { { 1.0f, "touch_display_background_png", 10, 11 },
                           { 1.25f, "touch_display_background_125_png", 13, 6 },
                           { 1.5f, "touch_display_background_150_png", 15, 8 },
                           { 1.2f, "touch_display_background_png", 12, 13 } };

    SmartActionGlasButtonLF lookAndFeel;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        lookAndFeel.scale = c.scale;
        const auto picture = namedPicture (c.picture);
        const int iw = picture.getWidth();
        const int ih = picture.getHeight();
        juce::TextButton button ("None");
        button.setSize (180, 40);

        const auto images = ofKind (record ([&] (juce::Graphics& g) {
                                        lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, false, false);
                                    }),
                                    Kind::drawImage);

        // The middle piece is a single column from the picture's centre, stretched over the space
        // between the ends: 180 - 10 - 11 = 159 px at scale 1. The ends are copied at their own
        // size.
        const juce::Rectangle<int> sources[] = { { 0, 0, c.left, ih },
                                                 { iw / 2, 0, 1, ih },
                                                 { iw - c.right, 0, c.right, ih } };
        // The destinations use the picture's height and not the button's 40 px, so the field isn't
        // stretched vertically.
        const juce::Rectangle<int> destinations[] = { { 0, 0, c.left, ih },
                                                      { c.left, 0, 180 - c.left - c.right, ih },
                                                      { 180 - c.right, 0, c.right, ih } };
        ASSERT_EQ (images.size(), 3u);

        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (kzvtest::sourceRectangleIn (images[i].image, picture), sources[i]) << i;
            EXPECT_EQ (kzvtest::destinationOf (images[i]), destinations[i].toFloat()) << i;
        }
    }
}

TEST (SmartActionGlasButtonLF, ADisabledOrPressedButtonLooksTheSame)
{
    SmartActionGlasButtonLF lookAndFeel;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        juce::TextButton button ("None");
        // paintEntireComponent goes through the button's own look-and-feel, so it has to be set
        // here, unlike in the tests that call the drawing methods directly.
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (150, 24);
        const auto enabled = record ([&] (juce::Graphics& g) { button.paintEntireComponent (g, false); });

        button.setEnabled (false);
        // Changing the button colour, like the blue passed in below, must have no effect, since
        // the background comes from the picture alone.
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::green);
        const auto disabled = record ([&] (juce::Graphics& g) { button.paintEntireComponent (g, false); });
        const auto pressed = record (
            [&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, juce::Colours::blue, true, true); });

        // Only the images are compared, because the text does change when the button is disabled.
        // The pressed recording comes from the background method alone and can be compared whole.
        EXPECT_TRUE (sameDrawings (ofKind (enabled, Kind::drawImage), ofKind (disabled, Kind::drawImage)));
        EXPECT_TRUE (sameDrawings (ofKind (enabled, Kind::drawImage), pressed));
        button.setLookAndFeel (nullptr);
    }
}

TEST (SmartActionGlasButtonLF, ATextThatFitsIsDrawnWholeFromThePadding)
{
    SmartActionGlasButtonLF lookAndFeel;
    // At least 140 px of text, which still has to stay below the room of 200 - 2 * 8 = 184 px. The
    // assertion after it guards that, since the real width depends on the font.
    juce::TextButton button (wordsAtLeast (140.0f));
    button.setSize (200, 21);
    ASSERT_LT (regular (14.0f).getStringWidth (button.getButtonText()), 184);

    const auto glyphs = kzvtest::glyphsDrawn (drawText (lookAndFeel, button));

    // The text area starts 3 px above the button and is 21 + 3 = 24 px high, so it ends at the
    // button's lower edge.
    EXPECT_TRUE (kzvtest::sameGlyphs (plain (regular (14.0f), button.getButtonText(), { 8.0f, -3.0f, 184.0f, 24.0f },
                                             juce::Justification::centredLeft, true),
                                      glyphs));
    ASSERT_FALSE (glyphs.empty());
    EXPECT_FLOAT_EQ (glyphs.front().position.x, 8.0f);
}

TEST (SmartActionGlasButtonLF, ALongTextShowsItsBeginningWithAnEllipsisAndItsLongestEndingThatFits)
{
    SmartActionGlasButtonLF lookAndFeel;
    // More than 300 px of text against 184 px of room, which forces the split into two halves of
    // 92 px. The file name at the end makes the tail easy to recognise.
    const auto text = wordsAtLeast (300.0f) + " File.wav";
    juce::TextButton button (text);
    button.setSize (200, 21);

    // The ending by a second method: grow it from the end while it stays within 92 px.
    const auto font = regular (14.0f);
    juce::String tail;

    // Stops at the first ending that is too wide, so tail keeps the longest one before it. Widths
    // are the rounded integer ones, and exactly 92 still counts as fitting.
    for (int length = 1; length <= text.length(); ++length)
        if (font.getStringWidth (text.getLastCharacters (length)) <= 92)
            tail = text.getLastCharacters (length);
        else
            break;

    ASSERT_TRUE (tail.endsWith ("File.wav"));
    // The whole text goes into the left half, from x = 8 to 100, and the tail is set against the
    // right edge of the other half, from 100 to 192. The order matters, as the glyphs are compared
    // in sequence.
    auto expected = plain (font, text, { 8.0f, -3.0f, 92.0f, 24.0f }, juce::Justification::centredLeft, true);
    const auto ending = plain (font, tail, { 100.0f, -3.0f, 92.0f, 24.0f }, juce::Justification::centredRight, false);
    expected.insert (expected.end(), ending.begin(), ending.end());

    const auto drawings = drawText (lookAndFeel, button);
    // A single colour means the text has no shadow.
    EXPECT_EQ (glyphColours (drawings), std::vector<juce::Colour> { juce::Colours::white });
    EXPECT_TRUE (kzvtest::sameGlyphs (expected, kzvtest::glyphsDrawn (drawings)));
}

TEST (SmartActionGlasButtonLF, AOneCharacterTextThatDoesNotFitIsDrawnTwice)
{
    // The framework leaves out a glyph wider than its area plus one pixel, so the two copies
    // only show where a narrow character measures (rounded) at least the room between the
    // paddings yet fits a half of it: at half scale, 2 px of room and a character of 1.5 to
    // 2 px.
    SmartActionGlasButtonLF lookAndFeel;
    lookAndFeel.scale = 0.5f;
    const auto font = regular (7.0f);
    juce::String character;

    // Takes the first narrow character that meets both limits: its rounded width reaches the 2 px
    // of room, so it counts as not fitting, and its exact width is at most 2 px, so the framework
    // still draws it in a 1 px half.
    for (const auto* candidate : { "i", "l", "j", "!", "'", "|", ".", ",", ":", ";" })
    {
        const float width = font.getStringWidthFloat (candidate);

        if (font.getStringWidth (candidate) >= 2 && width <= 2.0f)
        {
            character = candidate;
            break;
        }
    }

    ASSERT_TRUE (character.isNotEmpty()) << "no character of 1.5 to 2 px at 7 px";

    juce::TextButton button (character);
    button.setSize (10, 21); // paddings of 4 px, 2 px between them, 1 in each half

    auto expected = plain (font, character, { 4.0f, -1.0f, 1.0f, 22.0f }, juce::Justification::centredLeft, true);
    // For a text of one character the ending is the text itself, so the same character appears
    // again in the right half.
    const auto whole = plain (font, character, { 5.0f, -1.0f, 1.0f, 22.0f }, juce::Justification::centredRight, false);
    expected.insert (expected.end(), whole.begin(), whole.end());
    // One glyph for each half. Fewer would mean the framework had dropped one, and the comparison
    // below would prove nothing.
    ASSERT_EQ (expected.size(), 2u);

    EXPECT_TRUE (kzvtest::sameGlyphs (expected, kzvtest::glyphsDrawn (drawText (lookAndFeel, button))));
}

TEST (SmartActionGlasButtonLF, TheTextMeasuresAndSitsByTheScale)
{
    SmartActionGlasButtonLF lookAndFeel;

    struct Case
    {
        float scale;
        int xPad;
        int yTop;
    };

    // The paddings are int (8.5 s): 10.625 becomes 10, 12.75 becomes 12 and 10.2 becomes 10. The
    // text's upper edge also moves further above the button as the scale grows, while its lower
    // edge stays at the button's 26 px.
    for (const auto c : { Case { 1.25f, 10, -4 }, Case { 1.5f, 12, -5 }, Case { 1.2f, 10, -4 } })
    {
        lookAndFeel.scale = c.scale;
        juce::TextButton button ("None");
        button.setSize (160, 26);
        const int avail = 160 - 2 * c.xPad;

        EXPECT_TRUE (kzvtest::sameGlyphs (plain (regular (14.0f * c.scale), "None",
                                                 juce::Rectangle<int> (c.xPad, c.yTop, avail, 26 - c.yTop).toFloat(),
                                                 juce::Justification::centredLeft, true),
                                          kzvtest::glyphsDrawn (drawText (lookAndFeel, button))))
            << c.scale;
    }
}

TEST (SmartActionGlasButtonLF, TheTextTakesTheButtonsColoursDimmedWhenDisabled)
{
    SmartActionGlasButtonLF lookAndFeel;
    juce::TextButton button ("None");
    button.setSize (120, 21);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffa0d0ff));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffe080));

    struct Case
    {
        bool on;
        bool enabled;
        juce::uint32 colour;
    };

    // The toggle state picks the colour and disabling then halves its alpha, from 0xff to 0x80,
    // without touching the red, green and blue.
    for (const auto c :
         { Case { false, true, 0xffa0d0ff }, Case { true, true, 0xffffe080 }, Case { true, false, 0x80ffe080 } })
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        EXPECT_EQ (glyphColours (drawText (lookAndFeel, button)),
                   std::vector<juce::Colour> { juce::Colour (c.colour) });
    }
}

// A recording context that also keeps every area the drawing code asks about: text is drawn
// only after the framework asks whether its area meets the clip.
struct AreaLog : kzvtest::RecordingGraphicsContext
{
    bool clipRegionIntersects (const juce::Rectangle<int>& area) override
    {
        // Notes the area and passes the question on, so the drawing behaves as it would with the
        // plain recording context.
        areas.push_back (area);
        return RecordingGraphicsContext::clipRegionIntersects (area);
    }

    // Areas in the order they were asked about, including those for which nothing was drawn in the
    // end.
    std::vector<juce::Rectangle<int>> areas;
};

TEST (SmartActionGlasButtonLF, AButtonNarrowerThanItsPaddingsDrawsNoText)
{
    // Between the paddings a negative width would be halved and passed on as text areas of
    // negative size; such a button shows its field and no text.
    SmartActionGlasButtonLF lookAndFeel;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        // The same truncated padding as in the drawing tests above: 8 at scale 1, so buttons up to
        // 16 px wide have no room for text.
        const int xPad = (int) (8.5f * s);

        // Goes up to and including the width where the room is exactly zero. At scale 1 the widths
        // are 0, 1, 8, 13, 15 and 16.
        for (const int width : { 0, 1, xPad, 2 * xPad - 3, 2 * xPad - 1, 2 * xPad })
            for (const auto& text : { juce::String ("W"), juce::String ("Pink Noise") })
            {
                SCOPED_TRACE (testing::Message() << "scale " << s << " width " << width << " " << text);
                juce::TextButton button (text);
                button.setLookAndFeel (&lookAndFeel);
                button.setSize (width, 21);

                AreaLog context;
                // Draws straight into the logging context, because record returns the drawings but
                // not the areas asked about.
                juce::Graphics g (context);
                lookAndFeel.drawButtonText (g, button, false, false);

                EXPECT_TRUE (context.getDrawings().empty());

                for (const auto& area : context.areas)
                    EXPECT_TRUE (area.getWidth() >= 0 && area.getHeight() >= 0) << area.toString();

                // The same through the button's full painting, where the field may be drawn but no
                // glyph.
                EXPECT_TRUE (kzvtest::glyphsDrawn (record ([&] (juce::Graphics& painted) {
                                 button.paintEntireComponent (painted, false);
                             })).empty());

                button.setLookAndFeel (nullptr);
            }

        // With room between the paddings the text shows again.
        juce::TextButton button ("Pink Noise");
        // The 40 px of room rule out a look-and-feel that passes the checks above by never drawing
        // text.
        button.setSize (2 * xPad + 40, 21);
        EXPECT_FALSE (kzvtest::glyphsDrawn (drawText (lookAndFeel, button)).empty());
    }
}
} // namespace
