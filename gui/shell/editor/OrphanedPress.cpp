#include "gui/shell/editor/OrphanedPress.h"

void endOrphanedPress (juce::ComponentPeer& peer)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();

    if (! source.isDragging() || source.getComponentUnderMouse() != nullptr)
        return;

    auto& modifiers = juce::ModifierKeys::currentModifiers;
    modifiers = modifiers.withoutMouseButtons();

    // At the framework's place for a pointer off every window, which no component contains and
    // which is not kept as the pointer's last position.
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                           peer.globalToLocal (juce::MouseInputSource::offscreenMousePos), modifiers,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
}
