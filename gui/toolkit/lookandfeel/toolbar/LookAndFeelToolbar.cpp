/*
 * Paints the toolbar's buttons, combo boxes, menus, labels, text fields and tooltips, starting
 * from a colour table applied at construction. Button and combo box bodies end in drawBevelShape,
 * and button texts in drawShadowedButtonText, so a change to either reaches the derived styles
 * that call them. Fonts and many paddings are multiplied by the current scale at each call, while
 * one-pixel insets and frames stay fixed. Tooltips are measured and drawn through the same layout
 * routine. Painting a combo box also changes a colour stored in this object, which the menu
 * background reads later.
 */
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbar.h"

#include "gui/toolkit/ReferenceColourTable.h"
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/StyleHelpers.h"
#include "gui/toolkit/lookandfeel/menu/PopupMenuItemDrawing.h"

namespace
{
// Each row pairs a JUCE colour id with an ARGB value, alpha first: 0x99808080 is mid grey at
// 153/255, or 60 per cent, opacity.
constexpr ColourRow toolbarRows[] = {
    { 0x1000100, 0xff666666 }, // TextButton::buttonColourId
    { 0x1000200, 0xffffffff }, // TextEditor::backgroundColourId
    { 0x1000202, 0xff000000 }, // TextEditor::highlightColourId
    { 0x1000203, 0xffffffff }, // TextEditor::highlightedTextColourId
    { 0x1000206, 0xff666666 }, // TextEditor::focusedOutlineColourId
    { 0x1000700, 0xff323232 }, // PopupMenu::backgroundColourId
    { 0x1000900, 0x99222222 }, // PopupMenu::highlightedBackgroundColourId
    { 0x1000c00, 0x99808080 }, // ComboBox::outlineColourId
    { 0x100e403, 0x99808080 }, // TextPropertyComponent::outlineColourId
    { 0x1002810, 0x99808080 }, // ListBox::outlineColourId
    { 0x1001300, 0xff666666 }, // Slider::thumbColourId
    { 0x1001600, 0xff000000 }, // Slider::textBoxHighlightColourId
    { 0x1001700, 0x99808080 }, // Slider::textBoxOutlineColourId
    { 0x1003210, 0x20000000 }, // Toolbar::separatorColourId
    { 0x1000540, 0xff000000 }, // DirectoryContentsDisplayComponent::highlightColourId
    { 0x1004502, 0xff000000 }, // CodeEditorComponent::highlightColourId
};

// Being constexpr, the merged table is built during compilation, and the constructor only has to
// apply it.
constexpr auto toolbarColourTable = withColourRows (referenceColourTable, toolbarRows);

// The gradient's two y positions are coordinates of the graphics context, not offsets from the
// rectangle's y. A negative size becomes 0, so a body 3 pixels wide less an inset of 4 gives an
// empty rectangle, not an inverted one.
void fillRounded (juce::Graphics& g, juce::Colour top, float topY, juce::Colour bottom, float bottomY, float x, float y,
                  float width, float height, float corner)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, topY, bottom, bottomY));
    g.fillRoundedRectangle (x, y, juce::jmax (0.0f, width), juce::jmax (0.0f, height), corner);
}
} // namespace

LookAndFeelToolbar::LookAndFeelToolbar()
{
    applyColourTable (*this, toolbarColourTable);
}

LookAndFeelToolbar::~LookAndFeelToolbar() = default;

juce::Typeface::Ptr LookAndFeelToolbar::getTypefaceForFont (const juce::Font&)
{
    return SharedFonts::getRegularTypeface();
}

juce::Font LookAndFeelToolbar::getDefaultFont()
{
    return SharedFonts::getRegularFont (14.0f);
}

// The rims come from three overlapping rectangles of unequal size. For a 100 by 30 body at the
// origin, the outer one covers x 1 to 99 and y 1 to 30, the middle one x 1 to 97 and y 1 to 29,
// the inner one x 2 to 98 and y 2 to 29. That leaves one pixel of the outer layer at the right and
// bottom and one pixel of the middle layer at the top and left.
void LookAndFeelToolbar::drawBevelShape (juce::Graphics& g, float x, float y, float width, float height, bool pressed,
                                         bool enabled, juce::Colour base)
{
    // The colours go in pairs, gradient top then bottom: 0 and 1 for the outer layer, 2 and 3 for
    // the middle, 4 and 5 for the inner. The disabled branch below relies on index 0 being the
    // outer top.
    juce::Colour layers[] = { base.withMultipliedBrightness (0.52f),
                              base.withMultipliedBrightness (0.34f),
                              base,
                              base.withMultipliedBrightness (0.7f),
                              base.withMultipliedBrightness (0.64f),
                              base.withMultipliedBrightness (0.36f) };

    // Pressing and disabling multiply: the inner top has 0.64 of the base brightness, 0.448 when
    // pressed and 0.224 when also disabled.
    if (pressed)
        for (auto& colour : layers)
            colour = colour.withMultipliedBrightness (0.7f);

    if (! enabled)
    {
        // The outer rim's top fades; the rest darkens but stays opaque.
        layers[0] = layers[0].withMultipliedAlpha (0.5f);

        for (int i = 1; i < 6; ++i)
            layers[i] = layers[i].withMultipliedBrightness (0.5f);
    }

    // Only the corner radius follows the scale; the insets that form the rims stay whole pixels,
    // so the rims are equally thin at every scale.
    const float corner = 3.0f * scale;
    // The order matters: each later layer covers most of the one before it and leaves only its rim
    // visible.
    fillRounded (g, layers[0], 1.0f, layers[1], height - 1.0f, x + 1.0f, y + 1.0f, width - 2.0f, height - 1.0f, corner);
    fillRounded (g, layers[2], 1.0f, layers[3], height - 3.0f, x + 1.0f, y + 1.0f, width - 4.0f, height - 2.0f, corner);
    fillRounded (g, layers[4], 2.0f, layers[5], height - 3.0f, x + 2.0f, y + 2.0f, width - 4.0f, height - 3.0f, corner);
}

// The base colour is looked up through the button, so a colour set on a single button takes
// precedence over the table's.
void LookAndFeelToolbar::drawBevelFor (juce::Graphics& g, juce::Button& button, bool pressed)
{
    drawBevelShape (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), pressed, button.isEnabled(),
                    button.findColour (juce::TextButton::buttonColourId));
}

// The background colour and the highlight flag that JUCE passes are ignored, so hovering does not
// change the body.
void LookAndFeelToolbar::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                               bool isDown)
{
    drawBevelFor (g, button, isDown);
}

// Both areas have the same size, which makes the fitted text wrap and shrink alike in each. With
// an indent of 4, a 100 by 30 button gives the shadow (2, 5, 98, 22) and the text (1, 4, 98, 22).
juce::Rectangle<int> LookAndFeelToolbar::textShadowArea (const juce::Button& button)
{
    const int yIndent = buttonTextIndent (button.getHeight());
    return { 2, yIndent + 1, button.getWidth() - 2, button.getHeight() - yIndent * 2 };
}

juce::Rectangle<int> LookAndFeelToolbar::textArea (const juce::Button& button)
{
    const int yIndent = buttonTextIndent (button.getHeight());
    return { 1, yIndent, button.getWidth() - 2, button.getHeight() - yIndent * 2 };
}

// The shadow must be drawn first, or it would darken the text. The font is whatever the caller has
// set on the graphics context, so callers set it beforehand.
void LookAndFeelToolbar::drawShadowedButtonText (juce::Graphics& g, const juce::Button& button,
                                                 const juce::String& text, juce::Colour shadow, juce::Colour colour,
                                                 int dx)
{
    g.setColour (shadow);
    g.drawFittedText (text, textShadowArea (button).translated (dx, 0), juce::Justification::centred, 2);
    g.setColour (colour);
    g.drawFittedText (text, textArea (button).translated (dx, 0), juce::Justification::centred, 2);
}

void LookAndFeelToolbar::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (SharedFonts::getRegularFont (14.0f * scale));
    drawShadowedButtonText (g, button, button.getButtonText(), juce::Colour (0x55000000), buttonTextColour (button));
}

void LookAndFeelToolbar::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    // A plain toolbar toggle shows its on state as a pressed body.
    drawBevelFor (g, button, isDown || button.getToggleState());
    // Only the height is replaced here; the typeface and style stay those of the context's current
    // font.
    g.setFont (g.getCurrentFont().withHeight (14.0f * scale));
    drawShadowedButtonText (g, button, button.getButtonText(), juce::Colour (0x55000000), buttonTextColour (button));
}

// Room for a tick is added although this style draws none. A 40 pixel text in a button 30 high
// gives 40 + 24 + 8 = 72, and in one 18 high 40 + 18 + 8 = 66. The height is kept.
void LookAndFeelToolbar::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const int tickWidth = juce::jmin (24, button.getHeight());
    button.setSize (toggleTextWidth (button) + tickWidth + 8, button.getHeight());
}

// Draws nothing, so base class code that asks for a tick box leaves no mark; drawToggleButton
// shows the state through the body.
void LookAndFeelToolbar::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool,
                                      bool)
{
}

void LookAndFeelToolbar::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The corner stays 2 pixels at every scale.
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
}

void LookAndFeelToolbar::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The qualified call goes straight to JUCE's V2 outline, past any override in a class between.
    LookAndFeel_V2::drawTextEditorOutline (g, width, height, editor);
}

void LookAndFeelToolbar::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The colour comes from this object and not from a component, which is why drawComboBox stores
    // the box's colour here.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    g.setColour (juce::Colour (0x33000000));
    g.drawRect (0, 0, width, height, 1);

    // The light lines go over the dark frame at the top and left only. The left one starts at y =
    // 1, so the translucent white is not laid twice on the corner.
    g.setColour (juce::Colour (0x33ffffff));
    g.drawLine (0.0f, 0.0f, (float) width, 0.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, (float) height - 1.0f);
}

void LookAndFeelToolbar::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    PopupMenuItemStyle style;
    style.scale = scale;
    // The cast cuts the fraction off: the inset is 15 at scale 1, 23 at 1.5 and 31 at 2.
    style.separatorInset = (int) (15.5f * scale);
    style.separatorUpper = juce::Colour (0x33000000);
    style.separatorLower = juce::Colour (0x22ffffff);
    style.limitFontToArea = false;
    style.textGap = (int) (3.5f * scale);
    style.shortcutFont = SharedFonts::getRegularFont (11.0f * scale);

    drawPopupMenuItemRow (g, *this, style, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                          shortcutKeyText, icon, textColour);
}

juce::Font LookAndFeelToolbar::getPopupMenuFont()
{
    // getIdealPopupMenuItemSize builds the same font for itself, so a new height here has to be
    // repeated there to keep the measured widths right.
    return SharedFonts::getRegularFont (14.0f * scale);
}

void LookAndFeelToolbar::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    LookAndFeel_V2::drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
}

void LookAndFeelToolbar::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // A separator takes half the standard height, or 10 pixels when the menu gives none; its width
    // of 50 does not scale.
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    // The items keep their own height whatever height the menu asks for.
    const auto font = SharedFonts::getRegularFont (14.0f * scale);
    // At scale 1 an item is 21 high and 42 wider than its text; at scale 2 it is 42 high and 84
    // wider. The width is derived from the height, so changing one moves both.
    idealHeight = juce::roundToInt (1.5f * 14.0f * scale);
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

void LookAndFeelToolbar::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    // The pressed flag is fixed at false, and the button area JUCE passes is ignored, so an open
    // box looks like a closed one and gets no separate arrow.
    drawBevelShape (g, 0.0f, 0.0f, (float) width, (float) height, false, box.isEnabled(),
                    box.findColour (juce::TextButton::buttonColourId));

    // One object serving several boxes holds the menu colour of the box painted last.
    setColour (juce::PopupMenu::backgroundColourId, box.findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font LookAndFeelToolbar::getComboBoxFont (juce::ComboBox&)
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

// The combo box takes ownership of the returned label and deletes it.
juce::Label* LookAndFeelToolbar::createComboBoxTextBox (juce::ComboBox&)
{
    return new juce::Label (juce::String(), juce::String());
}

void LookAndFeelToolbar::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // At scale 1 a 100 by 24 box gives the label (8, 1, 84, 22), an equal margin of 8 on both
    // sides.
    label.setBounds ((int) (8.5f * scale), 1, box.getWidth() - (int) (16.5f * scale), box.getHeight() - 2);
    label.setFont (SharedFonts::getRegularFont (14.0f * scale));
}

void LookAndFeelToolbar::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // During editing the label's text editor shows the text, so only the background is painted,
    // and the old text does not show through behind it.
    if (label.isBeingEdited())
        return;

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = SharedFonts::getRegularFont (14.0f * scale);
    const auto area = label.getLocalBounds();
    // As many whole lines as fit are allowed: a height of 40 with a font 14 high gives 2. A label
    // lower than one line still gets 1.
    const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
    const auto text = label.getText();

    g.setFont (font);

    // A copy in translucent black under the text darkens its anti-aliased edges.
    g.setColour (juce::Colour (0x55000000).withMultipliedAlpha (alpha));
    g.drawFittedText (text, area, label.getJustificationType(), lines, label.getMinimumHorizontalScale());

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.drawFittedText (text, area, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
}

juce::Font LookAndFeelToolbar::getLabelFont (juce::Label&)
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

juce::Rectangle<int> LookAndFeelToolbar::getTooltipBounds (const juce::String& text, juce::Point<int> mousePosition,
                                                           juce::Rectangle<int>)
{
    // The colour has no effect on the measured size, so black serves here; drawTooltip lays the
    // text out again in the real colour.
    const auto layout = layoutTooltipText (text, juce::Colours::black);
    const int offset = (int) (10.5f * scale);

    // The text size is cut to whole pixels before the padding is added: at scale 1 a layout of
    // 100.6 by 13.2 gives a tooltip of 116 by 21, its corner 10 pixels right of and below the
    // mouse.
    return { mousePosition.x + offset, mousePosition.y + offset, (int) layout.getWidth() + (int) (16.5f * scale),
             (int) layout.getHeight() + (int) (8.5f * scale) };
}

void LookAndFeelToolbar::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // The centred layout is drawn into the full area, which splits the padding from
    // getTooltipBounds between opposite sides.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, { 0.0f, 0.0f, (float) width, (float) height });
}

// Both the measuring and the drawing come through here; a font or width changed for only one of
// them could break the lines differently and overflow the bounds.
juce::TextLayout LookAndFeelToolbar::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.setWordWrap (juce::AttributedString::byWord);
    string.setLineSpacing (0.0f);
    string.append (text, SharedFonts::getRegularFont (13.0f * scale), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, (float) (int) (360.5f * scale));
    return layout;
}
