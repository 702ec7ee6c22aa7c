#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// How the control styles draw a label: an optional value-field picture from the top, an
// optional small grey bar, an optional shadow and the text, in that order, each text on one
// line with the label's justification and no horizontal squeezing. The label's own font and
// minimum horizontal scale are not used; the text is drawn even while the label is edited.
struct LabelLayout
{
    bool field = false;
    std::optional<juce::Rectangle<float>> bar;
    juce::Font font;
    juce::Rectangle<int> textArea;
    std::optional<juce::Rectangle<int>> shadowArea;
};

// Draws the layout at the interface scale: the bar in 0xff666666, the shadow in black at half
// the text's alpha factor, the text in the label's Label::textColourId; every alpha halved
// for a disabled label.
void drawLabelLayout (juce::Graphics& g, juce::Label& label, const LabelLayout& layout, float scale);

// Whether a click can edit the label: then the styles draw it as a value field.
bool isEditableLabel (const juce::Label& label);

// The layouts of the styles (left, right, top and bottom are the label's border):

// The base style's text over a shadow one pixel lower, both inside the border's width.
LabelLayout shadowedLabelLayout (const juce::Label& label, float scale, float fontHeight);

// The field with the text over the whole label.
LabelLayout editableLabelLayout (const juce::Label& label, float scale);

// The field with the text inside the border's width, one pixel from the top.
LabelLayout fieldLabelLayout (const juce::Label& label, float scale);

// The field, the bar (5 s, 5 s, 3 s, h - 11 s) and the text moved right by textInset and
// narrowed by textCut.
LabelLayout greySliderLabelLayout (const juce::Label& label, float scale, int textInset, int textCut);
