#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The popup-menu item row that the context-menu and toolbar styles share: separator lines, or
// a highlight bar, an icon or tick column on the left, a sub-menu triangle on the right, the
// item text and its shortcut. The two styles differ only in these settings.
struct PopupMenuItemStyle
{
    float scale = 1.0f;
    int separatorInset = 4;
    juce::Colour separatorUpper;
    juce::Colour separatorLower;

    // Lowers the item font to the area height / 1.3 when it is higher.
    bool limitFontToArea = true;

    // Removed from the right of the text area, after the sub-menu arrow.
    int textGap = 3;

    // The shortcut's font; without one, the item font at 0.75 of its height and horizontal
    // scale 0.95.
    std::optional<juce::Font> shortcutFont;
};

// Draws one item into its area with the menu colours of the look-and-feel (textColourId,
// highlightedTextColourId, highlightedBackgroundColourId) and the V4 tick. An inactive item is
// drawn at alpha 0.3 whatever its colour's own alpha.
void drawPopupMenuItemRow (juce::Graphics& g, juce::LookAndFeel_V4& lookAndFeel, const PopupMenuItemStyle& style,
                           const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                           bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour);
