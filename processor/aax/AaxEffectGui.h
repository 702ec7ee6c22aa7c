#pragma once

#include <juce_graphics/juce_graphics.h>

class AaxEffectParameters;

// The host's window for one plug-in view while the host shows it.
class AaxViewContainer
{
public:
    virtual ~AaxViewContainer() = default;

    // The host's native window to put the view in (an X window on Linux); null when the host
    // shows no window of its own, and the view stays off the desktop.
    virtual void* getNativeWindow() = 0;

    // The plug-in asks for a new size of its view, in pixels; false when the host refuses it.
    virtual bool setViewSize (int width, int height) = 0;
};

// The object the host creates for each plug-in instance's user interface. The host calls it
// on the message thread only, and deletes it before the instance's parameter object.
class AaxEffectGui
{
public:
    virtual ~AaxEffectGui() = default;

    // Right after creation the host hands over the instance's parameter object.
    virtual void initialise (AaxEffectParameters& parameters) = 0;

    // The host opens the plug-in's window: the view is made in the container, which stays
    // valid until deleteViewContainer.
    virtual void createViewContainer (AaxViewContainer& container) = 0;

    // The host closes the window: the view goes.
    virtual void deleteViewContainer() = 0;

    // The view's size in pixels; empty while there is no view.
    virtual juce::Rectangle<int> getViewSize() const = 0;
};
