#include "gui/shell/editor/OrphanedPress.h"

namespace
{
// Follows one component to its end, keeping the last window it was in: a host may take the
// editor out of its window before deleting it (a VST2 host's editor goes so), and the window
// outlives it. Deletes itself with the component.
class PressEnderOnDeletion final : public juce::ComponentListener
{
public:
    explicit PressEnderOnDeletion (juce::Component& component) : lastPeer (component.getPeer())
    {
        component.addComponentListener (this);
    }

    void componentParentHierarchyChanged (juce::Component& component) override
    {
        if (auto* peer = component.getPeer())
            lastPeer = peer;
    }

    void componentBeingDeleted (juce::Component& component) override
    {
        auto* peer = component.getPeer();

        if (peer == nullptr && juce::ComponentPeer::isValidPeer (lastPeer))
            peer = lastPeer;

        if (peer != nullptr)
            endOrphanedPress (*peer, &component);

        component.removeComponentListener (this);
        delete this;
    }

private:
    juce::ComponentPeer* lastPeer = nullptr; // compared with the live ones before use
};
} // namespace

void endOrphanedPress (juce::ComponentPeer& peer, const juce::Component* going)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();

    if (! source.isDragging())
        return;

    if (auto* held = source.getComponentUnderMouse();
        held != nullptr && (going == nullptr || (held != going && ! going->isParentOf (held))))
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

void endPressWhenDeleted (juce::Component& component)
{
    new PressEnderOnDeletion (component);
}
