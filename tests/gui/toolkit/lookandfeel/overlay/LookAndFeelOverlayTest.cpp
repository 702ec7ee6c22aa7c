/*
 * Checks a JUCE style for overlays: its colour table, its fonts and sizes at several scales, and
 * what it paints for buttons, boxes, labels, sliders, tooltips and menus. Draw calls are recorded
 * and compared with shapes and texts that the tests work out themselves, or with a second
 * recording made from plain JUCE calls. The fills of a body are compared in painting order, so
 * reordering the layers fails a test. The scale is set on a local style before measuring or
 * drawing, and a component that was given the style must release it or be destroyed first.
 */
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"
#include "gui/toolkit/SharedFonts.h"
#include "tests/gui/toolkit/StyleTesting.h"

#include <gtest/gtest.h>

namespace
{
using namespace styletest;

// Maps JUCE colour ids to ARGB values. Later tests meet some of them again as painted colours,
// such as 0xff383838 behind a menu and 0x99222222 on a highlighted item. Entries with alpha 0 are
// transparent, yet their colour bits can differ, as 0x00ffffff does from 0x00000000.
const std::map<std::uint32_t, std::uint32_t> overlayChanges = {
    { 0x1000100, 0xff111111 }, { 0x1000101, 0xff111111 }, { 0x1000103, 0xff111111 }, { 0x1000102, 0xff111111 },
    { 0x1006501, 0xff000000 }, { 0x1000200, 0xfff2f2f2 }, { 0x1000201, 0xff222222 }, { 0x1000202, 0x20000000 },
    { 0x1000207, 0x30000000 }, { 0x1000281, 0xff000000 }, { 0x1000400, 0xaa222222 }, { 0x1000700, 0xff383838 },
    { 0x1000900, 0x99222222 }, { 0x1000c00, 0x00000000 }, { 0x100e403, 0x00000000 }, { 0x1002810, 0x00000000 },
    { 0x1001300, 0x00000000 }, { 0x1001310, 0x00ffffff }, { 0x1001312, 0x00000000 }, { 0x1001600, 0x00000000 },
    { 0x1001700, 0x00000000 }, { 0x1001810, 0xff111111 }, { 0x1001820, 0xffffffff }, { 0x1000540, 0x20000000 },
    { 0x1004502, 0x20000000 },
};

TEST (LookAndFeelOverlay, ChangesTheTwentyFiveOverlayColours)
{
    const LookAndFeelOverlay lookAndFeel;
    EXPECT_EQ (lookAndFeel.scale, 1.0f);
    EXPECT_TRUE (hasColours (lookAndFeel, overlayChanges));
}

// One state of a button with the two end colours of its face gradient, as ARGB. The enabled state
// is not part of it because the test runs both values and expects the same body.
struct ShapeCase
{
    bool highlighted;
    bool down;
    juce::uint32 top;
    juce::uint32 bottom;
};

// The case's name in the test's name: the default printout would show the padding's bytes.
void PrintTo (const ShapeCase& c, std::ostream* os)
{
    *os << (c.highlighted ? "highlighted" : "plain") << (c.down ? ", down" : ", up");
}

// Pairs each button state with each interface scale; the tuple holds the state first and the scale
// second.
class ButtonShapes : public testing::TestWithParam<std::tuple<ShapeCase, float>>
{};

TEST_P (ButtonShapes, ThePressedBodyReachesLowerAndTheFaceGradientIgnoresThePosition)
{
    const ShapeCase c = std::get<0> (GetParam()); // no structured binding: the lambda below captures it
    LookAndFeelOverlay lookAndFeel;
    const float s = std::get<1> (GetParam());
    lookAndFeel.scale = s;

    // The position is well away from the origin, which is what tells a gradient fixed to the
    // context from one that moves with the button.
    const float x = 7.0f, y = 11.0f, w = 90.0f, h = 24.0f;

    for (const bool enabled : { true, false })
    {
        const auto fills = ofKind (record ([&] (juce::Graphics& g) {
                                       lookAndFeel.drawButtonShape (g, x, y, w, h, c.highlighted, c.down, enabled);
                                   }),
                                   Kind::fillPath);

        // An unpressed body is one pixel lower in height, 23 of 24, and a pressed one fills the
        // full 24.
        const float hb = c.down ? h : h - 1.0f;
        // Lists the layers from the bottom up, in the order in which the style has to fill them.
        std::vector<std::pair<juce::Path, juce::uint32>> expected;
        expected.push_back ({ roundedRectangle ({ x, y, w, hb }, 3.0f * s), 0x33000000 });

        // The second dark layer, shifted by half a pixel and with a larger corner, exists just for
        // a button that is up. A pressed button therefore has three fills and an unpressed one
        // four.
        if (! c.down)
            expected.push_back ({ roundedRectangle ({ x + 0.5f, y + 0.5f, w, hb }, 4.0f * s), 0x33000000 });

        expected.push_back ({ roundedRectangle ({ x + 1.0f, y + 1.0f, w - 2.0f, hb - 2.0f }, 3.0f * s), 0xffffffff });

        // The extra fill is the face. It is checked separately below because it has a gradient and
        // not a single colour.
        ASSERT_EQ (fills.size(), expected.size() + 1);

        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_TRUE (kzvtest::samePath (expected[i].first, fills[i].path)) << i;
            EXPECT_EQ (fills[i].colour().getARGB(), expected[i].second) << i;
        }

        const auto& face = fills.back();
        // The face lies two pixels inside the body: 86 by 19 when up and 86 by 20 when pressed.
        EXPECT_TRUE (
            kzvtest::samePath (roundedRectangle ({ x + 2.0f, y + 2.0f, w - 4.0f, hb - 4.0f }, 3.0f * s), face.path));
        // The gradient runs from y 2 to h - 4 = 20 whatever y and hb are. With the body at y 11
        // the unpressed face covers 13 to 32, so it shows the lower part of the gradient and then
        // the plain bottom colour.
        EXPECT_TRUE (isVerticalGradient (face.fill, juce::Colour (c.top), 2.0f, juce::Colour (c.bottom), h - 4.0f));
    }
}

// Both pressed cases have the same colours, so highlighting makes a difference just while the
// button is up.
INSTANTIATE_TEST_SUITE_P (States, ButtonShapes,
                          testing::Combine (testing::Values (ShapeCase { false, true, 0xffe7e7e7, 0xffd9d9d9 },
                                                             ShapeCase { true, true, 0xffe7e7e7, 0xffd9d9d9 },
                                                             ShapeCase { true, false, 0xfff9f9f9, 0xffebebeb },
                                                             ShapeCase { false, false, 0xffeaeaea, 0xffdddddd }),
                                            testing::ValuesIn (kzvtest::interfaceScales)));

TEST (LookAndFeelOverlay, AComboBoxBodyStartsAtTheArrowButton)
{
    LookAndFeelOverlay lookAndFeel;
    juce::ComboBox box;
    box.setSize (100, 20);

    // The arrow button is given as x 99 and width 1, but the body takes that x together with the
    // full width of 100. It therefore reaches far beyond the box, which ends at 100.
    const auto fills =
        ofKind (record ([&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 100, 20, false, 99, 0, 1, 20, box); }),
                Kind::fillPath);
    // Four fills are the layers of an unpressed body. At scale 1 the first is 20 - 1 = 19 high,
    // and the face lies two pixels inside it, so it starts at 101, 2 and measures 96 by 15.
    ASSERT_EQ (fills.size(), 4u);
    EXPECT_TRUE (kzvtest::samePath (roundedRectangle ({ 99, 0, 100, 19 }, 3), fills[0].path));
    EXPECT_TRUE (kzvtest::samePath (roundedRectangle ({ 101, 2, 96, 15 }, 3), fills[3].path));

    // A real box: its label sits inside, and only the body's left edge shows in the box.
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("Eco", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    // Fetched after the style was set, because a ComboBox builds a new label when its style
    // changes and an earlier pointer would dangle.
    const auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 98, 18));
    EXPECT_EQ (label->getFont().getHeight(), 15.0f);
    box.setLookAndFeel (nullptr);
}

// Holds no state; the parameter is the interface scale for the fonts and geometry under test.
class OverlayScales : public testing::TestWithParam<float>
{};

TEST_P (OverlayScales, ButtonTextHasAWhiteCopyBelowAndMovesDownWhenPressed)
{
    const float s = GetParam();
    LookAndFeelOverlay lookAndFeel;
    lookAndFeel.scale = s;

    juce::TextButton button ("Save");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (80, 24);
    const auto font = SharedFonts::getRegularFont (14.0f * s);

    for (const bool down : { false, true })
        for (const bool enabled : { true, false })
        {
            button.setEnabled (enabled);
            // Pressing moves both copies down by one pixel: the white one from y 3 to 4 and the
            // dark one from y 2 to 3, so the distance between them stays the same.
            const int d = down ? 1 : 0;
            // Disabling halves the alpha of the dark text, from 0xff to 0x80. The white copy is
            // expected at full strength in both states.
            const auto colour = juce::Colour (0xff111111).withMultipliedAlpha (enabled ? 1.0f : 0.5f);

            EXPECT_TRUE (drawsTexts (
                record ([&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, down); }),
                { fittedText (font, "Save", { 1, 4 + d - 1, 78, 16 }, juce::Justification::centred,
                              juce::Colours::white, 2),
                  fittedText (font, "Save", { 1, 4 + d - 2, 78, 16 }, juce::Justification::centred, colour, 2) }));
        }

    // A disabled button keeps its body.
    button.setEnabled (false);
    // Four fills mean the complete unpressed body, as in the shape test.
    EXPECT_EQ (ofKind (recordComponent (button), Kind::fillPath).size(), 4u);
    button.setLookAndFeel (nullptr);
}

TEST_P (OverlayScales, ToggleButtonsDrawARoundTickBoxAndEngravedText)
{
    const float s = GetParam();
    LookAndFeelOverlay lookAndFeel;
    lookAndFeel.scale = s;

    juce::ToggleButton toggle ("Show tips");
    toggle.setLookAndFeel (&lookAndFeel);
    toggle.setSize (140, 24);
    toggle.setToggleState (true, juce::dontSendNotification);

    const auto drawings = recordComponent (toggle);
    const auto fills = ofKind (drawings, Kind::fillPath);
    // Switched on, the box has the four layers of an unpressed body and two more fills on top, the
    // last of which is the black mark.
    ASSERT_EQ (fills.size(), 6u);

    const float t = 15.0f * s;
    // At scale 1 the box size t is 15, the width and height become 17 and the top edge is at y 3.
    // The first ellipse is then 15 by 15 at 1.5, 5 and the white one 13 by 13 at 2, 5.
    const float W = t + 2.0f * s, H = t + 2.0f * s, Y = 2.0f + s;
    EXPECT_TRUE (kzvtest::samePath (ellipse ({ 1.5f, Y + 2.0f, W - 2.0f, H - 2.0f }), fills[0].path));
    EXPECT_TRUE (kzvtest::samePath (ellipse ({ 2.0f, Y + 2.0f, W - 4.0f, H - 4.0f }), fills[2].path));
    EXPECT_EQ (fills[2].colour(), juce::Colours::white);

    // Always the highlighted face unless pressed, its gradient over the box's own height.
    EXPECT_TRUE (
        isVerticalGradient (fills[3].fill, juce::Colour (0xfff9f9f9), 2.0f, juce::Colour (0xffebebeb), t - 4.0f));

    // The mark is inset by 6 scaled pixels on each side, which leaves a circle of 5 by 5 at 6, 9
    // at scale 1.
    const float d = 6.0f * s;
    EXPECT_TRUE (kzvtest::samePath (ellipse ({ d, Y + d, W - 2 * d, H - 2 * d }), fills[5].path));
    EXPECT_EQ (fills[5].colour(), juce::Colours::black);

    // Each part is truncated before adding, so the sum must not be cast as a whole: at scale 1.25
    // it is 18 + 4 = 22, at 1.5 it is 22 + 5 = 27.
    const int o = (int) t + (int) (3.5f * s);
    // The text starts a further 4.5 scaled pixels to the right, but the width is reckoned from o
    // alone. At scale 1 that gives x 22 and a width of 122.
    const juce::Rectangle<int> area (o + (int) (4.5f * s), 0, 140 - o, 24);
    const auto font = SharedFonts::getRegularFont (14.0f * s);
    EXPECT_TRUE (drawsTexts (
        drawings, { fittedText (font, "Show tips", area, juce::Justification::centredLeft, juce::Colours::white, 10),
                    fittedText (font, "Show tips", area.translated (0, 1), juce::Justification::centredLeft,
                                juce::Colours::black, 10) }));

    // The enabled state does not change the look.
    toggle.setEnabled (false);
    // Compares the complete recordings, so a faded text or a different face on the disabled button
    // would fail.
    EXPECT_TRUE (sameDrawings (drawings, recordComponent (toggle)));
    toggle.setLookAndFeel (nullptr);
}

TEST_P (OverlayScales, SeparatorsAreHalfAWidthOfFiftyAndTenHigh)
{
    const float s = GetParam();
    LookAndFeelOverlay lookAndFeel;
    lookAndFeel.scale = s;

    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("", true, 0, width, height);
    // The width is half of 100 times the scale; at 1.25 that is 62.5, and the half has to go up to
    // 63.
    EXPECT_EQ (width, s == 1.0f ? 50 : (s == 1.25f ? 63 : 75));
    EXPECT_EQ (height, 10);

    // The width follows the scale but the default height of 10 does not. With a standard height
    // the separator takes half of it, here 30 / 2.
    lookAndFeel.getIdealPopupMenuItemSize ("", true, 30, width, height);
    EXPECT_EQ (height, 15);

    lookAndFeel.getIdealPopupMenuItemSize ("Item", false, 0, width, height);
    // Items are 1.3 fonts high: 18.2, 22.75 and 27.3 pixels round to 18, 23 and 27 at scales 1,
    // 1.25 and 1.5.
    EXPECT_EQ (height, juce::roundToInt (14.0f * s * 1.3f));

    // The font is limited to 13 / 1.3 = 10 pixels, which brings the height back to exactly 13. The
    // width adds that height twice, hence the 26.
    lookAndFeel.getIdealPopupMenuItemSize ("Item", false, 13, width, height);
    EXPECT_EQ (height, 13);
    EXPECT_EQ (width, SharedFonts::getRegularFont (10.0f).getStringWidth ("Item") + 26);
}

TEST_P (OverlayScales, SliderTextBoxesAreFiftyByTwentyWithAFourteenPixelFont)
{
    const float s = GetParam();
    LookAndFeelOverlay lookAndFeel;
    lookAndFeel.scale = s;

    // The bar style draws its value over the slider, so its box has a transparent background; the
    // horizontal style stands for the ordinary case.
    for (const auto style : { juce::Slider::LinearBar, juce::Slider::LinearHorizontal })
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        // Three different colours on the slider make it possible to tell which of them ends up in
        // which part of the box.
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff336699));
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff0a0b0c));
        slider.setColour (juce::Label::textColourId, juce::Colour (0xff445566));

        // The call returns a new label that belongs to the caller, so the unique_ptr takes it over
        // and deletes it.
        std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getWidth(), 50);
        EXPECT_EQ (box->getHeight(), 20);
        EXPECT_EQ (box->getFont().getHeight(), 14.0f);
        EXPECT_EQ (box->getFont().getTypefacePtr(), SharedFonts::getRegularTypeface());
        EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

        const bool bar = style == juce::Slider::LinearBar;
        // The resting label takes its text colour from the slider's Label id, while the editor
        // opened for typing takes the slider's text box colour, checked further down.
        EXPECT_EQ (box->findColour (juce::Label::textColourId).getARGB(), 0xff445566u);
        EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getARGB(), bar ? 0u : 0xff336699u);
        EXPECT_EQ (box->findColour (juce::Label::outlineColourId).getARGB(), 0u);
        EXPECT_EQ (box->findColour (juce::TextEditor::textColourId).getARGB(), 0xff0a0b0cu);
        // 0.7 of full alpha is 0xb3 by the plug-in's alpha rule.
        EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId).getARGB(), bar ? 0xb3336699u : 0xff336699u);
        EXPECT_EQ (box->findColour (juce::TextEditor::outlineColourId).getARGB(), 0u);
    }
}

TEST_P (OverlayScales, TooltipsSitAtTheOriginInLinesBalancedWithin300Scaled)
{
    const float s = GetParam();
    LookAndFeelOverlay lookAndFeel;
    lookAndFeel.scale = s;

    const juce::String tip = "The plug-in learns the spectrum of the incoming audio and sets the bands "
                             "to match the chosen reference curve";
    const auto layout = lookAndFeel.layoutTooltipText (tip, juce::Colours::black);
    EXPECT_GT (layout.getNumLines(), 1);
    // The limit is truncated to whole pixels: 300, 375 and 450 at scales 1, 1.25 and 1.5.
    EXPECT_LE (layout.getWidth(), (float) (int) (300.5f * s));
    EXPECT_EQ (layout.getLine (0).runs[0]->font.getHeight(), 14.0f * s);

    // Neither the mouse nor the parent area moves the tooltip, although this area begins at 100,
    // 100. The size is the layout's own, truncated and without a margin.
    for (const auto mouse : { juce::Point<int> (0, 0), juce::Point<int> (500, 300) })
        EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, mouse, { 100, 100, 200, 200 }),
                   juce::Rectangle<int> (0, 0, (int) layout.getWidth(), (int) layout.getHeight()));
}

TEST_P (OverlayScales, FontsAndTheAlertButtonHeightFollowTheScale)
{
    const float s = GetParam();
    LookAndFeelOverlay lookAndFeel;
    lookAndFeel.scale = s;
    juce::Label label;

    EXPECT_EQ (lookAndFeel.getDefaultFont().getHeight(), 14.0f * s);
    EXPECT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 14.0f * s);
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 14.0f * s);
    EXPECT_EQ (lookAndFeel.getAlertWindowMessageFont().getHeight(), 14.0f * s);
    EXPECT_EQ (lookAndFeel.getAlertWindowFont().getHeight(), 14.0f * s);
    // The cast truncates 22.5, 28.125 and 33.75 to 22, 28 and 33.
    EXPECT_EQ (lookAndFeel.getAlertWindowButtonHeight(), (int) (22.5f * s));
    // No window flags means neither a native title bar nor a taskbar entry for an alert window.
    EXPECT_EQ (lookAndFeel.getAlertBoxWindowFlags(), 0);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (30.0f, juce::Font::italic)),
               SharedFonts::getRegularTypeface());
}

TEST_P (OverlayScales, TheDropShadowIsOpaqueBlackWithoutOffset)
{
    const float s = GetParam();
    LookAndFeelOverlay lookAndFeel;
    lookAndFeel.scale = s;

    juce::Component parent;
    parent.setBounds (100, 100, 300, 200);
    juce::Component owner;
    owner.setBounds (50, 40, 100, 80);
    parent.addAndMakeVisible (owner);
    // A DropShadower makes its shadow windows just for an owner that is showing, and a component
    // counts as showing when its top-level parent is on the desktop.
    parent.addToDesktop (0);
    parent.setVisible (true);

    // The shadow windows it places around the owner show the radius and offset; what they
    // paint is the shadow itself.
    auto shadower = lookAndFeel.createDropShadowerForComponent (owner);
    ASSERT_NE (shadower, nullptr);
    shadower->setOwner (&owner);
    // The owner itself and one shadow window for each of its four sides.
    ASSERT_EQ (parent.getNumChildComponents(), 5);

    // Truncation gives a radius of 1 at scales 1 and 1.25, and 2 at scale 1.5.
    const int radius = (int) (1.5f * s);
    juce::Component* below = nullptr;

    // The lower shadow window is recognised by its top edge, which touches the owner's bottom at
    // 40 + 80 = 120.
    for (auto* child : parent.getChildren())
        if (child != &owner && child->getY() == owner.getBottom())
            below = child;

    ASSERT_NE (below, nullptr);
    EXPECT_EQ (below->getBounds(), juce::Rectangle<int> (50, 120, 100, radius));

    const juce::DropShadow expected (juce::Colours::black, radius, {});
    // Brings the owner's rectangle into the coordinates of the shadow window, where it lies
    // directly above the top edge. The expected shadow is then drawn around it and just the part
    // inside the window counts.
    const auto area = below->getLocalArea (&owner, owner.getLocalBounds());
    EXPECT_TRUE (sameDrawings (record ([&] (juce::Graphics& g) { expected.drawForRectangle (g, area); }),
                               recordComponent (*below)));

    // The shadow windows are children of the parent, so the shadower goes while the owner and the
    // parent still exist.
    shadower.reset();
    parent.removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P (Scales, OverlayScales, testing::ValuesIn (kzvtest::interfaceScales), ScaleName());

TEST (LookAndFeelOverlay, ToggleButtonsFitTheirTextWithTheScaledTickWidth)
{
    LookAndFeelOverlay lookAndFeel;
    juce::ToggleButton toggle;
    toggle.setBounds (4, 6, 10, 20);

    // Asks for a text that measures exactly 50 pixels, so the next check can use a plain number.
    // The 12-pixel font is 0.6 of the button's height of 20.
    const auto text = textOfWidth (juce::Font (12.0f), 50);
    ASSERT_TRUE (text.isNotEmpty()) << "no test text of 50 pixels in the default font";
    toggle.setButtonText (text);

    lookAndFeel.changeToggleButtonWidthToFitText (toggle);
    // 50 for the text, 20 for the tick at the button's height and 8 of padding make 78.
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (4, 6, 78, 20));

    lookAndFeel.scale = 1.5f;
    toggle.setButtonText ("Automatic gain");
    lookAndFeel.changeToggleButtonWidthToFitText (toggle);
    // At scale 1.5 the padding grows from 8 to 12 and the tick's share from 20 to 30, while the
    // text is still measured at 12 pixels.
    EXPECT_EQ (toggle.getWidth(), juce::Font (12.0f).getStringWidth ("Automatic gain") + 12 + 30);
}

TEST (LookAndFeelOverlay, ALabelNotBeingEditedAlwaysGetsABlackFrame)
{
    LookAndFeelOverlay lookAndFeel;
    juce::Label label ("name", "Preset name");
    label.setLookAndFeel (&lookAndFeel);
    label.setBounds (0, 0, 150, 24);
    label.setEditable (true);

    const auto font = SharedFonts::getRegularFont (14.0f);
    const auto drawings = recordComponent (label);
    // The text gets the label's whole area without a border, and the final 1.0f forbids squeezing
    // it horizontally.
    EXPECT_TRUE (drawsTexts (drawings, { fittedText (font, "Preset name", { 0, 0, 150, 24 },
                                                     label.getJustificationType(), juce::Colours::black, 1, 1.0f) }));

    // The (transparent) background draws nothing; the frame's four sides are black.
    const auto rects = ofKind (drawings, Kind::fillRect);
    // A drawn rectangle outline is recorded as four filled sides.
    ASSERT_EQ (rects.size(), 4u);

    for (const auto& side : rects)
        EXPECT_EQ (side.colour(), juce::Colours::black);

    label.setEnabled (false);
    for (const auto colour : glyphColours (recordComponent (label)))
        EXPECT_EQ (colour.getARGB(), 0x80000000u);

    label.setEnabled (true);
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());

    // While edited the frame takes the outline colour (transparent) and no text is drawn.
    const auto edited = record ([&] (juce::Graphics& g) { lookAndFeel.drawLabel (g, label); });
    // Just drawLabel was recorded, not the label with its children, so glyphs of the open editor
    // cannot get in here.
    EXPECT_TRUE (glyphColours (edited).empty());
    const auto frame = ofKind (edited, Kind::fillRect);
    // The sides are still recorded when their colour is transparent, so the count stays at four
    // and the colour has to be checked.
    ASSERT_EQ (frame.size(), 4u);

    for (const auto& side : frame)
        EXPECT_EQ (side.colour().getARGB(), 0u);

    // True discards what the editor holds. The editor is closed before the label gives up the
    // style.
    label.hideEditor (true);
    label.setLookAndFeel (nullptr);
}

TEST (LookAndFeelOverlay, TextFieldsAreGreyWithAnOutlineAndABevel)
{
    LookAndFeelOverlay lookAndFeel;
    juce::TextEditor editor;
    editor.setLookAndFeel (&lookAndFeel);
    editor.setSize (100, 20);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff102030));

    const auto background =
        record ([&] (juce::Graphics& g) { lookAndFeel.fillTextEditorBackground (g, 100, 20, editor); });
    ASSERT_EQ (background.size(), 1u);
    // This grey is fixed in the drawing and is not the 0xfff2f2f2 that the colour table holds
    // under 0x1000200, JUCE's id for a text editor's background.
    EXPECT_EQ (background[0].colour().getARGB(), 0xffe0e0e0u);

    const auto outline = record ([&] (juce::Graphics& g) { lookAndFeel.drawTextEditorOutline (g, 100, 20, editor); });
    // Builds the expected record from the same JUCE calls, so the order of outline and bevel
    // matters. The bevel is 21 high for an editor of 20.
    const auto expected = record ([&] (juce::Graphics& g) {
        g.setColour (juce::Colour (0xff102030).withMultipliedAlpha (0.75f));
        g.drawRect (juce::Rectangle<float> (0, 0, 100, 20), 1.0f);
        juce::LookAndFeel_V2::drawBevel (g, 0, 0, 100, 21, 2, juce::Colour (0x30000000), juce::Colour (0x30000000),
                                         true, true);
    });
    EXPECT_TRUE (sameDrawings (expected, outline));

    // A disabled editor gets neither outline nor bevel.
    editor.setEnabled (false);
    EXPECT_TRUE (record ([&] (juce::Graphics& g) { lookAndFeel.drawTextEditorOutline (g, 100, 20, editor); }).empty());
    editor.setLookAndFeel (nullptr);
}

TEST (LookAndFeelOverlay, LinearSlidersDrawOnlyAFrame)
{
    LookAndFeelOverlay lookAndFeel;
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff0000ff));

    const auto drawings = record ([&] (juce::Graphics& g) {
        // The slider's position and limits are passed in but have no effect on the expected
        // drawing, and neither has the corner at 3, 4: the frame starts at 0, 0.
        lookAndFeel.drawLinearSlider (g, 3, 4, 120, 18, 40.0f, 3.0f, 123.0f, juce::Slider::LinearBar, slider);
    });
    const auto expected = record ([&] (juce::Graphics& g) {
        g.setColour (juce::Colour (0xff0000ff));
        g.drawRect (0, 0, 120, 18, 2);
        // The shadow's alpha is reduced to three quarters, and the bevel below is 18 + 2 = 20 high
        // so that it extends past the slider's lower edge.
        const auto shadow = juce::Colour (0x30000000).withMultipliedAlpha (0.75f);
        juce::LookAndFeel_V2::drawBevel (g, 0, 0, 120, 20, 4, shadow, shadow, true, true);
    });

    // The slider's own outline colour, the shadow colour of the style's table.
    EXPECT_TRUE (sameDrawings (expected, drawings));
    slider.setLookAndFeel (nullptr);
}

TEST (LookAndFeelOverlay, MenuItemsDrawnByTheStylesOwnOperation)
{
    LookAndFeelOverlay lookAndFeel;

    const auto separator = record ([&] (juce::Graphics& g) {
        lookAndFeel.drawMenuItem (g, 120, 10, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    // Separators are drawn as two lines here and not as filled rows. They leave 5 pixels free at
    // both ends, 5 to 115 of 120, and start at half the height of 10.
    ASSERT_EQ (separator.size(), 2u);
    EXPECT_EQ (separator[0].line, juce::Line<float> (5.0f, 5.0f, 115.0f, 5.0f));
    EXPECT_EQ (separator[0].colour().getARGB(), 0x55000000u);
    EXPECT_EQ (separator[1].line, juce::Line<float> (5.0f, 6.0f, 115.0f, 6.0f));
    EXPECT_EQ (separator[1].colour().getARGB(), 0x22ffffffu);

    const auto item = record ([&] (juce::Graphics& g) {
        lookAndFeel.drawMenuItem (g, 200, 20, false, false, true, true, true, "Open", "Ctrl+O", nullptr, nullptr);
    });

    const auto bar = ofKind (item, Kind::fillRect);
    ASSERT_EQ (bar.size(), 1u);
    // The bar is the item less one pixel on each side, and it is drawn although the item is
    // inactive.
    EXPECT_EQ (bar[0].rectangle, juce::Rectangle<float> (1, 1, 198, 18));
    EXPECT_EQ (bar[0].colour().getARGB(), 0x99222222u);

    // Inactive: the highlighted text colour at alpha 0x4c.
    const auto font = SharedFonts::getRegularFont (14.0f);
    // The limit on the text is 20 / 1.3, about 15.4, so the font stays at 14 and the shortcut gets
    // 10.5 pixels.
    auto shortcutFont = font;
    shortcutFont.setHeight (font.getHeight() * 0.75f);
    shortcutFont.setHorizontalScale (0.95f);
    const juce::Colour faded (0x4cffffff);

    // Both texts start at x 25, but the item's text may run to 196 and the shortcut ends at 192,
    // each measured within a width of 200.
    EXPECT_TRUE (
        drawsTexts (item, { fittedText (font, "Open", { 25, 0, 171, 20 }, juce::Justification::centredLeft, faded, 1),
                            singleLineText (shortcutFont, "Ctrl+O", { 25, 0, 167, 20 },
                                            juce::Justification::centredRight, faded, true) }));

    const auto paths = ofKind (item, Kind::fillPath);
    // The tick is filled before the sub-menu arrow, and the indices below depend on that order.
    ASSERT_EQ (paths.size(), 2u);

    const auto tick = juce::LookAndFeel_V4().getTickShape (1.0f);
    auto expectedTick = tick;
    // The tick is fitted into a box 21 wide and one ascent high, centred on the item's middle at y
    // 10, with its proportions kept.
    expectedTick.applyTransform (
        tick.getTransformToScaleToFit (2.0f, 10.0f - 0.5f * font.getAscent(), 21.0f, font.getAscent(), true));
    auto drawnTick = paths[0].path;
    drawnTick.applyTransform (paths[0].transform);
    EXPECT_TRUE (kzvtest::samePath (expectedTick, drawnTick));

    const float arrow = 0.6f * SharedFonts::getRegularFont (14.0f).getAscent();
    juce::Path triangle;
    // The arrow's base stands 12 pixels from the right edge, at 188, and its tip lies 0.6 of its
    // height further right at mid-height.
    triangle.addTriangle (188.0f, 10.0f - 0.5f * arrow, 188.0f, 10.0f + 0.5f * arrow, 188.0f + 0.6f * arrow, 10.0f);
    EXPECT_TRUE (kzvtest::samePath (triangle, paths[1].path));
}

TEST (LookAndFeelOverlay, ALowMenuItemLowersItsFont)
{
    LookAndFeelOverlay lookAndFeel;
    lookAndFeel.scale = 1.5f;

    // At scale 1.5 the font would be 21 pixels high, but an item of 20 allows no more than 20 /
    // 1.3, about 15.4.
    for (const auto& font : glyphFonts (record ([&] (juce::Graphics& g) {
             lookAndFeel.drawMenuItem (g, 200, 20, false, true, false, false, false, "Open", {}, nullptr, nullptr);
         })))
        EXPECT_FLOAT_EQ (font.getHeight(), 20.0f / 1.3f);
}

TEST (LookAndFeelOverlay, TheMenuBackgroundIsTheStylesOwnDarkGrey)
{
    LookAndFeelOverlay lookAndFeel;
    const auto drawings = record ([&] (juce::Graphics& g) {
        // Cuts the clip to the menu's size, since a background fill that covers the clip region
        // would otherwise take in the whole recording surface.
        g.reduceClipRegion (0, 0, 80, 50);
        lookAndFeel.drawPopupMenuBackground (g, 80, 50);
    });
    // A single drawing means a plain fill with no outline after it; its colour is the table's
    // entry for 0x1000700.
    ASSERT_EQ (drawings.size(), 1u);
    EXPECT_EQ (drawings[0].colour().getARGB(), 0xff383838u);
}
} // namespace
