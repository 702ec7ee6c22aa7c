#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A mouse button pressed in a window of the process that went before the button was released (a
// host closed the editor while the user held it) leaves the framework taking the button for held
// in a drag of a component that is gone: the X server sends the release to no window of ours.
// The next press then starts no drag, and that drag and its release are lost.
//
// endOrphanedPress tells the framework, through the peer, that the buttons went up away from
// every window, so that no component hears of a release without its press. Nothing while the
// component the drag began on is still there. Message thread.
void endOrphanedPress (juce::ComponentPeer& peer);
