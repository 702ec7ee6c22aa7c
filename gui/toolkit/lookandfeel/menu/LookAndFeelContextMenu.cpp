/*
 * Draws popup menus and tooltips over the reference colours with a light menu palette laid on top,
 * and reduces other controls to text or to nothing. Menu fonts follow the scale, while the fonts
 * of buttons, toggles and tooltips keep fixed sizes. Measuring and drawing come in pairs that must
 * stay in step: getIdealPopupMenuItemSize with drawPopupMenuItem, and getTooltipBounds with
 * drawTooltip, which share layoutTooltipText.
 */
#include "gui/toolkit/lookandfeel/menu/LookAndFeelContextMenu.h"

#include "gui/toolkit/ReferenceColourTable.h"
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/StyleHelpers.h"
#include "gui/toolkit/lookandfeel/menu/PopupMenuItemDrawing.h"

namespace
{
constexpr ColourRow menuRows[] = {
    { 0x1000700, 0xffffffff }, // PopupMenu::backgroundColourId
    { 0x1000600, 0xff000000 }, // PopupMenu::textColourId
    { 0x1000601, 0xff000000 }, // PopupMenu::headerTextColourId
    { 0x1000800, 0xff000000 }, // PopupMenu::highlightedTextColourId
    { 0x1000900, 0xffe0e0e0 }, // PopupMenu::highlightedBackgroundColourId
};

constexpr auto contextMenuColourTable = withColourRows (referenceColourTable, menuRows);

// The menu font limited to a height the menu asks for (0: no limit).
juce::Font limitedMenuFont (float scale, int standardHeight)
{
    auto font = SharedFonts::getRegularFont (14.0f * scale);

    // Dividing by 1.3 leaves room above and below the text: a standard height of 13 caps the font
    // at 10.
    if (standardHeight > 0 && font.getHeight() > (float) standardHeight / 1.3f)
        font.setHeight ((float) standardHeight / 1.3f);

    return font;
}
} // namespace

LookAndFeelContextMenu::LookAndFeelContextMenu()
{
    applyColourTable (*this, contextMenuColourTable);
}

LookAndFeelContextMenu::~LookAndFeelContextMenu() = default;

juce::Typeface::Ptr LookAndFeelContextMenu::getTypefaceForFont (const juce::Font&)
{
    // The requested font's typeface name and style are ignored, so all text resolved through this
    // look uses the regular typeface.
    return SharedFonts::getRegularTypeface();
}

juce::Font LookAndFeelContextMenu::getDefaultFont()
{
    return SharedFonts::getRegularFont (14.0f);
}

void LookAndFeelContextMenu::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}

void LookAndFeelContextMenu::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (SharedFonts::getRegularFont (14.0f));

    const int width = button.getWidth();
    const int height = button.getHeight();
    const int yIndent = buttonTextIndent (height);
    const int cornerSize = juce::jmin (width, height) / 2;
    const int fontHeight = juce::roundToInt (14.0f * 0.6f);
    // The indent grows with the corner but stops at 8, the rounded 0.6 of the font height. A
    // free-standing button of 100 by 20 has a corner of 10 and indents of 7, which leaves 86 for
    // text; joined on the left, that side's indent drops to 4.
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;
    const auto text = button.getButtonText();

    g.setColour (juce::Colour (0x55000000));
    // The shadow must be drawn before the text, which then covers it except for one pixel to the
    // right and below.
    g.drawFittedText (text, leftIndent + 1, yIndent + 1, textWidth, height - yIndent * 2, juce::Justification::centred,
                      2);

    g.setColour (buttonTextColour (button));
    g.drawFittedText (text, leftIndent, yIndent, textWidth, height - yIndent * 2, juce::Justification::centred, 2);
}

void LookAndFeelContextMenu::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The context's own font (the framework's default unless the caller set one), resized.
    g.setFont (g.getCurrentFont().withHeight (13.0f));

    const int width = button.getWidth();
    const int height = button.getHeight();
    const auto text = button.getButtonText();

    g.setColour (juce::Colour (0x55000000));
    // The text area starts 26 pixels in, and the width less 28 keeps two pixels free at the right;
    // the shadow uses one of them.
    g.drawFittedText (text, 27, 1, width - 28, height, juce::Justification::centredLeft, 10);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.drawFittedText (text, 26, 0, width - 28, height, juce::Justification::centredLeft, 10);
}

void LookAndFeelContextMenu::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const int tickWidth = juce::jmin (24, button.getHeight());
    // For a measured text width of 50 and a height of 24 the button becomes 82 wide, and
    // drawToggleButton then has 54 for the text. Changing its insets means changing this sum too.
    button.setSize (toggleTextWidth (button) + tickWidth + 8, button.getHeight());
}

// Empty, so a tick box requested from this look leaves no mark.
void LookAndFeelContextMenu::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool,
                                          bool, bool)
{
}

void LookAndFeelContextMenu::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void LookAndFeelContextMenu::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                const juce::String& text, const juce::String& shortcutKeyText,
                                                const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Sets only the measures and separator colours of this style; the row itself is painted by
    // drawPopupMenuItemRow, which receives this look as well.
    PopupMenuItemStyle style;
    style.scale = scale;
    style.separatorInset = 4;
    style.separatorUpper = juce::Colour (0x20000000);
    style.separatorLower = juce::Colour (0x10ffffff);
    style.limitFontToArea = true;
    style.textGap = 3;

    drawPopupMenuItemRow (g, *this, style, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                          shortcutKeyText, icon, textColour);
}

void LookAndFeelContextMenu::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                         const juce::String& sectionName)
{
    g.setFont (SharedFonts::getSemiboldFont (14.0f * scale));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text sits at the bottom of the upper four fifths of the row, so a header 25 high has its
    // text end at 20. At scale 2 it is inset 9 pixels at the left and 8 at the right.
    g.drawFittedText (sectionName, area.getX() + (int) (4.5f * scale), area.getY(),
                      area.getWidth() - (int) (8.5f * scale), (int) ((float) area.getHeight() * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

juce::Font LookAndFeelContextMenu::getPopupMenuFont()
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

void LookAndFeelContextMenu::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // Names the LookAndFeel_V2 version outright, so an override in a class between the two would
    // be bypassed.
    LookAndFeel_V2::drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
}

void LookAndFeelContextMenu::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                        int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator takes half the standard height, 12 for 24, or 10 when the menu gives none.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    const auto font = limitedMenuFont (scale, standardMenuItemHeight);
    // The height is half as much again as the font's, and the width adds that height at each side
    // of the text: a font height of 14 gives 21 and the text width plus 42.
    idealHeight = juce::roundToInt (font.getHeight() * 1.5f);
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

// Paints neither field nor arrow.
void LookAndFeelContextMenu::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font LookAndFeelContextMenu::getComboBoxFont (juce::ComboBox& box)
{
    // The font follows the box height up to a limit of 15: a box 10 high gets 8.5, and one 18 high
    // already reaches the limit.
    return SharedFonts::getRegularFont (juce::jmin ((float) box.getHeight() * 0.85f, 15.0f));
}

juce::Label* LookAndFeelContextMenu::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box that asks for the label takes ownership of it, so it must be a new object on
    // each call.
    return new juce::Label (juce::String(), juce::String());
}

void LookAndFeelContextMenu::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Keeps a one-pixel margin on all sides, but the font is sized from the whole box, not from
    // the smaller label.
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

// Labels paint no text or background with this look, including the text box made for a combo box.
void LookAndFeelContextMenu::drawLabel (juce::Graphics&, juce::Label&) {}

juce::Font LookAndFeelContextMenu::getLabelFont (juce::Label&)
{
    return SharedFonts::getRegularFont (14.0f);
}

juce::Rectangle<int> LookAndFeelContextMenu::getTooltipBounds (const juce::String& text, juce::Point<int>,
                                                               juce::Rectangle<int>)
{
    // The colour does not affect the size, so black serves for measuring. The added 6 pixels
    // become 3 on each side once drawTooltip centres the text; fractions are cut off.
    const auto layout = layoutTooltipText (text, juce::Colours::black);
    return { 0, 0, (int) (layout.getWidth() + 6.0f), (int) (layout.getHeight() + 6.0f) };
}

void LookAndFeelContextMenu::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // Uses the same font and width limit as getTooltipBounds, so the line breaks match the
    // measured size.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, { 0.0f, 0.0f, (float) width, (float) height });
}

juce::TextLayout LookAndFeelContextMenu::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.setWordWrap (juce::AttributedString::byWord);
    string.setLineSpacing (0.0f);
    string.append (text, SharedFonts::getRegularFont (14.0f), colour);

    juce::TextLayout layout;
    // Lines wrap at words within 200 pixels, and the width is then narrowed where that makes their
    // lengths more even, so a short last word is less likely to stand alone.
    layout.createLayoutWithBalancedLineLengths (string, 200.0f);
    return layout;
}
