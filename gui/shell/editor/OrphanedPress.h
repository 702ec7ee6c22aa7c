#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A mouse button pressed in a window of the process that went before the button was released (a
// host closed the editor while the user held it) leaves the framework taking the button for held
// in a drag of a component that is gone: the X server sends the release to no window of ours.
// The framework's pointer is one for every window of the process, every instance's editor among
// them, so that the next press in any of them starts no drag, and that drag and its release are
// lost (a component that never heard the press hears the release).
//
// endOrphanedPress tells the framework, through the peer, that the buttons went up away from
// every window: only while a drag is held on a component that is gone or, given one, on the
// component going or one inside it, which then hears the release of the press it heard. A drag
// held on any other component is left to its window. Message thread.
void endOrphanedPress (juce::ComponentPeer& peer, const juce::Component* going = nullptr);

// Lets the component end the press held on it, on a component inside it or on one already gone
// as it is deleted: once its members (its controls among them) are gone, through the last window
// it was in while that is still there. Message thread.
void endPressWhenDeleted (juce::Component& component);
