/*
 * Paints the controls of a JUCE look-and-feel from glass bodies, field pictures and shadowed text,
 * mostly sized from the inherited `scale` at the moment of the call. The constructor applies a
 * colour table built at compile time; the drawing methods then read colours either from this
 * object or through the component being drawn. Push buttons and tick boxes meet in
 * drawGlassButton, combo boxes and editable labels in getFieldPicture. Tooltips are measured and
 * painted through the same layoutTooltipText, so the bounds and the text wrap alike. Throughout, a
 * shadow is painted before the text that covers it.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"

#include "BinaryData.h"
#include "gui/toolkit/ColourAlpha.h"
#include "gui/toolkit/ColourTable.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/ReferenceColourTable.h"
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/widgets/ValueFieldLabel.h"

namespace
{
constexpr std::uint32_t resizableWindowBackgroundColourId = 0x1005700;
constexpr std::uint32_t documentWindowTextColourId = 0x1005701;
constexpr std::uint32_t labelTextWhenEditingColourId = 0x1000284;

// Values are 0xAARRGGBB. The highlight 0x99222222 has alpha 153 of 255, so at 60 % it tints the
// menu background and does not hide it.
constexpr ColourRow changedRows[] = {
    { 0x1000100, 0xff424242 }, // TextButton::buttonColourId
    { 0x1000200, 0xffffffff }, // TextEditor::backgroundColourId
    { 0x1000700, 0xff323232 }, // PopupMenu::backgroundColourId
    { 0x1000601, 0xffffffff }, // PopupMenu::headerTextColourId
    { 0x1000900, 0x99222222 }, // PopupMenu::highlightedBackgroundColourId
    { 0x1001300, 0xff424242 }, // Slider::thumbColourId
    { 0x1001500, 0xff000000 }, // Slider::textBoxBackgroundColourId
    { 0x1003210, 0x20000000 }, // Toolbar::separatorColourId
};

// The reference rows without Label::textWhenEditingColourId (that id keeps the V4 value), with
// DocumentWindow::textColourId right after ResizableWindow::backgroundColourId, then the
// changed values.
constexpr std::array<ColourRow, 98> makeColourTable()
{
    // One row is dropped and one added, so with each of the two ids present once, 98 is also the
    // row count of the reference table. A longer result would write past the array, which a
    // constant expression rejects at compile time.
    std::array<ColourRow, 98> table {};
    std::size_t count = 0;

    for (const auto& row : referenceColourTable)
    {
        if (row.id == labelTextWhenEditingColourId)
            continue;

        table[count++] = row;

        if (row.id == resizableWindowBackgroundColourId)
            table[count++] = { documentWindowTextColourId, 0xffffffff };
    }

    return withColourRows (table, changedRows);
}

constexpr auto colourTable = makeColourTable();
// Rows are filled from the front without gaps, so a result that is too short leaves a zero id at
// the end, and checking the last row is enough.
static_assert (colourTable.back().id != 0, "every row of the table is filled");

// The tick box's pink, slightly desaturated.
juce::Colour tickBoxColour()
{
    return juce::Colour (0xffcc0066).withMultipliedSaturation (0.95f);
}

juce::Font regular (float height)
{
    return SharedFonts::getRegularFont (height);
}
juce::Font semibold (float height)
{
    return SharedFonts::getSemiboldFont (height);
}

// 1.0 for an enabled component, 0.5 for a disabled one: the factor dimming its text.
float enabledFactor (const juce::Component& component)
{
    return component.isEnabled() ? 1.0f : 0.5f;
}
} // namespace

SmartActionLF::SmartActionLF()
{
    // Base constructors run first, so a derived style starts with this table in place and can
    // change single colours in its own constructor.
    applyColourTable (*this, colourTable);
}

SmartActionLF::~SmartActionLF() = default;

juce::Typeface::Ptr SmartActionLF::getTypefaceForFont (const juce::Font&)
{
    return SharedFonts::getRegularTypeface();
}

juce::Font SmartActionLF::getDefaultFont (juce::Button&)
{
    return semibold (14.0f);
}

int SmartActionLF::getScaleClass() const noexcept
{
    // Both literals are exact in binary floating point, so == is reliable for a scale set to 1.25f
    // or 1.5f. A scale of 1.3 or 2.0 falls through to 100.
    return scale == 1.5f ? 150 : (scale == 1.25f ? 125 : 100);
}

SmartActionLF::FieldPicture SmartActionLF::getFieldPicture() const noexcept
{
    // The heights are 21 px times the class's scale, cut to whole pixels: 26.25 gives 26 and 31.5
    // gives 31. Only drawLabel uses the height; drawComboBox fills the box's own height.
    switch (getScaleClass())
    {
        case 150:
            return { BinaryData::touch_display_background_150_png, BinaryData::touch_display_background_150_pngSize,
                     31 };
        case 125:
            return { BinaryData::touch_display_background_125_png, BinaryData::touch_display_background_125_pngSize,
                     26 };
        default:
            return { BinaryData::touch_display_background_png, BinaryData::touch_display_background_pngSize, 21 };
    }
}

void SmartActionLF::drawGlassButton (juce::Graphics& g, float x, float y, float width, float height, bool highlighted,
                                     bool down, bool enabled, juce::Colour base) const
{
    const float s = scale;

    // Pair 1 colours the outer body, pair 2 the rim and pair 3 the face, each from top to bottom.
    // JUCE caps brightness at 1: the tick box pink has brightness 0.8, so its rim top would be
    // 1.04 and becomes 1, while its face runs from 0.8 to 0.4.
    auto top1 = base.withMultipliedBrightness (0.95f);
    auto bottom1 = base.withMultipliedBrightness (0.475f);
    auto top2 = base.withMultipliedBrightness (1.3f).withMultipliedSaturation (0.8f);
    auto bottom2 = base.withMultipliedBrightness (1.04f).withMultipliedSaturation (0.8f);
    auto top3 = base;
    auto bottom3 = base.withMultipliedBrightness (0.5f);

    // Pressed wins over highlighted: with both flags set, all six colours darken and the face gets
    // no extra light. A highlight alone changes only the face.
    if (down)
    {
        for (auto* colour : { &top1, &bottom1, &top2, &bottom2, &top3, &bottom3 })
            *colour = colour->withMultipliedBrightness (0.7f);
    }
    else if (highlighted)
    {
        top3 = top3.withMultipliedBrightness (1.2f);
        bottom3 = bottom3.withMultipliedBrightness (1.2f);
    }

    // Applied on top of the pressed or highlighted factors, so a disabled pressed button keeps 0.7
    // * 0.5 = 0.35 of its brightness. The outer body's top colour turns half transparent instead
    // of darker.
    if (! enabled)
    {
        top1 = top1.withMultipliedAlpha (0.5f);

        for (auto* colour : { &bottom1, &top2, &bottom2, &top3, &bottom3 })
            *colour = colour->withMultipliedBrightness (0.5f);
    }

    // Fills with whatever colour or gradient is current, so the fill must be set before each call.
    const auto roundedRectangle = [&g] (float rx, float ry, float rw, float rh, float corner) {
        juce::Path path;
        path.addRoundedRectangle (rx, ry, rw, rh, corner);
        g.fillPath (path);
    };

    // Both end points have x = 0, which makes the gradient vertical. The y values are in the
    // component's coordinates, so they must include the button's own y.
    const auto verticalGradient = [&g] (juce::Colour from, float y1, juce::Colour to, float y2) {
        g.setGradientFill (juce::ColourGradient (from, 0.0f, y1, to, 0.0f, y2, false));
    };

    // Painted back to front, each layer leaving a strip of the one below. For a 100 x 20 button at
    // the origin the shadow spans 1 to 100 across and 1 to 20 down, the body 1 to 99 and 1 to 19,
    // the rim 1 to 97 and 1 to 18, the face 2 to 98 and 2 to 18. The rim therefore shows at the
    // left and top, the body and shadow at the right and bottom.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    roundedRectangle (x + 1.0f, y + 1.0f, width - 1.0f, height - 1.0f, 2.6f * s);

    verticalGradient (top1, y + 1.0f, bottom1, y + height - 2.0f);
    roundedRectangle (x + 1.0f, y + 1.0f, width - 2.0f, height - 2.0f, 2.0f * s);

    verticalGradient (top2, y + 1.0f, bottom2, y + height - 4.0f);
    roundedRectangle (x + 1.0f, y + 1.0f, width - 4.0f, height - 3.0f, 2.0f * s);

    verticalGradient (top3, y + 2.0f, bottom3, y + height - 4.0f);
    roundedRectangle (x + 2.0f, y + 2.0f, width - 4.0f, height - 4.0f, 2.0f * s);
}

juce::TextLayout SmartActionLF::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centred);
    attributed.append (text, regular (14.0f * scale), colour);

    juce::TextLayout layout;
    // The wrapping width is cut to whole pixels: 360 at scale 1, 450 at 1.25 and 540 at 1.5. Font
    // and width grow together, so line breaks stay much the same between scales.
    layout.createLayoutWithBalancedLineLengths (attributed, (float) (int) (360.5f * scale));
    return layout;
}

void SmartActionLF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawGlassButton (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(),
                     shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, button.isEnabled(), backgroundColour);
}

void SmartActionLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // getDefaultFont is virtual, so a derived style can change the face here, but its height is
    // always replaced, for example by 17.5 at scale 1.25.
    g.setFont (getDefaultFont (button).withHeight (14.0f * scale));

    const int w = button.getWidth();
    const int h = button.getHeight();
    // The indent shrinks on low buttons so that some height remains for the text: a 10 px button
    // gets 3 and keeps 4 px, a 20 px button gets 4 and keeps 12 px.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));

    // The shadow lies one pixel right of and below the text and must come first, or it would cover
    // it. The final 0 lets JUCE squeeze long text down to its default limit over at most two
    // lines.
    g.setColour (juce::Colour (0x55000000));
    g.drawFittedText (button.getButtonText(), 2, yIndent + 1, w - 2, h - 2 * yIndent, juce::Justification::centred, 2,
                      0.0f);

    const auto textColourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // The colour is looked up on the button and then in its look-and-feel; false keeps parent
    // components out of the search.
    g.setColour (button.findColour (textColourId, false).withMultipliedAlpha (enabledFactor (button)));
    g.drawFittedText (button.getButtonText(), 1, yIndent, w - 2, h - 2 * yIndent, juce::Justification::centred, 2,
                      0.0f);
}

void SmartActionLF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool shouldDrawButtonAsDown)
{
    const float s = scale;

    // The box is always drawn as highlighted, so it stays bright unless pressed.
    drawTickBox (g, button, 0.0f, 0.0f, 18.0f * s, 18.0f * s, button.getToggleState(), button.isEnabled(), true,
                 shouldDrawButtonAsDown);

    g.setFont (regular (14.0f * s));

    // Each term is cut to whole pixels on its own: at scale 1, x0 = 18 + 3 = 21 and x1 = 25; at
    // 1.5, x0 = 27 + 5 = 32 and x1 = 38.
    const int x0 = (int) (18.0f * s) + (int) (3.5f * s);
    const int x1 = x0 + (int) (4.5f * s);
    const int w = button.getWidth();
    const int h = button.getHeight();
    const float m = enabledFactor (button);

    // A disabled button halves both factors, the shadow's from 0.7 to 0.35 and the text's from 1
    // to 0.5, so the two keep their ratio.
    g.setColour (withAlphaFraction (juce::Colours::black, 0.7f * m));
    g.drawFittedText (button.getButtonText(), x1 + 1, 2, w - x0, h, juce::Justification::centredLeft, 10, 0.0f);

    g.setColour (withAlphaFraction (button.findColour (juce::ToggleButton::textColourId, false), m));
    g.drawFittedText (button.getButtonText(), x1, 1, w - x0, h, juce::Justification::centredLeft, 10, 0.0f);
}

void SmartActionLF::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    // Only the width changes, and it follows the button's height: at 20 px the measuring font is
    // 12 px high and 20 + 8 px are added to the text width; from 24 px up the tick part stays at
    // 24.
    const int h = button.getHeight();
    const juce::Font font (juce::jmin (13.0f, 0.6f * (float) h));
    const int tickWidth = juce::jmin (24, h);

    button.setSize (font.getStringWidth (button.getButtonText()) + tickWidth + 8, h);
}

void SmartActionLF::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float width,
                                 float height, bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                                 bool shouldDrawButtonAsDown)
{
    // The glass starts 3 px below y, so an 18 px box at y = 0 reaches down to 21. A toggle button
    // lower than that clips it.
    drawGlassButton (g, x, y + 3.0f, width, height, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown,
                     component.isEnabled(), tickBoxColour());

    // A disabled box shows no tick even when it is ticked; only the dimmed glass remains.
    if (! (ticked && isEnabled))
        return;

    // The glyph gets the box grown by r on every side, so that it may stand out over the edges.
    // For an 18 px box at scale 1 the white tick's area is 38 px square with its centre at (x +
    // 10, y + 10), one pixel right of and two above the centre of the glass.
    const float r = 10.0f * scale;
    const float areaWidth = juce::jmax (0.0f, width + 2.0f * r);
    const float areaHeight = juce::jmax (0.0f, height + 2.0f * r);

    // A dark copy one pixel right of and below the white tick.
    g.setColour (juce::Colour (0x99000000));
    drawIconGlyph (g, IconGlyph::ok, 13.0f * scale, { x - r + 2.0f, y + 3.0f - r - 1.0f, areaWidth, areaHeight });
    g.setColour (juce::Colours::white);
    drawIconGlyph (g, IconGlyph::ok, 13.0f * scale, { x - r + 1.0f, y + 3.0f - r - 2.0f, areaWidth, areaHeight });
}

void SmartActionLF::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&)
{
    // The background comes from this look-and-feel, so a colour set on a single editor does not
    // change it. The outline below does ask the editor first.
    g.fillAll (findColour (juce::TextEditor::backgroundColourId));
}

void SmartActionLF::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The outline is the same with or without keyboard focus; only a disabled editor goes without.
    if (! editor.isEnabled())
        return;

    g.setColour (editor.findColour (juce::TextEditor::outlineColourId, false));
    g.drawRect (0, 0, width, height, 1);
}

void SmartActionLF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto area = juce::Rectangle<int> (width, height).toFloat();
    const float w = (float) width;
    const float h = (float) height;

    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (area);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
    g.drawRect (area, 1.0f);

    // The light lines go over the dark frame at the top and left, which makes the menu look
    // raised. They are centred on the edge, so half of their thickness falls outside the menu. The
    // left line starts at 1 to stay clear of the top line in the corner.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    g.drawLine (0.0f, 0.0f, w, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, h - 1.0f, 1.0f);
}

void SmartActionLF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour* textColour)
{
    const float s = scale;

    if (isSeparator)
    {
        auto r = area.reduced ((int) (15.5f * s), 0);
        // The line sits just above the middle; an item lower than two rows keeps it inside.
        r.removeFromTop (juce::jmax (0, r.getHeight() / 2 - 1));

        // A dark row with a light row right below reads as a groove. In an item 10 px high, 4 px
        // are removed above, so they take rows 4 and 5 counted from 0.
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x22ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A colour passed for the item beats the theme's text colour, but the highlighted text colour
    // below replaces both.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    // setOpacity alters the colour that is current, so it must follow setColour. No colour is set
    // after this, so tick, arrow, text and shortcut of an inactive item are all dimmed alike.
    if (! isActive)
        g.setOpacity (0.3f);

    const auto font = regular (14.0f * s);
    g.setFont (font);

    // The column is cut off even when there is neither icon nor tick, so the texts of all items
    // line up. An item 24 px high leaves r 22 px, giving a column of 22 * 5 / 4 = 27 px and, at
    // scale 1, an icon area of 19 x 14. jmin keeps the column inside a very narrow item.
    const auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight() * 5 / 4))
                              .toFloat()
                              .reduced ((float) (int) (4.5f * s));

    // An icon takes the place of the tick, so a ticked item with an icon shows only the icon. It
    // is drawn at opacity 1 for inactive items too.
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // The arrow's strip is removed from r, which keeps the text and shortcut to its left. With
        // an ascent of 10 px, a is 6: the strip is 6 px wide and the triangle 3.6 px wide and 6 px
        // high.
        const float a = 0.6f * font.getAscent();
        const float x = (float) r.removeFromRight (juce::jmin (r.getWidth(), (int) a)).getX();
        const float cy = (float) (r.getY() + r.getHeight() / 2);

        juce::Path arrow;
        arrow.addTriangle (x, cy - a * 0.5f, x, cy + a * 0.5f, x + 0.6f * a, cy);
        g.fillPath (arrow);
    }

    // Text and shortcut share what is left of r, one aligned left and the other right, so the
    // item's width must have room for both.
    r.removeFromRight (juce::jmin (r.getWidth(), (int) (3.5f * s)));

    g.setFont (font);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (regular (11.0f * s));
        g.drawText (shortcutKeyText, r.toFloat(), juce::Justification::centredRight, true);
    }
}

juce::Font SmartActionLF::getPopupMenuFont()
{
    return regular (14.0f * scale);
}

void SmartActionLF::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    const float w = (float) width;
    const float h = (float) height;

    // The background is solid from the middle to the menu's outer edge and fades to nothing
    // towards the items, downwards for the upper arrow and upwards for the lower one, so that
    // items seem to slide under it.
    g.setGradientFill (juce::ColourGradient (background, 0.0f, h * 0.5f, background.withAlpha ((juce::uint8) 0), 0.0f,
                                             isScrollUpArrow ? h : 0.0f, false));
    g.fillRect (1, 1, width - 2, height - 2);

    // y1 is the triangle's base and y2 its tip. With w = 100 and h = 20 the base runs from 44 to
    // 56; the up arrow has its base at 12 and tip at 6, the down arrow the reverse.
    const float hw = w * 0.5f;
    const float arrowWidth = h * 0.3f;
    const float y1 = h * (isScrollUpArrow ? 0.6f : 0.3f);
    const float y2 = h * (isScrollUpArrow ? 0.3f : 0.6f);

    juce::Path arrow;
    arrow.addTriangle (hw - arrowWidth, y1, hw + arrowWidth, y1, hw, y2);

    g.setColour (withAlphaFraction (findColour (juce::PopupMenu::textColourId), 0.5f));
    g.fillPath (arrow);
}

void SmartActionLF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A menu without a standard height passes 0 or less, and the separator then gets 10 px; a
        // standard height of 24 gives 12.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    // Items follow the font at the scale, whatever height the menu suggests.
    const auto font = regular (14.0f * scale);
    idealHeight = juce::roundToInt (font.getHeight() * 1.5f);
    // The extra width pays for the icon column, the arrow and the margins of drawPopupMenuItem. A
    // 14 px font gives a height of 21 and 42 extra pixels, of which the icon column takes (21 - 2)
    // * 5 / 4 = 23.
    idealWidth = font.getStringWidth (text) + 2 * idealHeight;
}

void SmartActionLF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    // Only the field picture is painted here, over the whole box; the button rectangle is ignored.
    // The text belongs to the label from createComboBoxTextBox, which drawLabel paints.
    const int end = (int) (10.5f * scale);
    const auto field = getFieldPicture();

    g.setOpacity (box.isEnabled() ? 1.0f : 0.5f);
    drawEmbeddedImage (g, field.data, field.size, { 0, 0, width, height }, { end, 0, end, 0 }, false);
}

juce::Font SmartActionLF::getComboBoxFont (juce::ComboBox&)
{
    return regular (14.0f * scale);
}

juce::Label* SmartActionLF::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of the label. Its bounds and font are set later by
    // positionComboBoxText.
    return new juce::Label (juce::String(), juce::String());
}

void SmartActionLF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // At scale 1 the label starts at x = 2 and is 4 px narrower than the box; at 1.5 it starts at
    // 3 and is 6 px narrower. One pixel stays free above and below.
    label.setBounds ((int) (2.5f * scale), 1, box.getWidth() - (int) (4.5f * scale), box.getHeight() - 2);
    label.setFont (regular (14.0f * scale));
}

void SmartActionLF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const int w = label.getWidth();
    const int h = label.getHeight();
    const float m = enabledFactor (label);
    const auto justification = label.getJustificationType();
    const auto text = label.getText();

    g.setFont (regular (14.0f * scale));

    // Either single-click or double-click editing makes a label editable. Such a label gets the
    // field picture and plain text over its whole bounds; the others get shadowed text inside
    // their border.
    if (label.isEditable())
    {
        const int end = (int) (10.5f * scale);
        const auto field = getFieldPicture();
        // The picture keeps the height of its scale class, 21 px at scale 1, whatever the label's
        // height, while the text is placed within h.
        drawEmbeddedImage (g, field.data, field.size, { 0, 0, w, field.height }, { end, 0, end, 0 }, true);

        g.setColour (label.findColour (juce::Label::textColourId, false).withMultipliedAlpha (m));
        g.drawFittedText (text, 0, 0, w, h, justification, 1, 1.0f);
        return;
    }

    const auto border = label.getBorderSize();
    const int textWidth = w - border.getLeftAndRight();
    const int textHeight = h - border.getTopAndBottom();

    // This shadow lies straight below the text, one pixel down with no sideways shift. The final 1
    // in the text calls forbids squeezing, so a text that is too wide ends in an ellipsis.
    g.setColour (juce::Colours::black.withMultipliedAlpha (0.5f * m));
    g.drawFittedText (text, border.getLeft(), 2, textWidth, textHeight, justification, 1, 1.0f);

    g.setColour (label.findColour (juce::Label::textColourId, false).withMultipliedAlpha (m));
    g.drawFittedText (text, border.getLeft(), 1, textWidth, textHeight, justification, 1, 1.0f);
}

juce::Font SmartActionLF::getLabelFont (juce::Label&)
{
    return regular (14.0f * scale);
}

void SmartActionLF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                      juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The background is all that is painted: no track and no thumb, so the slider's position does
    // not show here.
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId, false));
}

void SmartActionLF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                      juce::Slider& slider)
{
    // The three position arguments are unused; the knob helper is handed the slider itself.
    drawRotaryKnob (g, x, y, width, height, height, slider, scale);
}

juce::Label* SmartActionLF::createSliderTextBox (juce::Slider& slider)
{
    // A LinearBar slider has its text box lying over the bar, so the label is transparent there
    // and the editor's background gets the factor 0.7. LinearBarVertical does not count as a bar
    // here.
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto sliderColour = [&slider] (int id) { return slider.findColour (id, false); };
    const auto textBoxBackground = sliderColour (juce::Slider::textBoxBackgroundColourId);

    // The slider that asked for the text box takes ownership of it.
    auto* label = new ValueFieldLabel();
    label->setFont (regular (14.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, sliderColour (juce::Label::textColourId));
    label->setColour (juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : textBoxBackground);
    // The label shows Label::textColourId as found through the slider, while its editor uses
    // Slider::textBoxTextColourId, so the text can change colour when editing starts.
    label->setColour (juce::Label::outlineColourId, sliderColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::textColourId, sliderColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId, withAlphaFraction (textBoxBackground, bar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, sliderColour (juce::Slider::textBoxOutlineColourId));
    // Cut to whole pixels: 50 x 20 at scale 1, 63 x 25 at 1.25.
    label->setSize ((int) (50.5f * scale), (int) (20.5f * scale));
    return label;
}

void SmartActionLF::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int width, int height,
                                                int, int titleSpaceW, const juce::Image*, bool)
{
    const float s = scale;
    const auto font = semibold (24.0f * s);
    const auto name = window.getName();
    // A name wider than the title space is limited to it and ends in an ellipsis. The title always
    // starts at x0; the icon, the given title x and the left-aligned flag play no part.
    const int tw = juce::jmin (font.getStringWidth (name), titleSpaceW);
    const int x0 = (int) (13.5f * s);

    g.setColour (juce::Colour (0xff272727));
    g.fillRect (0, 0, width, height);

    g.setFont (font);
    g.setColour (juce::Colours::black);
    // The text area is as high as the bar but starts 5 px times the scale lower, so the title sits
    // below the bar's middle.
    g.drawText (name, x0 + 1, (int) (5.0f * s + 1.0f), tw, height, juce::Justification::centredLeft, true);
    g.setColour (window.findColour (juce::DocumentWindow::textColourId, false));
    g.drawText (name, x0, (int) (5.0f * s), tw, height, juce::Justification::centredLeft, true);

    // Top, right and left edges; the bar's bottom edge joins the window's content.
    const float w = (float) width;
    const float h = (float) height;
    g.setColour (juce::Colour (0xff343434));
    // Coordinates at half pixels make a line of thickness 1 cover exactly one pixel row or column,
    // so the edges stay sharp.
    g.drawLine (0.5f, 0.5f, w + 0.5f, 0.5f);
    g.drawLine (w - 0.5f, 0.5f, w - 0.5f, h + 0.5f);
    g.drawLine (0.5f, 0.5f, 0.5f, h + 0.5f);
}

juce::Button* SmartActionLF::createDocumentWindowButton (int buttonType)
{
    // Requests for a minimise or maximise button get null, so only the close button is created.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;

    // The cross is drawn in a unit square, so 0.35 is a thickness relative to its side; the button
    // scales the shape to its size later.
    juce::Path cross;
    cross.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.35f);
    cross.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.35f);

    // Normal, hovered and pressed share one red and differ only in opacity: about 50, 84 and 97 %.
    auto* button = new juce::ShapeButton ("close", juce::Colour (0x7fff3333), juce::Colour (0xd7ff3333),
                                          juce::Colour (0xf7ff3333));
    button->setShape (cross, true, true, true);
    return button;
}

juce::Rectangle<int> SmartActionLF::getTooltipBounds (const juce::String& tipText, juce::Point<int>,
                                                      juce::Rectangle<int>)
{
    // The colour has no influence on the size, so any will do. A text of 100 x 17 px at scale 1
    // gives 116 x 25. The origin is always 0, 0: only the size follows from the tip, and the
    // pointer position and parent area are ignored.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    return { 0, 0, (int) (layout.getWidth() + 16.0f * scale), (int) (layout.getHeight() + 8.0f * scale) };
}

void SmartActionLF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // With the same text and scale this wraps exactly as it was measured, and centring spreads the
    // added 16 x 8 px evenly around the text.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<int> (width, height).toFloat());
}
