/*
 * Draws the controls of a panel style in light greys with soft edges and offset white text copies,
 * mostly in sizes that follow the scale. Buttons and combo boxes both go through drawButtonShape,
 * toggle buttons through drawTickBox, and labels through drawFramedLabel with the font of the
 * virtual getLabelFont, so a subclass can change the font alone. The methods that measure tooltips
 * and menu items use the same fonts and limits as those that draw them. The constructor loads the
 * colour tables, and the drawing methods look colours up by id or use fixed ones.
 */
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"

#include "gui/toolkit/ColourAlpha.h"
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/StyleHelpers.h"
#include "gui/toolkit/lookandfeel/overlay/OverlayColourTables.h"
#include "gui/toolkit/widgets/ValueFieldLabel.h"

#include <iterator>

namespace
{
// Rectangle sizes below never go negative.
float clamped (float size)
{
    // A width of 3 less an inset of 4 becomes 0 here instead of -1.
    return juce::jmax (0.0f, size);
}

juce::Path roundedRectangle (float x, float y, float w, float h, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (x, y, clamped (w), clamped (h), corner);
    return path;
}

void fillEllipse (juce::Graphics& g, float x, float y, float w, float h)
{
    g.fillEllipse (x, y, clamped (w), clamped (h));
}
} // namespace

LookAndFeelOverlay::LookAndFeelOverlay()
{
    applyColourTable (*this, overlayColourTable);
    applyColourTable (*this, fileChooserRows, std::size (fileChooserRows));
}

LookAndFeelOverlay::~LookAndFeelOverlay() = default;

juce::Font LookAndFeelOverlay::getDefaultFont()
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

juce::Typeface::Ptr LookAndFeelOverlay::getTypefaceForFont (const juce::Font&)
{
    // The font asked for is ignored, so its name and style make no difference to the typeface.
    return SharedFonts::getRegularTypeface();
}

std::unique_ptr<juce::DropShadower> LookAndFeelOverlay::createDropShadowerForComponent (juce::Component&)
{
    // The blur radius is a whole number: 1 at scale 1, 2 at 1.5 and 3 at 2. The zero offset
    // spreads the shadow evenly around the component.
    return std::make_unique<juce::DropShadower> (
        juce::DropShadow (juce::Colours::black, (int) (1.5f * scale), { 0, 0 }));
}

// Builds the button from nested layers: a translucent dark edge, a white ring one pixel in and the
// gradient face two pixels in. The unnamed last argument is the enabled state, which changes
// nothing here, so a disabled button has the same body as an enabled one.
void LookAndFeelOverlay::drawButtonShape (juce::Graphics& g, float x, float y, float w, float h, bool isHighlighted,
                                          bool isDown, bool)
{
    const float s = scale;
    // A raised body gives up its last pixel row to the shadow: at a height of 24 the body is 23
    // high and its soft copy reaches down to 23.5. A pressed one fills all 24 and has no soft
    // copy.
    const float bodyHeight = isDown ? h : h - 1.0f;

    g.setColour (juce::Colour (0x33000000));
    g.fillPath (roundedRectangle (x, y, w, bodyHeight, 3.0f * s));

    if (! isDown)
        g.fillRoundedRectangle (x + 0.5f, y + 0.5f, clamped (w), clamped (bodyHeight), 4.0f * s);

    g.setColour (juce::Colours::white);
    g.fillPath (roundedRectangle (x + 1.0f, y + 1.0f, w - 2.0f, bodyHeight - 2.0f, 3.0f * s));

    // Pressed wins over highlighted when both are set.
    const auto top =
        isDown ? juce::Colour (0xffe7e7e7) : (isHighlighted ? juce::Colour (0xfff9f9f9) : juce::Colour (0xffeaeaea));
    const auto bottom =
        isDown ? juce::Colour (0xffd9d9d9) : (isHighlighted ? juce::Colour (0xffebebeb) : juce::Colour (0xffdddddd));

    // The face's gradient runs over the component, not over the shape.
    g.setGradientFill (juce::ColourGradient::vertical (top, 2.0f, bottom, h - 4.0f));
    g.fillRoundedRectangle (x + 2.0f, y + 2.0f, clamped (w - 4.0f), clamped (bodyHeight - 4.0f), 3.0f * s);
}

// Places each part from the full width and height instead of cutting strips. At 200 by 20 pixels
// the left column is 25 wide, the text runs from 25 to 196, the shortcut ends at 192 and the
// sub-menu arrow starts at 188.
void LookAndFeelOverlay::drawMenuItem (juce::Graphics& g, int width, int height, bool isSeparator, bool isActive,
                                       bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                       const juce::String& shortcutKeyText, juce::Image* image,
                                       const juce::Colour* textColour)
{
    const float w = (float) width;
    const float h = (float) height;

    if (isSeparator)
    {
        g.setColour (juce::Colour (0x55000000));
        g.drawLine (5.0f, h * 0.5f, w - 5.0f, h * 0.5f);
        g.setColour (juce::Colour (0x22ffffff));
        g.drawLine (5.0f, h * 0.5f + 1.0f, w - 5.0f, h * 0.5f + 1.0f);
        return;
    }

    // A caller's colour replaces the menu text colour but gives way to the highlighted one below.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (1, 1, juce::jmax (0, width - 2), juce::jmax (0, height - 2));
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    // The inactive alpha replaces the colour's own (0.3 of full, by the plug-in's alpha rule).
    g.setColour (isActive ? colour : withAlphaFraction (colour, 0.3f));

    auto font = SharedFonts::getRegularFont (14.0f * scale);

    // Keeps room above and below the text: a row 13 high limits the font to 10.
    if (font.getHeight() > h / 1.3f)
        font.setHeight (h / 1.3f);

    g.setFont (font);
    const int leftBorder = (height * 5) / 4;

    if (image != nullptr)
    {
        // The image is drawn at the alpha of the current colour, so the 0.3 of an inactive item
        // dims it as well. It is made smaller to fit but not larger, and it takes the place of a
        // tick.
        g.drawImageWithin (*image, 2, 1, juce::jmax (0, leftBorder - 4), juce::jmax (0, height - 2),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
    }
    else if (isTicked)
    {
        const float ascent = font.getAscent();
        const auto tick = LookAndFeel_V4::getTickShape (1.0f);
        // The tick keeps its proportions in a box as high as the font's ascent, centred on the
        // row, so it shrinks along with a lowered font.
        g.fillPath (tick, tick.getTransformToScaleToFit (2.0f, h * 0.5f - ascent * 0.5f,
                                                         clamped ((float) leftBorder - 4.0f), ascent, true));
    }

    g.drawFittedText (text, leftBorder, 0, juce::jmax (0, width - leftBorder - 4), height,
                      juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        // Taken from the item font after its limit: 14 becomes 10.5, and a font lowered to 10
        // becomes 7.5.
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, leftBorder, 0, juce::jmax (0, width - leftBorder - 8), height,
                    juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
    {
        // Sized from the full 14 s font, also where the item font was lowered.
        const float arrow = 0.6f * SharedFonts::getRegularFont (14.0f * scale).getAscent();
        const float x = w - h * 0.6f;

        juce::Path triangle;
        triangle.addTriangle (x, h * 0.5f - arrow * 0.5f, x, h * 0.5f + arrow * 0.5f, x + arrow * 0.6f, h * 0.5f);
        g.fillPath (triangle);
    }
}

// Shared by getTooltipBounds and drawTooltip, so the box is measured from the same line breaks
// that are drawn. The wrap width is a whole number, 300 at scale 1 and 450 at 1.5, and balanced
// lines can come out narrower.
juce::TextLayout LookAndFeelOverlay::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString string;
    string.setLineSpacing (0.0f);
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (text, SharedFonts::getRegularFont (14.0f * scale), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, (float) (int) (300.5f * scale));
    return layout;
}

void LookAndFeelOverlay::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool isHighlighted, bool isDown)
{
    drawButtonShape (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), isHighlighted, isDown,
                     button.isEnabled());
}

// Draws the text twice, the white copy first so that the coloured one lies over it. The indent
// comes off at top and bottom: a height of 24 with an indent of 4 leaves 16, with the copy at y 3
// and the text at y 2, or 4 and 3 when pressed.
void LookAndFeelOverlay::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    g.setFont (SharedFonts::getRegularFont (14.0f * scale));

    const int yIndent = buttonTextIndent (button.getHeight());
    const int pressed = isDown ? 1 : 0;
    const int width = button.getWidth() - 2;
    const int height = button.getHeight() - yIndent * 2;
    const auto text = button.getButtonText();

    // The white copy shows one pixel below the text; a pressed button's text moves down.
    g.setColour (juce::Colours::white);
    // A minimum scale of 0 selects the framework's default limit for squeezing text, not an
    // unlimited squeeze.
    g.drawFittedText (text, 1, yIndent + pressed - 1, width, height, juce::Justification::centred, 2, 0.0f);

    g.setColour (buttonTextColour (button));
    g.drawFittedText (text, 1, yIndent + pressed - 2, width, height, juce::Justification::centred, 2, 0.0f);
}

void LookAndFeelOverlay::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    const float tickSize = 15.0f * scale;

    // Always the highlighted form of the box unless pressed.
    drawTickBox (g, button, 0.0f, 2.0f, tickSize, tickSize, button.getToggleState(), button.isEnabled(), true, isDown);

    g.setFont (SharedFonts::getRegularFont (14.0f * scale));

    // At scale 1 the offset is 15 + 3 = 18 and the text starts at 18 + 4 = 22; each term is cut to
    // whole pixels by itself.
    const int offset = (int) tickSize + (int) (3.5f * scale);
    const juce::Rectangle<int> area (offset + (int) (4.5f * scale), 0, button.getWidth() - offset, button.getHeight());
    const auto text = button.getButtonText();

    // The white copy shows one pixel above the text.
    g.setColour (juce::Colours::white);
    g.drawFittedText (text, area, juce::Justification::centredLeft, 10, 0.0f);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.drawFittedText (text, area.translated (0, 1), juce::Justification::centredLeft, 10, 0.0f);
}

// Sets the width from the text and keeps the height. The height counts towards the tick's share
// only up to 24: at scale 1 a button 20 high gets the text width + 8 + 20, one 30 high the text
// width + 8 + 24.
void LookAndFeelOverlay::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const int height = button.getHeight();
    const int tickWidth = (int) (((float) juce::jmin (24, height) + 0.5f) * scale);
    button.setSize (toggleTextWidth (button) + (int) (8.5f * scale) + tickWidth, height);
}

// Stacks circles: two shadows set slightly down and to the right, then a white disc, the gradient
// face and, when ticked, a black dot, these three on one centre. For a 15-pixel box at scale 1, W
// and H are 17, the disc is 13 across, the face 10 and the dot 5. The enabled state is ignored.
void LookAndFeelOverlay::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                      bool ticked, bool, bool isHighlighted, bool isDown)
{
    const float s = scale;
    const float W = w + 2.0f * s;
    const float H = h + 2.0f * s;
    const float Y = y + s;

    g.setColour (juce::Colour (0x22000000));
    fillEllipse (g, x + 1.5f, Y + 2.0f, W - 2.0f, H - 2.0f);
    fillEllipse (g, x + 2.5f, Y + 3.0f, W - 4.0f, H - 4.0f);

    g.setColour (juce::Colours::white);
    fillEllipse (g, x + 2.0f, Y + 2.0f, W - 4.0f, H - 4.0f);

    const bool light = isHighlighted && ! isDown;
    // The same greys as the highlighted and pressed button faces; a box that is neither takes the
    // pressed pair.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (light ? 0xfff9f9f9 : 0xffe7e7e7), 2.0f,
                                                       juce::Colour (light ? 0xffebebeb : 0xffd9d9d9), h - 4.0f));
    fillEllipse (g, x + 3.5f, Y + 3.5f, W - 7.0f, H - 7.0f);

    if (ticked)
    {
        const float d = 6.0f * s;
        g.setColour (juce::Colour (0x22000000));
        fillEllipse (g, x + d + 1.0f, Y + d + 1.0f, W - 2.0f * d, H - 2.0f * d);
        g.setColour (juce::Colours::black);
        fillEllipse (g, x + d, Y + d, W - 2.0f * d, H - 2.0f * d);
    }
}

void LookAndFeelOverlay::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colour (0xffe0e0e0));
    g.fillRect (0, 0, width, height);
}

void LookAndFeelOverlay::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets no frame and no inner shadow.
    if (! editor.isEnabled())
        return;

    // Focus in a child component counts too, but a read-only editor keeps the fainter outline even
    // while focused.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
    else
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId).withMultipliedAlpha (0.75f));

    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);

    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId);
    // One colour for both sides makes the bevel a shadow all round. The extra row pushes its lower
    // edge one pixel out of the field, so less of it shows there.
    LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 1, 2, shadow, shadow, true, true);
}

juce::AlertWindow* LookAndFeelOverlay::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3,
                                                          juce::MessageBoxIconType iconType, int numButtons,
                                                          juce::Component* associatedComponent)
{
    // The framework's buttons, return values and key shortcuts, without V4's enlarged bounds.
    auto* window = LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons,
                                                      associatedComponent);
    // drawAlertBox leaves the corners unpainted and its edge translucent, so the window has to let
    // what lies behind it show through.
    window->setOpaque (false);

    // The framework's alert carries a transparent label with the message for screen readers,
    // its only label at this point. This style frames every label in black, so the label is
    // made fully transparent instead: it stays visible to accessibility and paints nothing.
    for (auto* child : window->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setAlpha (0.0f);

    return window;
}

// Paints back to front: edge shadow, white border, grey body, title band, shadow lines and last
// the message. For a window 304 wide W is 300, so the shadow spans 1 to 303, the white 2 to 302
// and the grey 3 to 301.
void LookAndFeelOverlay::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                       const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const float s = scale;
    const float W = (float) alert.getWidth() - 4.0f;
    const float H = (float) alert.getHeight() - 4.0f;

    g.setColour (juce::Colour (0x22000000));
    g.fillRoundedRectangle (1.0f, 2.0f, clamped (W + 2.0f), clamped (H + 2.0f), 6.0f * s);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (2.0f, 2.0f, clamped (W), clamped (H), 5.0f * s);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRoundedRectangle (3.0f, 3.0f, clamped (W - 2.0f), clamped (H - 2.0f), 4.0f * s);

    // The title band, cut off flat at 33 s + 2.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffeeeeee), (float) ((int) (6.5f * s) + 2),
                                                       juce::Colour (0xffd1d1d1), (float) ((int) (32.5f * s) + 2)));
    // At scale 1 the band is 40 high and the body colour covers it again from y 35, which hides
    // its lower rounded corners.
    g.fillRoundedRectangle (3.0f, 3.0f, clamped (W - 2.0f), (float) (int) (40.5f * s), 4.0f * s);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (juce::Rectangle<float> (3.5f, 33.0f * s + 2.0f, clamped (W - 2.0f), 40.0f * s));

    // The shadow under the band: four lines at exactly 100 %, five at every other scale.
    static constexpr juce::uint32 linesAtOne[] = { 0x99000000, 0x55000000, 0x22000000, 0x11000000 };
    static constexpr juce::uint32 linesScaled[] = { 0x99000000, 0x55000000, 0x22000000, 0x15000000, 0x10000000 };
    // An exact comparison, so even 1.01 takes the five-line table. The pointer and the count must
    // come from the same table, or the loop would read past its end.
    const bool atOne = s == 1.0f;
    const auto* lines = atOne ? linesAtOne : linesScaled;
    const int lineCount = atOne ? (int) std::size (linesAtOne) : (int) std::size (linesScaled);
    const float top = 32.0f * s + 2.5f;

    for (int i = 0; i < lineCount; ++i)
    {
        g.setColour (juce::Colour (lines[i]));
        g.drawLine (3.0f, top + (float) i, W + 0.5f, top + (float) i);
    }

    g.setColour (juce::Colours::white);
    // Covers the first and darkest shadow line at the same height, so it must come after the loop;
    // the others remain as the shadow below a white edge.
    g.drawLine (2.5f, top, W + 1.5f, top);

    g.setColour (juce::Colours::black);
    // The extra offset is cut to whole pixels, so the message moves down only from scale 2 on.
    textLayout.draw (g, juce::Rectangle<int> (textArea.getX(), textArea.getY() + (int) (0.5f * s), textArea.getWidth(),
                                              textArea.getHeight())
                            .toFloat());
}

int LookAndFeelOverlay::getAlertBoxWindowFlags()
{
    // Asks for no window styles from the framework; the frame and its shadow come from
    // drawAlertBox.
    return 0;
}

int LookAndFeelOverlay::getAlertWindowButtonHeight()
{
    // Cut, not rounded: 22 at scale 1, 33 at 1.5 and 45 at 2.
    return (int) (22.5f * scale);
}

juce::Font LookAndFeelOverlay::getAlertWindowMessageFont()
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

juce::Font LookAndFeelOverlay::getAlertWindowFont()
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

void LookAndFeelOverlay::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font LookAndFeelOverlay::getPopupMenuFont()
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

void LookAndFeelOverlay::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // Calls the V2 arrow by name to pass over the V4 one.
    LookAndFeel_V2::drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
}

// Applies the same font limit as drawMenuItem, so the width is measured in the font used there.
// Without a positive standard height the row height comes from the font: 14 * 1.3 rounds to 18.
// The two row heights added to the text width cover drawMenuItem's left column of 1.25 heights and
// its arrow inset of 0.6.
void LookAndFeelOverlay::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = (int) (50.5f * scale);
        // A standard row of 24 gives a separator of 12.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = SharedFonts::getRegularFont (14.0f * scale);

    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

void LookAndFeelOverlay::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                       int buttonY, int, int, juce::ComboBox& box)
{
    // The shape starts at the arrow button's corner but has the size of the whole box, and it
    // takes no highlighted form.
    drawButtonShape (g, (float) buttonX, (float) buttonY, (float) width, (float) height, false, isButtonDown,
                     box.isEnabled());
}

juce::Font LookAndFeelOverlay::getComboBoxFont (juce::ComboBox& box)
{
    // A box 16 high gets 13.6; from 18 up the cap of 15 holds, at every scale.
    return SharedFonts::getRegularFont (juce::jmin ((float) box.getHeight() * 0.85f, 15.0f));
}

juce::Label* LookAndFeelOverlay::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of the label.
    return new juce::Label (juce::String(), juce::String());
}

void LookAndFeelOverlay::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // At scale 1 this leaves a one-pixel margin: a box of 100 by 24 gives a label of 98 by 22. The
    // font is set again here because it depends on the box height.
    label.setBounds (1, 1, box.getWidth() - (int) (2.5f * scale), box.getHeight() - (int) (2.5f * scale));
    label.setFont (getComboBoxFont (box));
}

// The common label painting, also used by LfTextEditor. While a label is edited its text is left
// to the editor, and an enabled one gets its outline colour as frame. Otherwise the frame is
// black; disabling the label halves the alpha of the text but not that of the frame.
void LookAndFeelOverlay::drawFramedLabel (juce::Graphics& g, juce::Label& label, const juce::Font& font,
                                          float minimumHorizontalScale)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto area = label.getLocalBounds();

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        // Whole lines that fit, at least one: 40 pixels at a font height of 14 give 2, and 10
        // pixels still give 1.
        g.drawFittedText (label.getText(), area, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), minimumHorizontalScale);
        g.setColour (juce::Colours::black);
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds().toFloat(), 1.0f);
}

void LookAndFeelOverlay::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // getLabelFont is virtual, so a subclass's font is picked up here. A minimum scale of 1 rules
    // out squeezing long text.
    drawFramedLabel (g, label, getLabelFont (label), 1.0f);
}

juce::Font LookAndFeelOverlay::getLabelFont (juce::Label&)
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

// Paints just a two-pixel frame and an inner shadow. The positions and the slider style are
// ignored, so the picture is the same at any value.
void LookAndFeelOverlay::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    g.setColour (slider.findColour (juce::TextEditor::focusedOutlineColourId));
    g.drawRect (0, 0, width, height, 2);

    const auto shadow = slider.findColour (juce::TextEditor::shadowColourId).withMultipliedAlpha (0.75f);
    // The two extra rows move the lower edge of the four-pixel bevel half out of the slider.
    LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 4, shadow, shadow, true, true);
}

juce::Label* LookAndFeelOverlay::createSliderTextBox (juce::Slider& slider)
{
    // The vertical bar style does not count as a bar here.
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);

    auto* label = new ValueFieldLabel();
    // This size does not follow the scale.
    label->setFont (SharedFonts::getRegularFont (14.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setSize (50, 20);

    // The Label ids colour the resting text, and the TextEditor ids the editor that opens over it.
    // All are read from the slider once, at creation.
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    label->setColour (juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // A bar's editor stays see-through at 0.7 whatever the alpha of the slider's own background;
    // the other styles get an opaque one.
    label->setColour (juce::TextEditor::backgroundColourId, withAlphaFraction (background, bar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    return label;
}

// Fills the bar with a gradient and prints the window's name over a white copy one pixel lower.
// The icon and the active state are ignored, so an inactive window has the same bar.
void LookAndFeelOverlay::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                     int titleSpaceX, int, const juce::Image*, bool)
{
    const float s = scale;

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white, (float) (int) (6.5f * s),
                                                       juce::Colour (0xffd1d1d1), (float) (int) (32.5f * s)));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h * 2.0f, 0.0f);

    // Shows only where the bar is taller than 33 s.
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRoundedRectangle (0.5f, 33.0f * s + 0.5f, clamped ((float) w - 2.0f), (float) h * 2.0f, 0.0f);

    g.setFont (SharedFonts::getSemiboldFont (16.0f * s));
    const int textX = titleSpaceX + (int) (10.5f * s);

    g.setColour (juce::Colours::white);
    g.drawText (window.getName(), textX, 1, w, h, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff111111));
    g.drawText (window.getName(), textX, 0, w, h, juce::Justification::centredLeft, true);
}

juce::Button* LookAndFeelOverlay::createDocumentWindowButton (int buttonType)
{
    // With no minimise or maximise button made, positionDocumentWindowButtons places the close
    // button alone.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;

    juce::Path cross;
    cross.addLineSegment ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0.1f);
    cross.addLineSegment ({ 0.75f, 0.25f, 0.25f, 0.75f }, 0.1f);

    const juce::Colour colour (0xff050505);
    auto* button = new juce::ShapeButton ("close", colour, colour, colour);
    // The cross is defined within a unit square; setShape fits it to the button and keeps its
    // proportions. One colour for all three states means no change on hover or press.
    button->setShape (cross, true, true, false);
    return button;
}

void LookAndFeelOverlay::positionDocumentWindowButtons (juce::DocumentWindow&, int x, int y, int w, int h,
                                                        juce::Button*, juce::Button*, juce::Button* closeButton, bool)
{
    if (closeButton == nullptr)
        return;

    // For a bar 33 high at scale 1 the button is 29 by 12, ends 7 + 3 = 10 pixels before the right
    // edge and starts 11 below the top. The unnamed last argument, which asks for buttons on the
    // left, has no effect.
    const int buttonWidth = h - h / 8;
    const int buttonHeight = (int) ((float) h / 2.6f);
    closeButton->setBounds (x + w - buttonWidth - buttonWidth / 4 - (int) (3.5f * scale), y + buttonHeight - 1,
                            buttonWidth, buttonHeight);
}

juce::Rectangle<int> LookAndFeelOverlay::getTooltipBounds (const juce::String& text, juce::Point<int>,
                                                           juce::Rectangle<int>)
{
    // Only the size is used, so the colour does not matter here.
    const auto layout = layoutTooltipText (text, juce::Colours::black);
    return { 0, 0, (int) layout.getWidth(), (int) layout.getHeight() };
}

void LookAndFeelOverlay::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, { 0.0f, 0.0f, (float) width, (float) height });
}
