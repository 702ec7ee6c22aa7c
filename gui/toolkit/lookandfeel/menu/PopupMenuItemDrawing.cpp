/*
 * Paints one popup-menu row by cutting a working rectangle from its sides: first the icon or tick
 * column on the left, then the sub-menu strip and the text gap on the right. The text and the
 * shortcut share what remains, so moving a cut shifts the parts after it. A separator leaves early
 * and touches none of this. The item colour is set once in the graphics context and carries
 * through tick, triangle, text and shortcut.
 */
#include "gui/toolkit/lookandfeel/menu/PopupMenuItemDrawing.h"

#include "gui/toolkit/ColourAlpha.h"
#include "gui/toolkit/SharedFonts.h"

namespace
{
void drawSeparator (juce::Graphics& g, const PopupMenuItemStyle& style, const juce::Rectangle<int>& area)
{
    auto r = area.reduced (style.separatorInset, 0);
    const int height = juce::jmax (0, area.getHeight());

    // Puts the two lines in the middle of the row: rows 4 and 5 of a 10-pixel area.
    r.removeFromTop (juce::jmax (0, juce::jmin (height, height / 2 - 1)));

    g.setColour (style.separatorUpper);
    g.fillRect (r.removeFromTop (1));
    // In an area one pixel high nothing is cut above, the upper line takes the only row and this
    // one gets an empty rectangle.
    g.setColour (style.separatorLower);
    g.fillRect (r.removeFromTop (1));
}
} // namespace

void drawPopupMenuItemRow (juce::Graphics& g, juce::LookAndFeel_V4& lookAndFeel, const PopupMenuItemStyle& style,
                           const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                           bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour)
{
    if (isSeparator)
    {
        drawSeparator (g, style, area);
        return;
    }

    const float s = style.scale;
    auto colour = textColour != nullptr ? *textColour : lookAndFeel.findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        // Wins over a caller's textColour as well.
        colour = lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId);
    }

    // The inactive alpha replaces the colour's own (0.3 of full, by the plug-in's alpha rule).
    g.setColour (isActive ? colour : withAlphaFraction (colour, 0.3f));

    auto font = SharedFonts::getRegularFont (14.0f * s);
    const float maxFontHeight = (float) area.getHeight() / 1.3f;

    if (style.limitFontToArea && font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // A 24-pixel area leaves r 22 high, so the column is 27 wide; at scale 1 the inset of 4 gives
    // the icon 19 by 14 pixels.
    const auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced ((int) (4.5f * s)).toFloat();

    if (icon != nullptr)
    {
        // An icon replaces the tick, and its opacity of 1 keeps it undimmed in an inactive row.
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else if (isTicked)
    {
        // The qualified call takes the V4 tick even where the look-and-feel overrides
        // getTickShape.
        const auto tick = lookAndFeel.juce::LookAndFeel_V4::getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // Sized from the full 14 s font, also where the item font was lowered.
        const float arrow = 0.6f * SharedFonts::getRegularFont (14.0f * s).getAscent();
        const auto strip = r.removeFromRight ((int) arrow);
        const float x = (float) strip.getX();
        const float centreY = (float) (r.getY() + r.getHeight() / 2);

        juce::Path triangle;
        triangle.addTriangle (x, centreY - arrow * 0.5f, x, centreY + arrow * 0.5f, x + arrow * 0.6f, centreY);
        g.fillPath (triangle);
    }

    r.removeFromRight (style.textGap);

    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;

        if (style.shortcutFont.has_value())
        {
            // Used as it is, without the scale or the height limit.
            shortcutFont = *style.shortcutFont;
        }
        else
        {
            shortcutFont.setHeight (font.getHeight() * 0.75f);
            shortcutFont.setHorizontalScale (0.95f);
        }

        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r.toFloat(), juce::Justification::centredRight, true);
    }
}
