#pragma once

namespace juce
{
class ComponentPeer;
}

// The X keyboard focus between the window of an editor embedded in a host's window and that
// host window, the top-level window the window manager manages for the host (or, with no window
// manager, the top-level window the editor sits in).
namespace hostKeyboardFocus
{
// Hands the keyboard focus from the peer's window (or a window inside it) to the host window the
// way a window manager gives a window the focus: a host window that takes the focus itself
// (WM_TAKE_FOCUS among its protocols, as every GUI toolkit's) is asked to, and puts it on a window
// of its own, which gets the keys wherever the pointer is; any other is given the focus. False,
// with nothing done, when the peer's window lacks the focus, is not embedded in another window,
// the request failed (the host window went meanwhile), or off X11.
bool handBack (juce::ComponentPeer& peer);
} // namespace hostKeyboardFocus
