/*
 * Draws the plug-in's standard controls by overriding JUCE's look-and-feel callbacks. Buttons,
 * toggles and value fields are stretched pictures with text on top, knobs go to drawRotaryKnob,
 * and labels go through a LabelLayout. The constructor fills in the colours; after that the
 * drawing methods read scale at each call, so a changed scale shows at the next repaint. Sizes
 * given to child components, such as the slider's text box, are set only when JUCE asks for them.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

#include "gui/toolkit/ColourAlpha.h"
#include "gui/toolkit/ReferenceColourTable.h"
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/control/LabelLayout.h"
#include "gui/toolkit/widgets/ValueFieldLabel.h"
#include "resources/NamedResources.h"

LookAndFeelCustom::LookAndFeelCustom()
{
    applyColourTable (*this, referenceColourTable);
}

LookAndFeelCustom::~LookAndFeelCustom() = default;

// Whatever name or style a font asks for, it gets the regular face. Semibold text therefore needs
// a font made from the semibold typeface itself, as SharedFonts::getSemiboldFont does.
juce::Typeface::Ptr LookAndFeelCustom::getTypefaceForFont (const juce::Font&)
{
    return SharedFonts::getRegularTypeface();
}

// An empty pointer tells JUCE to add no shadow.
std::unique_ptr<juce::DropShadower> LookAndFeelCustom::createDropShadowerForComponent (juce::Component&)
{
    return {};
}

void LookAndFeelCustom::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                              bool isDown)
{
    if (! button.isEnabled())
        fadeForDisabledImage (g);

    drawControlImage (g, isDown ? ControlImages::textDown : ControlImages::textUp, scale, button.getLocalBounds(),
                      imageBorderWidth (scale), false);
}

void LookAndFeelCustom::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    g.setFont (SharedFonts::getSemiboldFont (13.0f * scale));

    // The text takes the toggle buttons' colour id, so TextButton's own on and off text colours
    // have no effect here.
    auto colour = button.findColour (juce::ToggleButton::textColourId);
    const bool enabled = button.isEnabled();

    // Only a pressed, enabled button keeps the colour's own alpha. Enabled but not pressed, or
    // pressed but disabled, gives 0x66; neither gives 0x33.
    if (! (isDown && enabled))
        colour = colour.withAlpha ((juce::uint8) (isDown || enabled ? 0x66 : 0x33));

    g.setColour (colour);
    // Taking 2 or 3 pixels off the height lifts the centred text by about one pixel. A minimum
    // horizontal scale of 0 selects JUCE's default squeeze limit.
    g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight() - (int) (2.5f * scale),
                      juce::Justification::centred, 2, 0.0f);
}

// Both products are cut to whole pixels, so the side margins can differ by one: 5 and 5 at scale
// 1.0, 6 and 7 at 1.25, 8 and 7 at 1.5.
juce::Rectangle<int> LookAndFeelCustom::toggleTextArea (const juce::Button& button, int top, int heightCut) const
{
    return { (int) (5.5f * scale), top, button.getWidth() - (int) (10.5f * scale), button.getHeight() - heightCut };
}

// Both picture pointers in the style must be set, as one of them is dereferenced without a check.
// The shadow is painted before the text so that the text lies over it.
void LookAndFeelCustom::drawImageToggle (juce::Graphics& g, juce::ToggleButton& button, const ImageToggle& style)
{
    const bool enabled = button.isEnabled();
    const bool on = button.getToggleState();

    if (! enabled)
        fadeForDisabledImage (g);

    // With onOnlyWhenEnabled, a disabled toggle that is on shows the off picture; the text below
    // still goes by the real toggle state.
    const bool showOn = on && (enabled || ! style.onOnlyWhenEnabled);
    drawControlImage (g, showOn ? *style.onImages : *style.offImages, scale, button.getLocalBounds(),
                      imageBorderWidth (scale), style.stretchCentreColumn);

    g.setFont (style.font);
    const auto text = button.getButtonText();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (on && enabled ? 0x66 : 0x33)));
    g.drawFittedText (text, style.shadowArea, juce::Justification::centred, 3, 0.0f);

    auto colour = button.findColour (juce::ToggleButton::textColourId);

    // Same steps as in drawButtonText, with the toggle state in place of the press: on and enabled
    // keeps the colour's alpha, off and disabled gives 0x33, the two mixed cases 0x66.
    if (! (on && enabled))
        colour = colour.withAlpha ((juce::uint8) (! on && ! enabled ? 0x33 : 0x66));

    g.setColour (colour);
    g.drawFittedText (text, style.textArea, juce::Justification::centred, 3, 0.0f);
}

void LookAndFeelCustom::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    ImageToggle style;
    style.onImages = &ControlImages::toggleOn;
    style.offImages = &ControlImages::toggleOff;
    style.font = SharedFonts::getSemiboldFont (13.0f * scale);
    style.textArea = toggleTextArea (button, 0, (int) (1.5f * scale));
    // The shadow lies one pixel right and down at every scale.
    style.shadowArea = style.textArea.translated (1, 1);
    drawImageToggle (g, button, style);
}

// Left empty because the toggle pictures already show the state.
void LookAndFeelCustom::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool,
                                     bool)
{
}

void LookAndFeelCustom::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeelCustom::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);

    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (area);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
    g.drawRect (area, 1.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
    // The light edges go over the dark outline, so they must come after it. The left one starts at
    // y = 1, below the top one, so the translucent white does not add up in the corner.
    g.drawLine (0.0f, 0.0f, (float) width, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, (float) height - 1.0f, 1.0f);
}

juce::Font LookAndFeelCustom::getPopupMenuFont()
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

void LookAndFeelCustom::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent& menuBar)
{
    g.fillAll (menuBar.findColour (juce::PopupMenu::backgroundColourId));
}

void LookAndFeelCustom::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox&)
{
    // The 100 % field at every scale, its 10-pixel ends unscaled.
    int size = 0;
    const auto* data = getNamedResource (ControlImages::field.at100, size);
    const auto image = getEmbeddedImage (data, size);

    if (! image.isValid())
        return;

    const int W = image.getWidth();
    const int H = image.getHeight();
    // The ends keep their width, and the single source column at x = 10 is stretched between them:
    // a box 100 wide is painted as 0 to 10, 10 to 90 and 90 to 100. All three parts are stretched
    // to the box's height.
    g.drawImage (image, 0, 0, 10, height, 0, 0, 10, H);
    g.drawImage (image, 10, 0, width - 20, height, 10, 0, 1, H);
    g.drawImage (image, width - 10, 0, 10, height, W - 10, 0, 10, H);
}

juce::Font LookAndFeelCustom::getComboBoxFont (juce::ComboBox&)
{
    return SharedFonts::getRegularFont (14.0f);
}

void LookAndFeelCustom::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label spans the box less one pixel on each side; drawComboBox paints no arrow that would
    // need room.
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (SharedFonts::getRegularFont (13.0f * scale));
}

void LookAndFeelCustom::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawLabelLayout (g, label,
                     isEditableLabel (label) ? editableLabelLayout (label, scale)
                                             : shadowedLabelLayout (label, scale, 14.0f),
                     scale);
}

juce::Font LookAndFeelCustom::getLabelFont (juce::Label&)
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

void LookAndFeelCustom::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // Bar styles get neither track nor thumb, which leaves only the text box to show the value.
    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
        return;

    // Naming the base classes bypasses the V4 drawing: the track comes from V3 and the thumb from
    // V2, painted second so that it lies on the track.
    LookAndFeel_V3::drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
    LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                           slider);
}

// In pixels, the same at every scale. JUCE also insets the linear track by this radius, so a
// change moves the track's ends as well as resizing the thumb.
int LookAndFeelCustom::getSliderThumbRadius (juce::Slider&)
{
    return 8;
}

void LookAndFeelCustom::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                          juce::Slider& slider)
{
    drawRotaryKnob (g, x, y, width, height, slider, scale);
}

// The slider takes ownership of the returned label. Colours are copied from the slider here, so a
// later colour change shows only once the text box is created again.
juce::Label* LookAndFeelCustom::createSliderTextBox (juce::Slider& slider)
{
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    auto* label = new ValueFieldLabel();
    label->setFont (SharedFonts::getRegularFont (14.0f));
    label->setJustificationType (juce::Justification::centred);

    // The shown text uses the label colour id looked up on the slider; textBoxTextColourId colours
    // only the editor that opens for typing.
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    label->setColour (juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    label->setColour (juce::Label::outlineColourId, outline);
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // 0.7 of full alpha is 0xb3 by the plug-in's alpha rule.
    label->setColour (juce::TextEditor::backgroundColourId, withAlphaFraction (background, bar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, outline);

    // Truncation gives 50 x 20 at scale 1.0, 63 x 25 at 1.25 and 75 x 30 at 1.5.
    label->setSize ((int) (50.5f * scale), (int) (20.5f * scale));
    return label;
}

// Left empty, so tabs get no caption from this style.
void LookAndFeelCustom::drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool, bool) {}
