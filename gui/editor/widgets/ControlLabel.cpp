/*
 * Keeps a caption in step with another component through two calls, one for position and one for
 * alpha and visibility.
 */
#include "gui/editor/widgets/ControlLabel.h"

#include "gui/editor/widgets/ScaledSize.h"

ControlLabel::ControlLabel (juce::Component& control) : component (&control)
{
    // Copied once: a later change of the control's name does not show.
    setText (control.getName(), juce::dontSendNotification);
    setEditable (false, false, false);
}

void ControlLabel::updateBounds()
{
    if (component == nullptr)
        return;

    const auto control = component->getBounds();
    const int height = scaledSize (20.0f, scale);
    // At 100 % and without offsets, a control at (50, 100) and 60 wide gets a label at (46, 81),
    // 68 by 20.
    setBounds (control.getX() - 4 + xOffset, control.getY() - (height - 1) + yOffset,
               std::max (0, control.getWidth() + 8), std::max (0, height));
}

void ControlLabel::followComponent()
{
    if (component == nullptr)
        return;

    if (getAlpha() != component->getAlpha())
        setAlpha (component->getAlpha());

    if (isVisible() != component->isVisible())
        setVisible (component->isVisible());
}
