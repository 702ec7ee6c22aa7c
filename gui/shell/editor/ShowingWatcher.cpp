/*
 * Passes changes of window and of visibility to one callback, which is called unchecked and must
 * be set.
 */
#include "gui/shell/editor/ShowingWatcher.h"

ShowingWatcher::ShowingWatcher (juce::Component& watched, std::function<void()> onChange)
    : juce::ComponentMovementWatcher (&watched), onShowingChanged (std::move (onChange))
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
