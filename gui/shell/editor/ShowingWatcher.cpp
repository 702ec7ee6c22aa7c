#include "gui/shell/editor/ShowingWatcher.h"

ShowingWatcher::ShowingWatcher (juce::Component& component, std::function<void()> onChange)
    : juce::ComponentMovementWatcher (&component), onShowingChanged (std::move (onChange))
{
}

void ShowingWatcher::componentPeerChanged()
{
    onShowingChanged();
}

void ShowingWatcher::componentVisibilityChanged()
{
    onShowingChanged();
}
