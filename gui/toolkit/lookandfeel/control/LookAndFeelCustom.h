#pragma once

#include "gui/toolkit/ScalableLookAndFeel.h"
#include "gui/toolkit/lookandfeel/control/ControlImages.h"

// The look of the product editor's controls: rotary knobs and their value boxes, captions and
// editable value fields, text and toggle buttons drawn from embedded pictures, combo boxes,
// popup menus and the menu bar. It is the base of the seventeen slider, label and button
// styles, which change only a few of its drawings. Its colours are the reference table.
class LookAndFeelCustom : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelCustom();
    ~LookAndFeelCustom() override;

    // Every font resolves to the regular text typeface.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // No drop shadow for windows in this style.
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool) override;

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool, juce::MenuBarComponent&) override;

    // The field picture in three pieces with 10-pixel ends, at every scale; no arrow, no text.
    void drawComboBox (juce::Graphics&, int width, int height, bool, int, int, int, int, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Editable labels look like value fields; the others are text over a shadow one pixel
    // lower. The label's own font and minimum horizontal scale are not used.
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // The framework's track and thumb; the bar styles draw nothing.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float, float, float,
                           juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool, bool) override;

protected:
    // How an image toggle button is drawn: the picture sets and when the "on" set shows, the
    // caption font and where its shadow and text go.
    struct ImageToggle
    {
        const ControlImageSet* onImages = nullptr;
        const ControlImageSet* offImages = nullptr;
        bool onOnlyWhenEnabled = false;
        bool stretchCentreColumn = false;
        juce::Font font;
        juce::Rectangle<int> shadowArea;
        juce::Rectangle<int> textArea;
    };

    // A toggle caption's text area: (int (5.5 s), top, w - int (10.5 s), h - heightCut). Its
    // shadow lies one pixel right of and below it.
    juce::Rectangle<int> toggleTextArea (const juce::Button&, int top, int heightCut) const;

    // A disabled button's picture at 30 % opacity; the caption's shadow black at alpha 0x66
    // when on and enabled, else 0x33; the caption in the button's ToggleButton::textColourId,
    // unchanged when on and enabled, at 0x33 when off and disabled, else at 0x66.
    void drawImageToggle (juce::Graphics&, juce::ToggleButton&, const ImageToggle&);
};
