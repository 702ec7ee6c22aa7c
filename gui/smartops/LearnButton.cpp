/*
 * Overrides the button's click hook, so left clicks reach JUCE's own listeners through the base
 * class while right clicks walk a separate array from its end.
 */
#include "gui/smartops/LearnButton.h"

LearnButton::LearnButton() : juce::TextButton (juce::String()) {}

LearnButton::~LearnButton() = default;

void LearnButton::addListener (Listener* listener)
{
    if (listener != nullptr)
        rightClickListeners.addIfNotAlreadyThere (listener);
}

void LearnButton::internalClickCallback (const juce::ModifierKeys& modifiers)
{
    if (modifiers.isLeftButtonDown())
    {
        juce::TextButton::internalClickCallback (modifiers);
        return;
    }

    if (! modifiers.isRightButtonDown())
        return;

    // Last registered first; a listener may delete the button.
    const juce::Component::SafePointer<LearnButton> self (this);

    for (int i = rightClickListeners.size(); --i >= 0;)
    {
        // A deleted button takes the array with it, so this test comes before the array is read.
        if (self == nullptr)
            return;

        if (i < rightClickListeners.size())
            rightClickListeners.getUnchecked (i)->learnButtonRightClicked (this);
    }
}
