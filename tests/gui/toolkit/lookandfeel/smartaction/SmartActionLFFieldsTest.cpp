/*
 * Checks how SmartActionLF draws combo boxes, labels and sliders, and the labels it makes for
 * them. Fields are recorded while being drawn and compared piece by piece with a strip cut from
 * the picture that belongs to the scale. The text tests compare glyphs, colours and fonts, and the
 * slider tests also look at the type and colours of the text box that is created. The scale is set
 * on the look-and-feel before each call. Where a component is given the look-and-feel, the test
 * takes it away again before the end.
 */
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"
#include "gui/toolkit/widgets/ValueFieldLabel.h"
#include "resources/NamedResources.h"
#include "tests/gui/toolkit/lookandfeel/smartaction/SmartActionTestSupport.h"

#include <memory>

// The Didud Era look-and-feel's fields (combo boxes and labels) and sliders.
namespace
{
using namespace smartactiontest;

// size is filled in by the lookup, so the call has to come before the image is built.
juce::Image namedPicture (const char* name)
{
    int size = 0;
    const auto* data = getNamedResource (name, size);
    return getEmbeddedImage (data, size);
}

// The field picture of the scale's picture set.
juce::Image fieldPicture (float s)
{
    // The comparisons are exact, so only 1.5 and 1.25 get a picture of their own. Any other scale,
    // such as 1.2, uses the plain one.
    return namedPicture (s == 1.5f    ? "touch_display_background_150_png"
                         : s == 1.25f ? "touch_display_background_125_png"
                                      : "touch_display_background_png");
}

// One part of a stretched picture: the area it is cut from, in the picture's coordinates, and
// where it lands in the drawing.
struct Piece
{
    juce::Rectangle<int> source;
    juce::Rectangle<int> destination;
};

// The three pieces of a horizontally stretched strip of the picture, at its own height.
std::vector<Piece> stripPieces (const juce::Image& picture, int width, int left, int right, bool centreColumn)
{
    // Computes the left end, middle and right end in the order they are expected to be drawn. With
    // a picture of 55 by 21, a width of 140 and ends of 12, the middle is 55 - 24 = 31 px wide and
    // is stretched to 140 - 24 = 116 px. With centreColumn the middle is the one column at 55 / 2
    // = 27 instead. The width has to be at least left + right, or the middle becomes negative.
    const int iw = picture.getWidth();
    const int ih = picture.getHeight();
    const juce::Rectangle<int> middle =
        centreColumn ? juce::Rectangle<int> (iw / 2, 0, 1, ih) : juce::Rectangle<int> (left, 0, iw - left - right, ih);
    return { { { 0, 0, left, ih }, { 0, 0, left, ih } },
             { middle, { left, 0, width - left - right, ih } },
             { { iw - right, 0, right, ih }, { width - right, 0, right, ih } } };
}

// Compares images and pieces one by one in drawing order and reports the first difference. The
// count is checked first, so the loop can index both lists with the same number.
testing::AssertionResult drewPieces (const std::vector<RecordedDrawing>& images, const juce::Image& picture,
                                     const std::vector<Piece>& pieces)
{
    if (images.size() != pieces.size())
        return testing::AssertionFailure() << images.size() << " images drawn, expected " << pieces.size();

    for (size_t i = 0; i < pieces.size(); ++i)
    {
        // Comes back empty when the image was not cut from the given picture, which the message
        // below reports as another picture.
        const auto source = kzvtest::sourceRectangleIn (images[i].image, picture);

        if (source != pieces[i].source)
            return testing::AssertionFailure() << "piece " << i << " comes from "
                                               << (source ? source->toString() : juce::String ("another picture"))
                                               << ", expected " << pieces[i].source.toString();

        if (kzvtest::destinationOf (images[i]) != pieces[i].destination.toFloat())
            return testing::AssertionFailure()
                   << "piece " << i << " lands at " << kzvtest::destinationOf (images[i]).toString() << ", expected "
                   << pieces[i].destination.toString();
    }

    return testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Combo boxes

TEST (SmartActionLFFields, AComboBoxIsTheFieldPictureOfItsScaleWithEndsOfTenAndAHalfScaled)
{
    SmartActionLF lookAndFeel;

    for (const float s : testScales)
    {
        SCOPED_TRACE (s);
        lookAndFeel.scale = s;
        juce::ComboBox box;
        box.setSize (150, 40);

        const auto images = ofKind (
            record ([&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 150, 40, false, 120, 0, 30, 40, box); }),
            Kind::drawImage);
        // Truncated: 10 at scale 1, 13 at 1.25, 15 at 1.5 and 12 at 1.2. Both ends have this
        // width, and the middle is the whole rest of the picture rather than its centre column.
        const int end = (int) (10.5f * s);

        EXPECT_TRUE (drewPieces (images, fieldPicture (s), stripPieces (fieldPicture (s), 150, end, end, false)));

        // Opacity may be held in steps of 1/255, so one step of difference is allowed.
        for (const auto& image : images)
            EXPECT_NEAR (image.opacity(), 1.0f, 1.0f / 255.0f);
    }
}

TEST (SmartActionLFFields, AtScaleOnePointTwoTheComboBoxTakesTheHundredPercentPictureWithTwelvePixelEnds)
{
    SmartActionLF lookAndFeel;
    lookAndFeel.scale = 1.2f;
    juce::ComboBox box;
    box.setSize (140, 30);

    const auto picture = namedPicture ("touch_display_background_png");
    // The numbers written out below depend on this size: the right end starts at 55 - 12 = 43 in
    // the picture and at 140 - 12 = 128 in the box.
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (55, 21));

    for (const bool enabled : { true, false })
    {
        // The pieces are the same for both states. Only the opacity differs.
        box.setEnabled (enabled);
        const auto images = ofKind (
            record ([&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 140, 30, false, 110, 0, 30, 30, box); }),
            Kind::drawImage);

        EXPECT_TRUE (drewPieces (images, picture,
                                 { { { 0, 0, 12, 21 }, { 0, 0, 12, 21 } },
                                   { { 12, 0, 31, 21 }, { 12, 0, 116, 21 } },
                                   { { 43, 0, 12, 21 }, { 128, 0, 12, 21 } } }));

        // A disabled box is dimmed to half its opacity.
        for (const auto& image : images)
            EXPECT_NEAR (image.opacity(), enabled ? 1.0f : 0.5f, 1.0f / 255.0f) << enabled;
    }
}

TEST (SmartActionLFFields, AComboBoxsTextIsAPlainLabelInsetByTwoAndAHalfScaled)
{
    struct Case
    {
        float scale;
        int x;
        int widthLess;
    };

    SmartActionLF lookAndFeel;

    // The left inset is int (2.5 s), so 3.125 and 3.75 both become 3. The width lost is not always
    // twice that: at 1.25 the label starts at 3 and is 5 px narrower, which leaves 2 px on the
    // right.
    for (const auto c : { Case { 1.0f, 2, 4 }, Case { 1.25f, 3, 5 }, Case { 1.5f, 3, 6 }, Case { 1.2f, 3, 5 } })
    {
        SCOPED_TRACE (c.scale);
        lookAndFeel.scale = c.scale;
        juce::ComboBox box;
        // Setting the look-and-feel makes the box create its label through it, and setting the
        // bounds then positions that label. The scale has to be in place before both.
        box.setLookAndFeel (&lookAndFeel);
        box.setBounds (10, 10, 160, 26);

        ASSERT_EQ (box.getNumChildComponents(), 1);
        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        // Compares the exact type, so a subclass of juce::Label would fail here, although the cast
        // above accepts it.
        EXPECT_EQ (typeid (*label), typeid (juce::Label));
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (c.x, 1, 160 - c.widthLess, 24));
        EXPECT_TRUE (sameFont (regular (14.0f * c.scale), label->getFont()));
        EXPECT_TRUE (sameFont (regular (14.0f * c.scale), lookAndFeel.getComboBoxFont (box)));
        box.setLookAndFeel (nullptr);
    }

    juce::ComboBox box;
    // The look-and-feel hands over a new label that the caller owns. Its name and text have to be
    // empty, as the box fills in the text itself.
    std::unique_ptr<juce::Label> made (lookAndFeel.createComboBoxTextBox (box));
    EXPECT_TRUE (made->getName().isEmpty());
    EXPECT_TRUE (made->getText().isEmpty());
}

TEST (SmartActionLFFields, AComboBoxPaintsItsFieldAndItsShadowedText)
{
    SmartActionLF lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (160, 21);
    box.addItem ("Pink Noise", 1);
    // The selection gives the box a text to draw, without notifying listeners.
    box.setSelectedId (1, juce::dontSendNotification);

    const auto drawings = record ([&] (juce::Graphics& g) { box.paintEntireComponent (g, false); });

    EXPECT_EQ (ofKind (drawings, Kind::drawImage).size(), 3u);
    // The half-transparent black of the shadow comes before the white of the text, so the text
    // lies on top.
    EXPECT_EQ (glyphColours (drawings),
               (std::vector<juce::Colour> { juce::Colour (0x80000000), juce::Colours::white }));
    box.setLookAndFeel (nullptr);
}

// ---------------------------------------------------------------------------------------------
// Labels

TEST (SmartActionLFFields, AnEditableLabelIsAFieldAtThePicturesHeightWithItsTextOverTheWholeLabel)
{
    SmartActionLF lookAndFeel;

    // Runs through heights below and above the pictures' own, and through both ways of making a
    // label editable, since either one has to turn it into a field.
    for (const float s : testScales)
        for (const int height : { 10, 26, 50 })
            for (const bool doubleClickOnly : { false, true })
            {
                SCOPED_TRACE (testing::Message()
                              << "scale " << s << " height " << height << " double-click " << doubleClickOnly);
                lookAndFeel.scale = s;
                juce::Label label ("field", "2.5 dB");
                label.setBounds (0, 0, 90, height);
                // The two arguments are editing on a single click and on a double click. Exactly
                // one of them is true in each pass.
                label.setEditable (! doubleClickOnly, doubleClickOnly);
                label.setJustificationType (juce::Justification::centred);
                // A deliberately wrong font: the expected glyphs use 14 px scaled, so the label's
                // own font must be ignored. Its text colour and justification, however, are
                // respected.
                label.setFont (juce::Font (40.0f));
                label.setColour (juce::Label::textColourId, juce::Colour (0xffe8e8e8));

                const auto drawings = record ([&] (juce::Graphics& g) { lookAndFeel.drawLabel (g, label); });
                const auto picture = fieldPicture (s);
                const int end = (int) (10.5f * s);

                // The strip keeps the picture's height: 31 px at the 150 % set, whatever the label's.
                EXPECT_TRUE (drewPieces (ofKind (drawings, Kind::drawImage), picture,
                                         stripPieces (picture, 90, end, end, true)));
                // One colour, so an editable label has no shadow, unlike a plain one.
                EXPECT_EQ (glyphColours (drawings), std::vector<juce::Colour> { juce::Colour (0xffe8e8e8) });
                EXPECT_TRUE (kzvtest::sameGlyphs (
                    fitted (regular (14.0f * s), "2.5 dB", { 0, 0, 90, height }, juce::Justification::centred, 1, 1.0f),
                    kzvtest::glyphsDrawn (drawings)));
            }

    lookAndFeel.scale = 1.5f;
    juce::Label label ("field", "x");
    label.setEditable (true);
    // The label is 12 px high and the strip 31 px, so the strip reaches beyond the label and is
    // not squeezed into it.
    label.setSize (90, 12);
    const auto images =
        ofKind (record ([&] (juce::Graphics& g) { lookAndFeel.drawLabel (g, label); }), Kind::drawImage);
    ASSERT_EQ (images.size(), 3u);
    EXPECT_EQ (kzvtest::destinationOf (images[0]).getHeight(), 31.0f);
}

TEST (SmartActionLFFields, ADisabledEditableLabelsTextIsAtHalfAlpha)
{
    SmartActionLF lookAndFeel;
    juce::Label label ("field", "40 Hz");
    label.setSize (80, 21);
    label.setEditable (true);
    label.setEnabled (false);

    const auto drawings = record ([&] (juce::Graphics& g) { lookAndFeel.drawLabel (g, label); });
    // White with its alpha halved, from 0xff to 0x80.
    EXPECT_EQ (glyphColours (drawings), std::vector<juce::Colour> { juce::Colour (0x80ffffff) });
}

TEST (SmartActionLFFields, APlainLabelIsShadowedTextInsideItsBorder)
{
    SmartActionLF lookAndFeel;

    for (const float s : testScales)
        for (const bool enabled : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "scale " << s << " enabled " << enabled);
            lookAndFeel.scale = s;
            juce::Label label ("caption", "Learning...");
            label.setBounds (0, 0, 120, 30);
            // The order is top, left, bottom, right. What remains of 120 by 30 is 120 - 5 - 4 =
            // 111 by 30 - 3 - 2 = 25, starting at x = 5. The four values differ, so mixing up two
            // sides shows.
            label.setBorderSize ({ 3, 5, 2, 4 });
            label.setJustificationType (juce::Justification::centredRight);
            // Ignored as well: the glyphs are expected at 14 px scaled.
            label.setFont (juce::Font (9.0f));
            label.setEnabled (enabled);

            const auto drawings = record ([&] (juce::Graphics& g) { lookAndFeel.drawLabel (g, label); });
            // Disabling halves the alpha of both layers, the shadow's from 0x80 to 0x40 and the
            // text's from 0xff to 0x80.
            const auto shadow = juce::Colour (enabled ? 0x80000000 : 0x40000000);
            const auto text = juce::Colour (enabled ? 0xffffffff : 0x80ffffff);
            const auto font = regular (14.0f * s);

            EXPECT_TRUE (ofKind (drawings, Kind::drawImage).empty());
            EXPECT_EQ (glyphColours (drawings), (std::vector<juce::Colour> { shadow, text }));
            // Shadow and text are picked out by colour and compared separately. The text area
            // starts at y = 1, two pixels above the border's inner edge at 3, and the shadow lies
            // one pixel below the text at y = 2.
            EXPECT_TRUE (kzvtest::sameGlyphs (
                fitted (font, "Learning...", { 5, 2, 111, 25 }, juce::Justification::centredRight, 1, 1.0f),
                glyphsInColour (drawings, shadow)));
            EXPECT_TRUE (kzvtest::sameGlyphs (
                fitted (font, "Learning...", { 5, 1, 111, 25 }, juce::Justification::centredRight, 1, 1.0f),
                glyphsInColour (drawings, text)));
        }
}

TEST (SmartActionLFFields, ALabelBeingEditedStillDrawsItsText)
{
    SmartActionLF lookAndFeel;
    juce::Label label ("field", "Reference");
    label.setLookAndFeel (&lookAndFeel);
    label.setSize (100, 21);
    label.setEditable (true);
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());

    // Calls the drawing method on its own, so the glyphs recorded come from the label's text and
    // not from the open editor.
    const auto drawings = record ([&] (juce::Graphics& g) { lookAndFeel.drawLabel (g, label); });
    EXPECT_FALSE (kzvtest::glyphsDrawn (drawings).empty());

    // Closes the editor and discards its contents before the look-and-feel is taken away.
    label.hideEditor (true);
    label.setLookAndFeel (nullptr);
}

TEST (SmartActionLFFields, TheLabelFontIsRegularFourteenScaled)
{
    SmartActionLF lookAndFeel;
    juce::Label label;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        EXPECT_TRUE (sameFont (regular (14.0f * s), lookAndFeel.getLabelFont (label)));
    }
}

// ---------------------------------------------------------------------------------------------
// Sliders

TEST (SmartActionLFSliders, ALinearSliderShowsOnlyItsOwnBackgroundColour)
{
    SmartActionLF lookAndFeel;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setSize (200, 20);
    slider.setValue (3.0);

    // A lambda, because the slider is painted twice: first with its default colours and then with
    // a background of its own.
    const auto paint = [&] { return record ([&] (juce::Graphics& g) { slider.paintEntireComponent (g, false); }); };

    EXPECT_TRUE (paint().empty()) << "no track, no thumb, a transparent background";

    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x40ff8000));
    const auto drawings = paint();
    ASSERT_EQ (drawings.size(), 1u);
    EXPECT_EQ (drawings[0].kind, Kind::fillRect);
    EXPECT_EQ (drawings[0].colour(), juce::Colour (0x40ff8000));
    // The fill has to cover the whole 200 by 20 px. It may be larger, since the recorded rectangle
    // need not be clipped to the slider.
    EXPECT_TRUE (drawings[0].rectangle.contains (juce::Rectangle<float> (200.0f, 20.0f)));
    slider.setLookAndFeel (nullptr);
}

TEST (SmartActionLFSliders, ARotarySliderIsTheSharedKnobAtTheScale)
{
    SmartActionLF lookAndFeel;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange (20.0, 20000.0);
    // The skew makes the knob's position differ from a plain linear share of the range, and the
    // value of 440 lies away from both ends.
    slider.setSkewFactorFromMidPoint (1000.0);
    slider.setValue (440.0);

    for (const float s : testScales)
        for (const auto& area : { juce::Rectangle<int> (0, 0, 60, 60), juce::Rectangle<int> (4, 6, 110, 80) })
        {
            lookAndFeel.scale = s;
            const auto expected = record ([&] (juce::Graphics& g) {
                drawRotaryKnob (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), slider, s);
            });
            const auto drawn = record ([&] (juce::Graphics& g) {
                // The position 0.3 and the angles are arbitrary. The expected knob is drawn
                // without them, so the look-and-feel has to take what it needs from the slider and
                // leave these arguments unused.
                lookAndFeel.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0.3f,
                                              -2.0f, 2.0f, slider);
            });

            // Two empty recordings would also compare as equal, so the reference must contain
            // something.
            EXPECT_FALSE (expected.empty());
            EXPECT_TRUE (sameDrawings (expected, drawn)) << s << " " << area.toString();
        }
}

TEST (SmartActionLFSliders, TheTextBoxIsAValueFieldLabelOfFiftyByTwentyScaledWithAFontOfFourteen)
{
    struct Case
    {
        float scale;
        int width;
        int height;
    };

    SmartActionLF lookAndFeel;
    juce::Slider slider;

    // The size is 50 by 20 times the scale, rounded to the nearest pixel: 62.5 becomes 63 at 1.25.
    for (const auto c : { Case { 1.0f, 50, 20 }, Case { 1.25f, 63, 25 }, Case { 1.5f, 75, 30 }, Case { 1.2f, 60, 24 } })
    {
        lookAndFeel.scale = c.scale;
        std::unique_ptr<juce::Label> label (lookAndFeel.createSliderTextBox (slider));

        EXPECT_EQ (typeid (*label), typeid (ValueFieldLabel));
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (c.width, c.height)) << c.scale;
        // The font stays at 14 px whatever the scale, unlike the label and combo box fonts above.
        EXPECT_TRUE (sameFont (regular (14.0f), label->getFont())) << c.scale;
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        EXPECT_TRUE (label->getName().isEmpty());
        EXPECT_TRUE (label->getText().isEmpty());
    }
}

TEST (SmartActionLFSliders, TheTextBoxTakesItsColoursFromTheSliderAndOnlyTheBarIsTransparent)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        bool bar;
    };

    SmartActionLF lookAndFeel;

    // Once with the slider's default colours and once with colours of its own. Of the four styles
    // only the horizontal bar counts as a bar; the vertical one gets an opaque background like the
    // rest.
    for (const bool ownColours : { false, true })
        for (const auto c : { Case { juce::Slider::LinearBar, true }, Case { juce::Slider::LinearBarVertical, false },
                              Case { juce::Slider::LinearHorizontal, false },
                              Case { juce::Slider::RotaryHorizontalVerticalDrag, false } })
        {
            SCOPED_TRACE (testing::Message() << "style " << (int) c.style << " own " << ownColours);
            juce::Slider slider (c.style, juce::Slider::NoTextBox);
            slider.setLookAndFeel (&lookAndFeel);

            if (ownColours)
            {
                slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x80123456));
                slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff654321));
                slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff00ff00));
                // The label's text colour is looked up under the label's own id, while the
                // editor's comes from the slider's text box id. Two different colours keep them
                // apart.
                slider.setColour (juce::Label::textColourId, juce::Colour (0xffabcdef));
            }

            const auto background = ownColours ? juce::Colour (0x80123456) : juce::Colour (0xff000000);
            const auto outline = ownColours ? juce::Colour (0xff654321) : juce::Colour (0xb2808080);

            std::unique_ptr<juce::Label> label (lookAndFeel.createSliderTextBox (slider));
            // False keeps the lookup from going on to a parent component, so the colours have to
            // come from the label rather than from one it happens to sit in.
            const auto colour = [&] (int id) { return label->findColour (id, false).getARGB(); };

            EXPECT_EQ (colour (juce::Label::textColourId), ownColours ? 0xffabcdefu : 0xffffffffu);
            EXPECT_EQ (colour (juce::Label::backgroundColourId), c.bar ? 0x00000000u : background.getARGB());
            EXPECT_EQ (colour (juce::Label::outlineColourId), outline.getARGB());
            EXPECT_EQ (colour (juce::TextEditor::textColourId), ownColours ? 0xff00ff00u : 0xff000000u);
            // The bar's editor background is JUCE 5's byte for 0.7: 0xb3.
            EXPECT_EQ (colour (juce::TextEditor::backgroundColourId),
                       background.withAlpha ((juce::uint8) (c.bar ? 0xb3 : 0xff)).getARGB());
            // The outline is the same for the label and its editor, and being a bar makes no
            // difference to it.
            EXPECT_EQ (colour (juce::TextEditor::outlineColourId), outline.getARGB());
            slider.setLookAndFeel (nullptr);
        }
}

TEST (SmartActionLFSliders, ASliderWithATextBoxUsesTheLabelThisLookAndFeelMade)
{
    SmartActionLF lookAndFeel;
    lookAndFeel.scale = 1.5f;
    // Has a text box, unlike the sliders above, so the slider itself asks the look-and-feel for
    // the label and adds it as a child.
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::TextBoxBelow);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setBounds (0, 0, 120, 30);

    juce::Label* box = nullptr;

    // Searches the children, and the assertion after the loop stops the test if the slider made no
    // label.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;

    ASSERT_NE (box, nullptr);
    // Still 14 px although the scale is 1.5, which matches the labels created directly.
    EXPECT_TRUE (sameFont (regular (14.0f), box->getFont()));
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId, false).getARGB(), 0x00000000u);
    // The default black background with the bar's alpha of 0xb3, while the label's own background
    // is fully transparent.
    EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId, false).getARGB(), 0xb3000000u);
    slider.setLookAndFeel (nullptr);
}
} // namespace
