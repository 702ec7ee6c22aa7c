#pragma once

#include "gui/toolkit/ScalableLookAndFeel.h"

// The light grey-and-white style of what is drawn over the editor: the overlay panels and
// their controls, the dialog window that carries an overlay (title bar and close button),
// alert boxes and tooltips. Buttons and combo boxes are raised rounded white shapes with a
// vertical grey face, tick boxes are round, texts have a one-pixel white copy beside them.
class LookAndFeelOverlay : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelOverlay();
    ~LookAndFeelOverlay() override;

    // The regular font at 14 s.
    virtual juce::Font getDefaultFont();

    // The raised rounded body that buttons, combo boxes and check boxes share: a translucent
    // shadow (and, unless pressed, a second one half a pixel lower right), a white rim and a
    // grey gradient face running from y = 2 to y = h - 4 of the component whatever x and y are.
    // A pressed body reaches one pixel lower. The enabled state does not change it.
    virtual void drawButtonShape (juce::Graphics&, float x, float y, float w, float h, bool isHighlighted, bool isDown,
                                  bool isEnabled);

    // One popup-menu item in a box of the size. The framework's menus do not call it; they draw
    // their items with the inherited drawPopupMenuItem.
    virtual void drawMenuItem (juce::Graphics&, int width, int height, bool isSeparator, bool isActive,
                               bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                               const juce::String& shortcutKeyText, juce::Image* image, const juce::Colour* textColour);

    // The tooltip text: left-justified, wrapped by word into lines balanced within
    // int (300.5 s) pixels, in the regular font at 14 s.
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

    // Every font resolves to the regular text typeface.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isHighlighted,
                               bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isHighlighted, bool isDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // The body starts at the arrow button's position with the size of the whole box.
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // A label that is not being edited always gets a one-pixel black frame.
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Only a frame: no track and no thumb.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    // A close button only; no minimise or maximise button.
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int x, int y, int w, int h, juce::Button* minimiseButton,
                                        juce::Button* maximiseButton, juce::Button* closeButton,
                                        bool positionTitleBarButtonsOnLeft) override;

    // At the origin of the parent, whatever the mouse position.
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

protected:
    // The label drawing of this style in the font and minimum horizontal scale given: the text
    // at half alpha when disabled, then a one-pixel frame, black unless the label is being
    // edited (then its outline colour).
    void drawFramedLabel (juce::Graphics&, juce::Label&, const juce::Font&, float minimumHorizontalScale);
};
