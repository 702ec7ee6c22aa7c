/*
 * Splits label drawing in two: the layout functions work out areas and fonts from the label and
 * the scale, and drawLabelLayout paints whatever parts the layout holds. A style picks one layout
 * function per label and passes the result on with the same scale. Layouts are built anew from the
 * label's current size and border, so nothing here needs updating after a resize.
 */
#include "gui/toolkit/lookandfeel/control/LabelLayout.h"

#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/StyleHelpers.h"
#include "gui/toolkit/lookandfeel/control/ControlImages.h"

void drawLabelLayout (juce::Graphics& g, juce::Label& label, const LabelLayout& layout, float scale)
{
    const double m = label.isEnabled() ? 1.0 : 0.5;
    const auto text = label.getText();
    const auto justification = label.getJustificationType();

    // The ends follow the scale itself, not its picture class: 10, 13 and 15 pixels at 1.0, 1.25
    // and 1.5, but 21 at 2.0.
    if (layout.field)
        drawControlImage (g, ControlImages::field, scale, { 0, 0, label.getWidth(), fieldImageHeight (scale) },
                          (int) (10.5f * scale), true);

    if (layout.bar.has_value())
    {
        g.setColour (withAlphaMultiplied (juce::Colour (0xff666666), m));
        g.fillRoundedRectangle (*layout.bar, 1.0f);
    }

    g.setFont (layout.font);

    if (layout.shadowArea.has_value())
    {
        // 0.5 * m gives alpha 0x80 for an enabled label and 0x40 for a disabled one.
        g.setColour (withAlphaMultiplied (juce::Colours::black, 0.5 * m));
        g.drawFittedText (text, *layout.shadowArea, justification, 1, 1.0f);
    }

    g.setColour (withAlphaMultiplied (label.findColour (juce::Label::textColourId), m));
    g.drawFittedText (text, layout.textArea, justification, 1, 1.0f);
}

bool isEditableLabel (const juce::Label& label)
{
    return label.isEditableOnSingleClick() || label.isEditableOnDoubleClick();
}

namespace
{
// (left, top, w - left - right, h - top - bottom) moved right by inset and narrowed by cut.
juce::Rectangle<int> insideBorder (const juce::Label& label, int top, int inset, int cut)
{
    // top is the final y and is not added to the border's top, which only lowers the height. With
    // borders of 5 left and right, a width of 60, inset 4 and cut 6 give x = 9 and width 44.
    const auto border = label.getBorderSize();
    return { border.getLeft() + inset, top, label.getWidth() - cut - border.getLeftAndRight(),
             label.getHeight() - border.getTopAndBottom() };
}
} // namespace

LabelLayout shadowedLabelLayout (const juce::Label& label, float scale, float fontHeight)
{
    LabelLayout layout;
    layout.font = SharedFonts::getRegularFont (fontHeight * scale);
    layout.textArea = insideBorder (label, 1, 0, 0);
    layout.shadowArea = insideBorder (label, 2, 0, 0);
    return layout;
}

LabelLayout editableLabelLayout (const juce::Label& label, float scale)
{
    LabelLayout layout;
    layout.field = true;
    layout.font = SharedFonts::getRegularFont (14.0f * scale);
    layout.textArea = label.getLocalBounds();
    return layout;
}

LabelLayout fieldLabelLayout (const juce::Label& label, float scale)
{
    LabelLayout layout;
    layout.field = true;
    layout.font = SharedFonts::getRegularFont (14.0f * scale);
    layout.textArea = insideBorder (label, 1, 0, 0);
    return layout;
}

LabelLayout greySliderLabelLayout (const juce::Label& label, float scale, int textInset, int textCut)
{
    LabelLayout layout;
    layout.field = true;
    // The bar ends 6 s above the label's bottom: at scale 1.5 and height 31 it starts at 7.5 and
    // is 14.5 high.
    layout.bar =
        juce::Rectangle<float> (5.0f * scale, 5.0f * scale, 3.0f * scale, (float) label.getHeight() - 11.0f * scale);
    layout.font = SharedFonts::getRegularFont (14.0f * scale);
    layout.textArea = insideBorder (label, 1, textInset, textCut);
    return layout;
}
