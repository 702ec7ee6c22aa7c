/*
 * Keeps a combo box and its contextMenuLookAndFeel at one scale.
 */
#include "gui/shell/PresetComboBox.h"

PresetComboBox::PresetComboBox() : juce::ComboBox (juce::String())
{
    setRepaintsOnMouseActivity (false);
    setPaintingIsUnclipped (true);
}

PresetComboBox::~PresetComboBox() = default;

void PresetComboBox::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;
    // Called directly, as storing a scale does not change the bounds and so triggers no layout.
    resized();
}

void PresetComboBox::resized()
{
    juce::ComboBox::resized();
    contextMenuLookAndFeel.scale = scale;
}
