#include "gui/toolkit/widgets/ComboSlider.h"

ComboSlider::ComboSlider() : juce::ComboBox (juce::String())
{
    setRepaintsOnMouseActivity (false);
    setPaintingIsUnclipped (true);
    setBufferedToImage (false);
}

bool ComboSlider::step (int direction)
{
    const int index = getSelectedItemIndex();

    if (direction > 0 && index + 1 < getNumItems())
    {
        setSelectedItemIndex (index + 1, juce::sendNotificationAsync);
        return true;
    }

    if (direction < 0 && index > 0)
    {
        setSelectedItemIndex (index - 1, juce::sendNotificationAsync);
        return true;
    }

    return false;
}

void ComboSlider::mouseExit (const juce::MouseEvent&)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != this && ! isParentOf (focused))
        popupOpened = false;
}

void ComboSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        // An index without an item gives id 0, which leaves nothing selected.
        setSelectedId (getItemId (defaultItemIndex), juce::sendNotificationAsync);
        defaultSelected = true;
    }

    // The framework's press handling is not run: a press never opens the list.
    changedByDrag = false;
    popupOpened = false;
    mouseIsDown = true;
    dragAnchor = e.getPosition();
    lastMousePosition = e.getPosition();
}

void ComboSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const int dy = e.getPosition().y - dragAnchor.y;

    if ((dy > dragStepPixels && step (1)) || (dy < -dragStepPixels && step (-1)))
    {
        dragAnchor = e.getPosition();
        changedByDrag = true;
    }

    lastMousePosition = e.getPosition();
}

void ComboSlider::mouseUp (const juce::MouseEvent& e)
{
    mouseIsDown = false;

    if (! changedByDrag && ! popupOpened && ! defaultSelected)
    {
        // The framework's press opens the list (asynchronously); its release handling then
        // lifts the pressed state, which would otherwise stay on.
        juce::ComboBox::mouseDown (e);
        juce::ComboBox::mouseUp (e);
        popupOpened = true;
        defaultSelected = false;
        return;
    }

    popupOpened = false;
    defaultSelected = false;
}

void ComboSlider::mouseDoubleClick (const juce::MouseEvent&) {}

void ComboSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only a notch passed on from a child (the box's text) steps: a wheel over the box itself
    // and a smooth (trackpad) wheel change nothing.
    if (! isEnabled() || wheel.deltaY == 0.0f || e.eventComponent == e.originalComponent)
        return;

    int direction = wheel.isSmooth ? 0 : (wheel.deltaY > 0.0f ? 1 : -1);

    // Turning a normal wheel up selects the previous item.
    if (! wheel.isReversed)
        direction = -direction;

    step (direction);
}
