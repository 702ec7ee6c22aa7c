#pragma once

#include "tests/host/RawVst2Effect.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

// A VST2 plug-in's window as Linux DAWs make it: a container X window of the host's own, the
// editor opened into it, and the host's loop, which gives the editor its idle calls and resizes
// the container (and nothing else) to the size the plug-in last asked for through sizeWindow, on
// its next turn. The container is magenta, so that any of it the editor leaves uncovered shows.
// The loop turns every 10 ms unless told otherwise (Ardour's turns every 40 ms).
class Vst2DawWindow
{
public:
    // Opens the editor into a container at the place on the screen.
    Vst2DawWindow (rawvst2::Host& host, juce::Point<int> topLeft, int idlePeriodMilliseconds = 10);
    ~Vst2DawWindow();

    Vst2DawWindow (const Vst2DawWindow&) = delete;
    Vst2DawWindow& operator= (const Vst2DawWindow&) = delete;

    // Closes the editor as hosts do when the user closes their plug-in window: effEditClose, then
    // the container destroyed with every window inside it. The loop turns no more. After the host
    // closed the effect with its editor open, only the container goes.
    void close();

    // The host hides its window with the editor in it, or shows it again, as a DAW does when the
    // user closes or minimises its plug-in window without closing the editor: the container is
    // unmapped or mapped, and the idle calls go on.
    void setShown (bool shown);

    // One turn of the host's loop.
    void idle();

    // Turns the loop until the condition holds or the timeout passes; true when it held.
    bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds);
    void runFor (int milliseconds);

    // The container's X window and its place on the screen.
    unsigned long getContainer() const { return container; }
    juce::Rectangle<int> getContainerArea() const;

    // From now on the container lists WM_TAKE_FOCUS among its protocols and, on its loop's next
    // turn, answers that message as GUI toolkits do: by giving the keyboard focus to a window of
    // its own inside it (a one-pixel child, its focus window), never to the editor's.
    void answerFocusMessages();
    unsigned long getFocusWindow() const { return focusWindow; }

    static constexpr juce::uint32 containerColour = 0xffff00ff;

private:
    rawvst2::Host& host;
    void* display = nullptr;
    unsigned long container = 0;
    unsigned long focusWindow = 0;
    int idlePeriod = 10;
    int wantedWidth = 0, wantedHeight = 0;
    bool resizeWanted = false;
};
