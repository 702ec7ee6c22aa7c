/*
 * Checks the base control style by recording what its drawing methods emit and comparing that with
 * expected pictures, texts and colours. The parameterised tests run at the three interface scales;
 * the others cover a single scale, scales without pictures of their own, and the parts left to
 * JUCE or to the shared knob. Expected positions are mostly products of the scale cut to whole
 * pixels, so the casts in them matter. A control that takes the style gives it back once it is
 * done, since JUCE expects a style to have no users left when it is deleted.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"
#include "gui/toolkit/ReferenceColourTable.h"
#include "gui/toolkit/SharedFonts.h"
#include "tests/gui/toolkit/lookandfeel/control/ControlStyleTesting.h"

#include <gtest/gtest.h>

namespace
{
using namespace styletest;
using controltest::drawsStretchedImage;
using controltest::imageAlpha;

TEST (LookAndFeelCustom, HasTheReferenceColoursAndNoDropShadow)
{
    LookAndFeelCustom lookAndFeel;
    EXPECT_EQ (lookAndFeel.scale, 1.0f);
    // An empty list means that no colour departs from the reference table. The font below asks for
    // bold, and the style still has to answer with the regular typeface.
    EXPECT_TRUE (hasColours (lookAndFeel, {}));
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (30.0f, juce::Font::bold)),
               SharedFonts::getRegularTypeface());

    juce::Component window;
    EXPECT_EQ (lookAndFeel.createDropShadowerForComponent (window), nullptr);
}

class CustomScales : public testing::TestWithParam<float>
{};

TEST_P (CustomScales, TextButtonsDrawTheirPictureAndSemiboldText)
{
    const float s = GetParam();
    LookAndFeelCustom lookAndFeel;
    lookAndFeel.scale = s;

    juce::TextButton button ("Learn");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (90, 30);

    const auto font = SharedFonts::getSemiboldFont (13.0f * s);
    // The caption gives up 2.5 s pixels at the bottom, cut to a whole number: 2 at scale 1, but 3
    // at both 1.25 (3.125) and 1.5 (3.75), hence heights of 28, 27 and 27.
    const juce::Rectangle<int> area (0, 0, 90, 30 - (int) (2.5f * s));
    EXPECT_EQ (area.getHeight(), s == 1.0f ? 28 : 27);

    struct Case
    {
        bool down;
        bool enabled;
        juce::uint32 colour;
    };

    // Being up and being disabled each dim the caption: white when neither applies, alpha 0x66 for
    // either one, 0x33 for both. The opacity of the picture follows the enabled state alone.
    for (const auto& c : { Case { true, true, 0xffffffff }, Case { true, false, 0x66ffffff },
                           Case { false, true, 0x66ffffff }, Case { false, false, 0x33ffffff } })
    {
        // The enabled state is read from the button, while the pressed state is handed to the
        // drawing methods as an argument, so no mouse press is needed.
        button.setEnabled (c.enabled);
        EXPECT_TRUE (
            drawsTexts (record ([&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, c.down); }),
                        { fittedText (font, "Learn", area, juce::Justification::centred, juce::Colour (c.colour), 2) }))
            << c.down << c.enabled;

        const auto body = record ([&] (juce::Graphics& g) {
            lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, false, c.down);
        });
        // Starts from the 100 % picture and replaces it for the two scales that have their own.
        // Comparing floats for equality works here because 1.25 and 1.5 are exact in binary.
        const auto* name = c.down ? ControlImages::textDown.at100 : ControlImages::textUp.at100;

        if (s == 1.25f)
            name = c.down ? ControlImages::textDown.at125 : ControlImages::textUp.at125;
        else if (s == 1.5f)
            name = c.down ? ControlImages::textDown.at150 : ControlImages::textUp.at150;

        EXPECT_TRUE (drawsStretchedImage (body, name, { 0, 0, 90, 30 }, imageBorderWidth (s), false));
        // 0x4c is 76, which is 0.3 x 255 = 76.5 cut to a whole number.
        EXPECT_EQ (imageAlpha (body), c.enabled ? 0xff : 0x4c);
    }

    button.setLookAndFeel (nullptr);
}

TEST_P (CustomScales, SliderTextBoxesGrowWithTheScaleButKeepAFourteenPixelFont)
{
    const float s = GetParam();
    LookAndFeelCustom lookAndFeel;
    lookAndFeel.scale = s;

    for (const auto style : { juce::Slider::LinearBar, juce::Slider::RotaryVerticalDrag })
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff204060));
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x80112233));
        // The style hands over a new label that the caller owns.
        std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));

        // The size starts from 50 x 20 at scale 1. At 1.25 the width of 62.5 has to come out as
        // 63.
        EXPECT_EQ (box->getWidth(), s == 1.0f ? 50 : (s == 1.25f ? 63 : 75));
        EXPECT_EQ (box->getHeight(), s == 1.0f ? 20 : (s == 1.25f ? 25 : 30));
        EXPECT_EQ (box->getFont().getHeight(), 14.0f);
        EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

        // For a bar the label's background is fully transparent and the editor gets the slider's
        // colour at alpha 0xb3, about 70 %. A rotary slider passes its colour on unchanged to
        // both.
        const bool bar = style == juce::Slider::LinearBar;
        EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getARGB(), bar ? 0u : 0xff204060u);
        EXPECT_EQ (box->findColour (juce::Label::outlineColourId).getARGB(), 0x80112233u);
        EXPECT_EQ (box->findColour (juce::TextEditor::outlineColourId).getARGB(), 0x80112233u);
        EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId).getARGB(), bar ? 0xb3204060u : 0xff204060u);
    }

    juce::ComboBox box;
    EXPECT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 14.0f);
}

// The shared check for stretched pictures does not fit here: the field is stretched in height as
// well, to the 24 pixels of the box, and its middle is the single column at x = 10 instead of the
// centre one. The picture and its 10-pixel ends are the same at every scale; only the label's font
// grows.
TEST_P (CustomScales, ComboBoxesDrawTheHundredPercentFieldInThreePieces)
{
    const float s = GetParam();
    LookAndFeelCustom lookAndFeel;
    lookAndFeel.scale = s;

    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (120, 24);

    const auto images =
        ofKind (record ([&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box); }),
                Kind::drawImage);
    // Ends the test if a piece is missing, because the loop below indexes three entries.
    ASSERT_EQ (images.size(), 3u);

    const auto field = controltest::imageNamed ("touch_display_background_png");
    const int W = field.getWidth(), H = field.getHeight();
    const juce::Rectangle<int> sources[] = { { 0, 0, 10, H }, { 10, 0, 1, H }, { W - 10, 0, 10, H } };
    const juce::Rectangle<float> destinations[] = { { 0, 0, 10, 24 }, { 10, 0, 100, 24 }, { 110, 0, 10, 24 } };

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (kzvtest::sourceRectangleIn (images[i].image, field), sources[i]) << i;
        EXPECT_TRUE (controltest::nearlyEqual (kzvtest::destinationOf (images[i]), destinations[i]))
            << i << " lands at " << kzvtest::destinationOf (images[i]).toString();
    }

    // The text is the box's label, one pixel inside, in the regular font at 13 s.
    const auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 118, 22));
    EXPECT_EQ (label->getFont().getHeight(), 13.0f * s);
    box.setLookAndFeel (nullptr);
}

TEST_P (CustomScales, PlainLabelsAreShadowedAndEditableOnesLookLikeFields)
{
    const float s = GetParam();
    LookAndFeelCustom lookAndFeel;
    lookAndFeel.scale = s;

    juce::Label label ("caption", "GAIN");
    label.setLookAndFeel (&lookAndFeel);
    label.setBounds (0, 0, 70, 22);
    // The order is top, left, bottom, right, so the text area starts at (3, 2) and is 70 - 7 = 63
    // wide and 22 - 3 = 19 high. All four sides differ, so swapping two of them would fail the
    // test.
    label.setBorderSize ({ 2, 3, 1, 4 });
    label.setColour (juce::Label::textColourId, juce::Colour (0xffe0c060));
    // The style has to ignore the label's own font and minimum scale: the text is expected at a
    // height of 14 s and with a minimum scale of 1.
    label.setFont (juce::Font (40.0f));
    label.setMinimumHorizontalScale (0.3f);

    const auto font = SharedFonts::getRegularFont (14.0f * s);

    for (const bool enabled : { true, false })
    {
        label.setEnabled (enabled);
        const auto drawings = recordComponent (label);
        EXPECT_TRUE (ofKind (drawings, Kind::drawImage).empty());
        // The shadow comes first because it lies under the text. It fills the bordered area
        // exactly, and the text sits one pixel higher. Disabling the label halves both alphas,
        // from 0x80 to 0x40 and from 0xff to 0x80.
        EXPECT_TRUE (drawsTexts (drawings, { fittedText (font, "GAIN", { 3, 2, 63, 19 }, label.getJustificationType(),
                                                         juce::Colour (enabled ? 0x80000000 : 0x40000000), 1, 1.0f),
                                             fittedText (font, "GAIN", { 3, 1, 63, 19 }, label.getJustificationType(),
                                                         juce::Colour (enabled ? 0xffe0c060 : 0x80e0c060), 1, 1.0f) }));
    }

    label.setEnabled (true);
    label.setEditable (false, true);
    const auto field = recordComponent (label);
    const auto* name =
        s == 1.25f ? ControlImages::field.at125 : (s == 1.5f ? ControlImages::field.at150 : ControlImages::field.at100);
    // The ends are 10, 13 and 15 pixels wide at the three scales, cut from 10.5, 13.125 and 15.75.
    EXPECT_TRUE (drawsStretchedImage (field, name, { 0, 0, 70, fieldImageHeight (s) }, (int) (10.5f * s), true));
    EXPECT_EQ (controltest::imageNamed (name).getHeight(), s == 1.0f ? 21 : (s == 1.25f ? 26 : 31));
    // As a field the label has no shadow, and its text gets the full bounds: the border set above
    // no longer counts.
    EXPECT_TRUE (drawsTexts (field, { fittedText (font, "GAIN", { 0, 0, 70, 22 }, label.getJustificationType(),
                                                  juce::Colour (0xffe0c060), 1, 1.0f) }));

    // The text stays while the label is being edited.
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    // Calling the style directly means that the glyphs found are its own and not those of the open
    // editor, which is a child component.
    EXPECT_FALSE (glyphColours (record ([&] (juce::Graphics& g) { lookAndFeel.drawLabel (g, label); })).empty());
    label.hideEditor (true);
    label.setLookAndFeel (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Scales, CustomScales, testing::ValuesIn (kzvtest::interfaceScales), ScaleName());

TEST (LookAndFeelCustom, AnOnToggleAt125UsesTheBlue125PictureAndShiftedCaption)
{
    LookAndFeelCustom lookAndFeel;
    lookAndFeel.scale = 1.25f;

    juce::ToggleButton toggle ("ON");
    toggle.setLookAndFeel (&lookAndFeel);
    toggle.setSize (69, 26);
    toggle.setToggleState (true, juce::dontSendNotification);

    const auto drawings = recordComponent (toggle);
    EXPECT_TRUE (drawsStretchedImage (drawings, "button_down_blue_125_png", { 0, 0, 69, 26 }, 13, false));
    EXPECT_EQ (imageAlpha (drawings), 0xff);

    const auto font = SharedFonts::getSemiboldFont (13.0f * 1.25f);
    // At 1.25 the caption starts at 6, cut from 6.875, and is 69 - 13 = 56 wide and 26 - 1 = 25
    // high. The shadow is the same area moved one pixel right and down.
    EXPECT_TRUE (drawsTexts (
        drawings,
        { fittedText (font, "ON", { 7, 1, 69 - 13, 25 }, juce::Justification::centred, juce::Colour (0x66000000), 3),
          fittedText (font, "ON", { 6, 0, 69 - 13, 25 }, juce::Justification::centred, juce::Colours::white, 3) }));

    // Disabled: the same picture at 30 % opacity, the caption at alpha 0x66 over a 0x33 shadow.
    toggle.setEnabled (false);
    const auto disabled = recordComponent (toggle);
    EXPECT_TRUE (drawsStretchedImage (disabled, "button_down_blue_125_png", { 0, 0, 69, 26 }, 13, false));
    EXPECT_EQ (imageAlpha (disabled), 0x4c);
    EXPECT_TRUE (drawsTexts (
        disabled,
        { fittedText (font, "ON", { 7, 1, 56, 25 }, juce::Justification::centred, juce::Colour (0x33000000), 3),
          fittedText (font, "ON", { 6, 0, 56, 25 }, juce::Justification::centred, juce::Colour (0x66ffffff), 3) }));

    // Off and disabled: the grey picture, caption at 0x33.
    toggle.setToggleState (false, juce::dontSendNotification);
    const auto off = recordComponent (toggle);
    EXPECT_TRUE (drawsStretchedImage (off, "button_up_125_png", { 0, 0, 69, 26 }, 13, false));
    // The shadow's glyphs are recorded before the caption's, so the last colour is that of the
    // caption.
    EXPECT_EQ (glyphColours (off).back().getARGB(), 0x33ffffffu);
    toggle.setLookAndFeel (nullptr);
}

TEST (LookAndFeelCustom, OtherScalesTakeTheHundredPercentPicturesWithTenPixelEnds)
{
    for (const float s : { 1.2f, 2.0f, 0.8f })
    {
        LookAndFeelCustom lookAndFeel;
        lookAndFeel.scale = s;
        juce::ToggleButton toggle ("ON");
        toggle.setLookAndFeel (&lookAndFeel);
        toggle.setSize (80, 30);

        const auto drawings = recordComponent (toggle);
        EXPECT_TRUE (drawsStretchedImage (drawings, "button_up_100_png", { 0, 0, 80, 30 }, 10, false)) << s;

        // Fonts and offsets still follow the scale.
        const auto font = SharedFonts::getSemiboldFont (13.0f * s);
        // At scale 2 the caption area starts at x = 11 and is 80 - 21 = 59 wide and 30 - 3 = 27
        // high, while the ends of the picture stay at 10 pixels.
        EXPECT_TRUE (drawsTexts (
            drawings,
            { fittedText (font, "ON", { 1 + (int) (5.5f * s), 1, 80 - (int) (10.5f * s), 30 - (int) (1.5f * s) },
                          juce::Justification::centred, juce::Colour (0x33000000), 3),
              fittedText (font, "ON", { (int) (5.5f * s), 0, 80 - (int) (10.5f * s), 30 - (int) (1.5f * s) },
                          juce::Justification::centred, juce::Colour (0x66ffffff), 3) }))
            << s;
        toggle.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeelCustom, LinearBarStylesPaintNothing)
{
    LookAndFeelCustom lookAndFeel;

    for (const auto style : { juce::Slider::LinearBar, juce::Slider::LinearBarVertical })
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        EXPECT_TRUE (record ([&] (juce::Graphics& g) {
                         lookAndFeel.drawLinearSlider (g, 0, 0, 30, 100, 40.0f, 0.0f, 100.0f, style, slider);
                     }).empty());

        // A bar with its value box (as the editors use them) shows only the box.
        slider.setLookAndFeel (&lookAndFeel);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 30, 20);
        slider.setSize (30, 100);

        // Painting the slider alone leaves out its children, so the value box does not count.
        // Anything recorded fails the test together with a description of what was drawn.
        for (const auto& drawing : record ([&] (juce::Graphics& g) { slider.paint (g); }))
            ADD_FAILURE() << kzvtest::describe (drawing);

        slider.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeelCustom, OtherLinearStylesGetTheFrameworksTrackAndThumb)
{
    // The V3 track and the V2 thumb, both sized by this style's thumb radius of 8.
    struct FrameworkTrack : juce::LookAndFeel_V3
    {
        // The framework's methods ask for the radius through a virtual call, so this override
        // reaches them even though the calls below name a base class.
        int getSliderThumbRadius (juce::Slider&) override { return 8; }
    };

    LookAndFeelCustom lookAndFeel;
    FrameworkTrack framework;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), 8);

    const auto drawn = record ([&] (juce::Graphics& g) {
        lookAndFeel.drawLinearSlider (g, 0, 0, 100, 30, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    });
    // The qualified calls pick exactly the V3 background and the V2 thumb. Both recordings use the
    // same slider, so its colours cannot cause a difference.
    const auto expected = record ([&] (juce::Graphics& g) {
        framework.juce::LookAndFeel_V3::drawLinearSliderBackground (g, 0, 0, 100, 30, 50.0f, 0.0f, 100.0f,
                                                                    juce::Slider::LinearHorizontal, slider);
        framework.juce::LookAndFeel_V2::drawLinearSliderThumb (g, 0, 0, 100, 30, 50.0f, 0.0f, 100.0f,
                                                               juce::Slider::LinearHorizontal, slider);
    });
    // Two empty recordings would be equal as well, so this has to hold before the comparison means
    // anything.
    ASSERT_FALSE (drawn.empty());
    EXPECT_TRUE (sameDrawings (expected, drawn));
    slider.setLookAndFeel (nullptr);
}

TEST (LookAndFeelCustom, RotaryKnobsAreTheSharedKnob)
{
    LookAndFeelCustom lookAndFeel;
    lookAndFeel.scale = 1.5f;
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setValue (3.0);

    EXPECT_TRUE (sameDrawings (record ([&] (juce::Graphics& g) { drawRotaryKnob (g, 2, 3, 90, 90, slider, 1.5f); }),
                               record ([&] (juce::Graphics& g) {
                                   // The position 0.1 and the two angles have to be ignored. The
                                   // shared knob is given neither and goes by the slider, whose
                                   // value of 3 in JUCE's default range of 0 to 10 would be
                                   // position 0.3.
                                   lookAndFeel.drawRotarySlider (g, 2, 3, 90, 90, 0.1f, -2.0f, 2.0f, slider);
                               })));
}

TEST (LookAndFeelCustom, MenusTextFieldsTicksAndTabs)
{
    LookAndFeelCustom lookAndFeel;
    lookAndFeel.scale = 1.25f;
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 17.5f);

    const auto menu = record ([&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 120, 80); });
    // Keeps the indexed entries below in range. The first drawing fills the whole menu, and the
    // last one lies on top of all the others.
    ASSERT_GE (menu.size(), 5u);
    EXPECT_EQ (menu[0].rectangle, juce::Rectangle<float> (0, 0, 120, 80));
    EXPECT_EQ (menu[0].colour().getARGB(), 0xff151515u);
    EXPECT_EQ (menu[1].colour().getARGB(), 0x33000000u);
    EXPECT_EQ (menu.back().colour().getARGB(), 0x19ffffffu);

    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff123456));
    const auto outline = record ([&] (juce::Graphics& g) { lookAndFeel.drawTextEditorOutline (g, 50, 20, editor); });
    // An enabled editor gets its outline as four drawings in the colour set on the editor; a
    // disabled one gets none.
    ASSERT_EQ (outline.size(), 4u);
    EXPECT_EQ (outline[0].colour().getARGB(), 0xff123456u);
    editor.setEnabled (false);
    EXPECT_TRUE (record ([&] (juce::Graphics& g) { lookAndFeel.drawTextEditorOutline (g, 50, 20, editor); }).empty());

    juce::ToggleButton toggle;
    // Ticked, enabled, highlighted and pressed are all passed as true, and still nothing may be
    // drawn.
    EXPECT_TRUE (record ([&] (juce::Graphics& g) {
                     lookAndFeel.drawTickBox (g, toggle, 0, 0, 10, 10, true, true, true, true);
                 }).empty());
}
} // namespace
