/*
 * Paints buttons, toggles and titles as bare semibold text, each in two passes: a white copy one
 * pixel lower, then the coloured text over it. The constructor loads a colour table into the
 * object, yet only drawLabel looks a colour up again; the two button texts use fixed colours. Each
 * draw call sizes its font from the inherited scale, so a new scale shows at the next repaint.
 */
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlayButton.h"

#include "gui/toolkit/ReferenceColourTable.h"
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/StyleHelpers.h"
#include "gui/toolkit/lookandfeel/overlay/TitleLabelDrawing.h"

namespace
{
// The values are alpha first: 0x99808080 is mid grey at 153/255, or 60 % opacity.
constexpr ColourRow overlayButtonRows[] = {
    { 0x1006501, 0xff000000 }, // ToggleButton::textColourId
    { 0x1000200, 0xffffffff }, // TextEditor::backgroundColourId
    { 0x1000202, 0xff000000 }, // TextEditor::highlightColourId
    { 0x1000203, 0xffffffff }, // TextEditor::highlightedTextColourId
    { 0x1000206, 0xffffffff }, // TextEditor::focusedOutlineColourId
    { 0x1000281, 0xff000000 }, // Label::textColourId
    { 0x1000700, 0xff383838 }, // PopupMenu::backgroundColourId
    { 0x1000900, 0x99222222 }, // PopupMenu::highlightedBackgroundColourId
    { 0x1000c00, 0x99808080 }, // ComboBox::outlineColourId
    { 0x100e403, 0x99808080 }, // TextPropertyComponent::outlineColourId
    { 0x1002810, 0x99808080 }, // ListBox::outlineColourId
    { 0x1001600, 0xff000000 }, // Slider::textBoxHighlightColourId
    { 0x1001700, 0x99808080 }, // Slider::textBoxOutlineColourId
    { 0x1000540, 0xff000000 }, // DirectoryContentsDisplayComponent::highlightColourId
    { 0x1004502, 0xff000000 }, // CodeEditorComponent::highlightColourId
};

constexpr auto overlayButtonColourTable = withColourRows (referenceColourTable, overlayButtonRows);
} // namespace

LookAndFeelOverlayButton::LookAndFeelOverlayButton()
{
    applyColourTable (*this, overlayButtonColourTable);
}

LookAndFeelOverlayButton::~LookAndFeelOverlayButton() = default;

juce::Font LookAndFeelOverlayButton::getDefaultFont()
{
    return SharedFonts::getSemiboldFont (14.0f * scale);
}

// TextButton paints its background and then its text, so this override has to exist and stay
// empty: without it an inherited body would appear behind the text.
void LookAndFeelOverlayButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}

void LookAndFeelOverlayButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (SharedFonts::getSemiboldFont (14.0f * scale));

    // The indent comes off top and bottom and one pixel off either side: a button 80 wide gets its
    // text between x = 1 and x = 79.
    const int yIndent = buttonTextIndent (button.getHeight());
    const juce::Rectangle<int> area (1, yIndent, button.getWidth() - 2, button.getHeight() - yIndent * 2);
    const auto text = button.getButtonText();

    g.setColour (juce::Colours::white);
    g.drawFittedText (text, area.translated (0, 1), juce::Justification::centred, 2, 0.0f);
    g.setColour (juce::Colour (0xff111111));
    g.drawFittedText (text, area, juce::Justification::centred, 2, 0.0f);
}

void LookAndFeelOverlayButton::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted,
                                                 bool)
{
    g.setFont (SharedFonts::getSemiboldFont (16.0f * scale));

    const auto area = button.getLocalBounds();
    const auto text = button.getButtonText();
    // Press and enabled state play no part, so a disabled toggle that is on is still black.
    const bool dark = button.getToggleState() || isHighlighted;

    g.setColour (juce::Colours::white);
    g.drawFittedText (text, area.translated (0, 1), juce::Justification::centredLeft, 10, 0.0f);
    g.setColour (juce::Colour (dark ? 0xff000000 : 0xff999999));
    g.drawFittedText (text, area, juce::Justification::centredLeft, 10, 0.0f);
}

void LookAndFeelOverlayButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Multiplying keeps a colour's own transparency: alpha 0.8 becomes 0.4 when disabled. The
    // white copy is not dimmed.
    drawTitleLabel (g, label, SharedFonts::getSemiboldFont (16.0f * scale),
                    label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
}
