/*
 * Checks how SmartActionLF draws and equips a document window and how it lays out, places and
 * paints tooltips. The title bar and tooltip tests record direct calls on the style, then compare
 * rectangles, lines and glyphs with values scaled in the test. Others attach the style to a real
 * DocumentWindow or TooltipWindow, so that JUCE itself asks it for buttons or bounds, and detach
 * it again before the style is destroyed. One test opens a window on the desktop and runs the
 * message loop, so it needs a display.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"
#include "tests/gui/toolkit/lookandfeel/smartaction/SmartActionTestSupport.h"
#include "tests/support/MessagePump.h"

#include <memory>

// The Didud Era look-and-feel's title bar, close button and tooltips.
namespace
{
using namespace smartactiontest;

struct TitleCase
{
    float scale;
    int x;       // int (13.5 s)
    int shadowY; // int (5 s + 1)
    int textY;   // int (5 s)
};

// At 1.25, 16.875 is cut to 16, 7.25 to 7 and 6.25 to 6. The extra pixel for the shadow is added
// outside the scaling, so it lies exactly one row below the text at every scale.
constexpr TitleCase titleCases[] = { { 1.0f, 13, 6, 5 }, { 1.25f, 16, 7, 6 }, { 1.5f, 20, 8, 7 }, { 1.2f, 16, 7, 6 } };

TEST (SmartActionLFWindow, TheTitleBarIsDarkWithAShadowedSemiboldNameAndNoBottomEdge)
{
    SmartActionLF lookAndFeel;
    juce::DocumentWindow window ("Didud Era", juce::Colour (0xff1a1a1a), juce::DocumentWindow::allButtons, false);

    for (const auto& c : titleCases)
        for (const int titleSpace : { 300, 60 })
        {
            SCOPED_TRACE (testing::Message() << "scale " << c.scale << " title space " << titleSpace);
            lookAndFeel.scale = c.scale;
            const int width = 420;
            const int height = (int) (32.0f * c.scale);

            const auto drawings = record ([&] (juce::Graphics& g) {
                // The 10 passed as the left edge of the title space does not enter the expected x,
                // which follows from the scale alone.
                lookAndFeel.drawDocumentWindowTitleBar (window, g, width, height, 10, titleSpace, nullptr, true);
            });

            ASSERT_FALSE (drawings.empty());
            EXPECT_EQ (drawings[0].kind, Kind::fillRect);
            EXPECT_EQ (drawings[0].colour(), juce::Colour (0xff272727));
            EXPECT_EQ (drawings[0].rectangle, juce::Rectangle<float> ((float) width, (float) height));

            const auto font = semibold (24.0f * c.scale);
            // The name's area is as wide as its text but never wider than the title space; the
            // space of 60 is there for the case where the limit decides. The area keeps the full
            // bar height although it starts at textY, so at scale 1 the name is centred on row 5 +
            // 16 = 21 of a 32-pixel bar.
            const int tw = std::min (font.getStringWidth ("Didud Era"), titleSpace);
            EXPECT_EQ (glyphColours (drawings),
                       (std::vector<juce::Colour> { juce::Colours::black, juce::Colours::white }));
            EXPECT_TRUE (kzvtest::sameGlyphs (plain (font, "Didud Era",
                                                     juce::Rectangle<int> (c.x + 1, c.shadowY, tw, height).toFloat(),
                                                     juce::Justification::centredLeft, true),
                                              glyphsInColour (drawings, juce::Colours::black)));
            EXPECT_TRUE (kzvtest::sameGlyphs (plain (font, "Didud Era",
                                                     juce::Rectangle<int> (c.x, c.textY, tw, height).toFloat(),
                                                     juce::Justification::centredLeft, true),
                                              glyphsInColour (drawings, juce::Colours::white)));

            const auto lines = ofKind (drawings, Kind::drawLine);
            const float w = (float) width;
            const float h = (float) height;
            // The half-pixel offsets put one-pixel lines on pixel centres, so they fill whole
            // pixels instead of blurring over two. The loop below compares by index, so the order
            // top, right, left is part of the expectation.
            const juce::Line<float> expected[] = { { 0.5f, 0.5f, w + 0.5f, 0.5f },
                                                   { w - 0.5f, 0.5f, w - 0.5f, h + 0.5f },
                                                   { 0.5f, 0.5f, 0.5f, h + 0.5f } };
            ASSERT_EQ (lines.size(), 3u) << "top, right and left; no bottom edge";

            for (size_t i = 0; i < 3; ++i)
            {
                EXPECT_EQ (lines[i].colour(), juce::Colour (0xff343434));
                EXPECT_EQ (lines[i].line, expected[i]);
            }
        }
}

TEST (SmartActionLFWindow, TheTitleTakesTheWindowsOwnTextColour)
{
    SmartActionLF lookAndFeel;
    juce::DocumentWindow window ("Reference", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    // Set on the window itself, this colour takes precedence over the white in the style's table.
    // Only the name follows it; the shadow stays black.
    window.setColour (juce::DocumentWindow::textColourId, juce::Colour (0xffffcc00));

    const auto drawings = record ([&] (juce::Graphics& g) {
        lookAndFeel.drawDocumentWindowTitleBar (window, g, 300, 30, 0, 300, nullptr, true);
    });

    EXPECT_EQ (glyphColours (drawings),
               (std::vector<juce::Colour> { juce::Colours::black, juce::Colour (0xffffcc00) }));
}

TEST (SmartActionLFWindow, OnlyTheCloseButtonExists)
{
    SmartActionLF lookAndFeel;

    // The returned button belongs to the caller, so it goes straight into a unique_ptr, which
    // would also free an unexpected one.
    for (const int type : { (int) juce::DocumentWindow::minimiseButton, (int) juce::DocumentWindow::maximiseButton })
        EXPECT_EQ (std::unique_ptr<juce::Button> (lookAndFeel.createDocumentWindowButton (type)), nullptr);

    juce::DocumentWindow window ("Didud Era", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    // Attaching the style makes the window build its title bar buttons again through
    // createDocumentWindowButton. Detaching does the same with the default style, so the getters
    // have to be read in between. All three buttons are requested, and the null results must be
    // accepted by the window.
    window.setLookAndFeel (&lookAndFeel);
    window.setBounds (0, 0, 400, 300);

    EXPECT_EQ (window.getMinimiseButton(), nullptr);
    EXPECT_EQ (window.getMaximiseButton(), nullptr);
    ASSERT_NE (window.getCloseButton(), nullptr);
    EXPECT_EQ (window.getCloseButton()->getName(), "close");
    EXPECT_NE (dynamic_cast<juce::ShapeButton*> (window.getCloseButton()), nullptr);
    EXPECT_TRUE (window.getCloseButton()->isVisible());
    window.setLookAndFeel (nullptr);
}

TEST (SmartActionLFWindow, TheCloseButtonIsAShadowedRedCrossKeepingItsProportions)
{
    SmartActionLF lookAndFeel;
    std::unique_ptr<juce::Button> button (lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    auto* shape = dynamic_cast<juce::ShapeButton*> (button.get());
    ASSERT_NE (shape, nullptr);
    EXPECT_EQ (shape->getName(), "close");
    EXPECT_NE (dynamic_cast<juce::DropShadowEffect*> (shape->getComponentEffect()), nullptr);

    // Two strokes 0.35 thick across the unit square, moved to the corner of the shadow's room.
    juce::Path cross;
    cross.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.35f);
    cross.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.35f);
    // The four pixels on each side leave space for the shadow. Moving the room's corner to the
    // origin puts the top left of the cross's bounds at (4, 4).
    const auto room = cross.getBounds().expanded (4.0f);
    cross.applyTransform (juce::AffineTransform::translation (-room.getX(), -room.getY()));

    // Without the shadow the recording shows the shape's own fill.
    shape->setComponentEffect (nullptr);
    // The button is wider than it is high, so stretching the shape to fill it would give unequal
    // horizontal and vertical factors. In a square button the transform check below could not tell
    // the difference.
    shape->setSize (36, 30);

    struct StateCase
    {
        juce::Button::ButtonState state;
        juce::uint32 colour;
    };

    // The red stays 0xff3333 in all three states; only the alpha rises, from 0x7f through 0xd7 to
    // 0xf7.
    for (const auto c :
         { StateCase { juce::Button::buttonNormal, 0x7fff3333 }, StateCase { juce::Button::buttonOver, 0xd7ff3333 },
           StateCase { juce::Button::buttonDown, 0xf7ff3333 } })
    {
        shape->setState (c.state);
        const auto paths =
            ofKind (record ([&] (juce::Graphics& g) { shape->paintEntireComponent (g, false); }), Kind::fillPath);

        ASSERT_EQ (paths.size(), 1u);
        EXPECT_EQ (paths[0].colour().getARGB(), c.colour) << (int) c.state;
        // The path is compared before its transform, in the shape's own units. The scaling to the
        // button's size is held separately in the recorded transform.
        EXPECT_TRUE (kzvtest::samePath (cross, paths[0].path));
        EXPECT_NEAR (paths[0].transform.mat00, paths[0].transform.mat11, 1.0e-5f)
            << "the cross keeps its proportions in a wide button";
    }
}

TEST (SmartActionLFWindow, AWindowInThisStyleOpensPaintsItsTitleBarAndCloses)
{
    // Without a display the window could never show, so the test stops here with a clear message
    // instead of waiting for the timeout below.
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no X display: run the GUI tests under xvfb-run";

    SmartActionLF lookAndFeel;
    lookAndFeel.scale = 1.25f;

    struct Content : juce::Component
    {
        int paints = 0;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colour (0xff202020));
        }
    };

    // The window takes ownership through setContentOwned, so this raw pointer is valid only until
    // the window is reset.
    auto* content = new Content();
    auto window = std::make_unique<juce::DocumentWindow> ("Didud Era", juce::Colours::black,
                                                          juce::DocumentWindow::allButtons, true);
    window->setLookAndFeel (&lookAndFeel);
    window->setUsingNativeTitleBar (false);
    // The height matches the style's own proportion: 32 * 1.25 = 40.
    window->setTitleBarHeight (40);
    window->setContentOwned (content, false);
    window->setBounds (100, 100, 400, 300);
    window->setVisible (true);

    // Showing and painting happen through the message loop, so the test has to pump it. The paint
    // counter proves that a real paint reached the content, not merely that the window was marked
    // visible.
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return window->isShowing() && content->paints > 0; }, 10000));
    EXPECT_EQ (window->getMinimiseButton(), nullptr);
    ASSERT_NE (window->getCloseButton(), nullptr);
    EXPECT_TRUE (window->getCloseButton()->getBounds().intersects (window->getTitleBarArea()));

    const auto drawings = record ([&] (juce::Graphics& g) { window->paintEntireComponent (g, false); });
    // The content fills itself with 0xff202020, which differs from the bar's 0xff272727, so only a
    // title bar can be counted here.
    const auto bars = std::count_if (drawings.begin(), drawings.end(), [] (const RecordedDrawing& d) {
        return d.kind == Kind::fillRect && d.colour() == juce::Colour (0xff272727);
    });
    EXPECT_EQ (bars, 1);
    EXPECT_FALSE (glyphsInColour (drawings, juce::Colours::white).empty());

    // The style is detached while the window still exists, and the window is destroyed before the
    // style, which was declared first.
    window->setLookAndFeel (nullptr);
    window.reset();
    kzvtest::pumpUntilQuiet();
}

// ---------------------------------------------------------------------------------------------
// Tooltips

// Words of text, in the scale's tooltip font: the longest narrower than the width, or the
// shortest at least as wide.
juce::String wordsNarrowerThan (float width, float s)
{
    const auto font = regular (14.0f * s);
    juce::String text = "band";

    // The next word is measured before it is added, so the loop ends with a text that one more
    // word would bring to the width or beyond. A width too small for two words still gives the
    // single word, even if that is wider than asked.
    while (font.getStringWidthFloat (text + " band") < width)
        text << " band";

    return text;
}

juce::String wordsAtLeast (float width, float s)
{
    // Adds the very word that made the loop stop, so the result is the first text to reach the
    // width.
    return wordsNarrowerThan (width, s) + " band";
}

TEST (SmartActionLFTooltips, TheTextWrapsAtThreeHundredAndSixtyPixelsScaled)
{
    struct Case
    {
        float scale;
        float limit;
    };

    SmartActionLF lookAndFeel;

    for (const auto c : { Case { 1.0f, 360.0f }, Case { 1.25f, 450.0f }, Case { 1.5f, 540.0f }, Case { 1.2f, 432.0f } })
    {
        SCOPED_TRACE (c.scale);
        lookAndFeel.scale = c.scale;

        const auto shorter = wordsNarrowerThan (c.limit, c.scale);
        const auto longer = wordsAtLeast (c.limit, c.scale);
        const auto oneLine = lookAndFeel.layoutTooltipText (shorter, juce::Colours::black);
        // The longer text is at most about one word over the limit. Near 360 it splits into two
        // lines of roughly 180, well below the 0.75 * 360 = 270 demanded below, whereas filling
        // the first line before wrapping would leave it close to 360.
        const auto twoLines = lookAndFeel.layoutTooltipText (longer, juce::Colours::black);

        EXPECT_EQ (oneLine.getNumLines(), 1);
        EXPECT_NEAR (oneLine.getWidth(), regular (14.0f * c.scale).getStringWidthFloat (shorter), 1.0f);
        EXPECT_EQ (twoLines.getNumLines(), 2);
        EXPECT_LE (twoLines.getWidth(), c.limit);

        // Balanced: the two lines are of similar length, not a full line and a stub.
        EXPECT_LT (twoLines.getWidth(), 0.75f * c.limit);
    }
}

TEST (SmartActionLFTooltips, TheBoundsAreAtTheOriginWithMarginsAroundTheText)
{
    SmartActionLF lookAndFeel;

    // The short text stays on one line, and the other, at least 500 pixels wide times the scale,
    // is past the limit of 360 and wraps, so the height is tested for both.
    for (const float s : testScales)
        for (const auto& text : { juce::String ("Learn"), wordsAtLeast (500.0f * s, s) })
        {
            lookAndFeel.scale = s;
            const auto layout = lookAndFeel.layoutTooltipText (text, juce::Colours::black);

            for (const auto position : { juce::Point<int> (0, 0), juce::Point<int> (640, 480) })
            {
                // Neither the pointer position nor the parent area, which starts at (100, 100),
                // may move the result away from (0, 0).
                const auto bounds = lookAndFeel.getTooltipBounds (text, position, { 100, 100, 800, 600 });

                EXPECT_EQ (bounds.getPosition(), juce::Point<int>()) << s;
                // The margins add up to 16 across and 8 down, times the scale, and the sum is cut
                // to whole pixels only after the addition.
                EXPECT_EQ (bounds.getWidth(), (int) (layout.getWidth() + 16.0f * s));
                EXPECT_EQ (bounds.getHeight(), (int) (layout.getHeight() + 8.0f * s));
            }
        }

    lookAndFeel.scale = 1.0f;
    const auto oneLine = lookAndFeel.getTooltipBounds ("Learn", {}, {});
    EXPECT_NEAR (oneLine.getWidth(), regular (14.0f).getStringWidthFloat ("Learn") + 16.0f, 1.0f);
}

TEST (SmartActionLFTooltips, ATooltipIsAWhiteBoxWithAFaintOutlineAndTheLaidOutText)
{
    SmartActionLF lookAndFeel;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        const juce::String text = "Sets the bands so that the input matches the reference curve";
        const auto bounds = lookAndFeel.getTooltipBounds (text, {}, {});
        const auto drawings = record (
            [&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight()); });

        // One background, four outline edges and then the text: the indices below rely on this
        // order.
        ASSERT_GE (drawings.size(), 5u);
        EXPECT_EQ (drawings[0].colour(), juce::Colours::white);

        for (size_t i = 1; i < 5; ++i)
        {
            EXPECT_EQ (drawings[i].kind, Kind::fillRect);
            EXPECT_EQ (drawings[i].colour(), juce::Colour (0x4c000000));
        }

        // The text as a layout of its own, centred in the box.
        juce::AttributedString attributed;
        attributed.setJustification (juce::Justification::centred);
        attributed.append (text, regular (14.0f * s), juce::Colours::black);
        juce::TextLayout layout;
        // Cutting 360.5 * s to a whole number gives the limits of the wrapping test: 450.625
        // becomes 450 at 1.25, and 432.6 becomes 432 at 1.2.
        layout.createLayoutWithBalancedLineLengths (attributed, (float) (int) (360.5f * s));
        // The bounds start at the origin, so they match the width and height passed to drawTooltip
        // and the glyph positions can be compared directly.
        const auto expected = record ([&] (juce::Graphics& g) { layout.draw (g, bounds.toFloat()); });

        EXPECT_EQ (glyphColours (drawings), std::vector<juce::Colour> { juce::Colours::black });
        EXPECT_TRUE (kzvtest::sameGlyphs (kzvtest::glyphsDrawn (expected), kzvtest::glyphsDrawn (drawings)));

        for (const auto& glyph : kzvtest::glyphsDrawn (drawings))
            EXPECT_TRUE (sameFont (regular (14.0f * s), glyph.font));
    }
}

TEST (SmartActionLFTooltips, ATooltipWindowTakesItsPlaceAtTheParentsOrigin)
{
    SmartActionLF lookAndFeel;
    juce::Component parent;
    parent.setBounds (0, 0, 800, 600);
    juce::TooltipWindow tooltip (&parent, 0);
    // The style has to be attached before the tip is displayed, because the window asks its
    // look-and-feel for the bounds at that moment.
    tooltip.setLookAndFeel (&lookAndFeel);

    // The requested position (420, 300) must have no effect, since getTooltipBounds answers with
    // the origin whatever the position.
    tooltip.displayTip ({ 420, 300 }, "Learn the input spectrum");

    EXPECT_EQ (tooltip.getBounds(), lookAndFeel.getTooltipBounds ("Learn the input spectrum", {}, {}));
    EXPECT_EQ (tooltip.getPosition(), juce::Point<int>());

    tooltip.hideTip();
    tooltip.setLookAndFeel (nullptr);
}
} // namespace
