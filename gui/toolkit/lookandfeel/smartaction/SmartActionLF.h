#pragma once

#include "gui/toolkit/ScalableLookAndFeel.h"

// The look-and-feel of the Didud Era panel, from which the user learns, matches and fits the
// bands: raised glass push buttons in their own colour, glass tick boxes with a white tick, a
// dark popup menu, combo boxes and editable labels on a recessed field picture, shadowed light
// text for captions, the machined knob, a dark title bar and wrapped tooltips. It is the base
// of the panel's widget styles (SmartAction*LF), each of which changes a few of its operations.
//
// Every size is a multiple of `scale`; the field pictures come from the 125 % or 150 % set only
// at exactly those scales. All operations run on the message thread.
class SmartActionLF : public juce::ScalableLookAndFeel
{
public:
    SmartActionLF();
    ~SmartActionLF() override;

    // Always the regular text face, whatever the font's name or style.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float width, float height, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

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

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label& labelToPosition) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int width, int height, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // The style's default button font: Semibold 14, not scaled. drawButtonText calls it and
    // sets the height; the field-button style overrides it.
    virtual juce::Font getDefaultFont (juce::Button&);

    // The raised glass body in the base colour, into the float rectangle: a shadow, an outer
    // body, a rim and a face, each a vertical gradient in a rounded rectangle. Only the corner
    // sizes scale; the offsets of 1 to 4 px do not.
    void drawGlassButton (juce::Graphics&, float x, float y, float width, float height, bool highlighted, bool down,
                          bool enabled, juce::Colour base) const;

    // The tooltip text, centred and wrapped into balanced lines at most 360 px wide (scaled).
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

protected:
    // The set of embedded pictures the scale picks: 125 or 150 only at exactly 1.25 or 1.5,
    // 100 at every other scale.
    int getScaleClass() const noexcept;

    // The recessed field picture of the scale class, with the height its destination is given.
    struct FieldPicture
    {
        const char* data;
        int size;
        int height;
    };

    FieldPicture getFieldPicture() const noexcept;
};
