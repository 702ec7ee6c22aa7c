#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Tells when a component starts or stops showing as far as the framework knows: it or one of
// its parents is made visible or invisible, or it moves into or out of a window. The parents
// are followed as they change. A host that hides the window it embedded the component in is
// not seen here: the framework is not told (ScreenVisibility asks the windowing system).
//
// Message thread only; the callback may not delete the component.
class ShowingWatcher : private juce::ComponentMovementWatcher
{
public:
    ShowingWatcher (juce::Component& watched, std::function<void()> onShowingChanged);

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    std::function<void()> onShowingChanged;

    JUCE_DECLARE_NON_COPYABLE (ShowingWatcher)
};
