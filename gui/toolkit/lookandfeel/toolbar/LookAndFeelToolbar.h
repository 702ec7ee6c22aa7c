#pragma once

#include "gui/toolkit/ScalableLookAndFeel.h"

// The dark, bevelled style of the editor's toolbar: grey buttons of three stacked rounded
// rectangles with vertical gradients, white text over a soft shadow, a bevelled preset box
// whose list is a dark framed menu, rounded white text fields, and tooltips placed beside the
// mouse. The A/B and symbol styles derive from it and change only their toggle buttons.
class LookAndFeelToolbar : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelToolbar();
    ~LookAndFeelToolbar() override;

    // Every font resolves to the regular text typeface.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Draws the bevelled body and copies the box's menu colour into this look-and-feel, so the
    // list the box opens next is drawn in it.
    void drawComboBox (juce::Graphics&, int width, int height, bool, int, int, int, int, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Beside the mouse, not kept inside the parent area.
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> mousePosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // The regular font at 14, at every scale.
    virtual juce::Font getDefaultFont();

    // The bevelled body: an outer layer showing as a dark rim right and below, a middle layer
    // as a light edge top and left, an inner body darkening downwards, all from the base
    // colour's brightness. Gradients run from y = 0 whatever y is.
    void drawBevelShape (juce::Graphics&, float x, float y, float width, float height, bool pressed, bool enabled,
                         juce::Colour base);

    // The tooltip text: centred, wrapped by word into lines balanced within int (360.5 s)
    // pixels, in the regular font at 13 s.
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

protected:
    // Where the subclasses' toggle texts go: the shadow one pixel right of and below the text.
    static juce::Rectangle<int> textShadowArea (const juce::Button&);
    static juce::Rectangle<int> textArea (const juce::Button&);

    // Draws the text twice, in the shadow colour in the shadow area and in the colour in the
    // text area, both moved right by dx, centred on at most two lines.
    static void drawShadowedButtonText (juce::Graphics&, const juce::Button&, const juce::String& text,
                                        juce::Colour shadow, juce::Colour colour, int dx = 0);

    void drawBevelFor (juce::Graphics&, juce::Button&, bool pressed);
};
