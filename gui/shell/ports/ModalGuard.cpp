#include "gui/shell/ports/ModalGuard.h"

ModalGuard::ModalGuard (juce::Component& guardedComponent) : guarded (guardedComponent)
{
    // Transparent, above every child the guarded component has or gets; a press on it moves
    // no keyboard focus.
    setOpaque (false);
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setInterceptsMouseClicks (true, false);

    guarded.addAndMakeVisible (*this);
    setBounds (guarded.getLocalBounds());
    guarded.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ModalGuard::~ModalGuard()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    guarded.removeComponentListener (this);
}

void ModalGuard::setRule (std::function<bool()> blockingRule, std::function<void()> onPress)
{
    blocking = std::move (blockingRule);
    onBlockedPress = std::move (onPress);
    refresh();
}

bool ModalGuard::isBlocking() const
{
    return blocking && blocking();
}

void ModalGuard::refresh()
{
    globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
}

bool ModalGuard::hitTest (int, int)
{
    return isBlocking();
}

void ModalGuard::mouseDown (const juce::MouseEvent&)
{
    if (onBlockedPress)
        onBlockedPress();
}

void ModalGuard::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        setBounds (guarded.getLocalBounds());
}

void ModalGuard::globalFocusChanged (juce::Component*)
{
    // The report comes after the change, maybe after others: what counts is the focus now.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && (focused == &guarded || guarded.isParentOf (focused)) && isBlocking())
        focused->giveAwayKeyboardFocus();
}
