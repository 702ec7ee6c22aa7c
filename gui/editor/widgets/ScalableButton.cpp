/*
 * Stores the scale and asks for a new layout only when it changes.
 */
#include "gui/editor/widgets/ScalableButton.h"

ScalableButton::ScalableButton() : juce::Button ({}) {}

void ScalableButton::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;
    dirty = true;
    resized();
}
