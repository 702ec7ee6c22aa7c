/*
 * Puts a tiny window on the desktop, asks for the keyboard focus and pumps messages until it
 * arrives or five seconds pass; without a display it does nothing.
 */
#include "tests/support/ForegroundWindow.h"

#include "tests/support/MessagePump.h"

namespace kzvtest
{
ForegroundWindow::ForegroundWindow()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    window.setName ("foreground");
    window.setBounds (-10, -10, 1, 1);
    window.addToDesktop (0);
    window.setVisible (true);

    auto* peer = window.getPeer();

    if (peer == nullptr)
        return;

    peer->grabFocus();
    // Focus arrives as an event, so messages must be handled meanwhile.
    focused = pumpUntil ([peer] { return peer->isFocused() && juce::Process::isForegroundProcess(); }, 5000);
}

ForegroundWindow::~ForegroundWindow()
{
    if (window.isOnDesktop())
        window.removeFromDesktop();
}
} // namespace kzvtest
