#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kzvtest
{
// A plug-in host's window for an editor, made by another X client (a connection of its own) as
// hosts make theirs: a top-level window that the test maps and unmaps as a host shows and hides
// its plug-in window, into which a component is embedded as the plug-in wrappers embed their
// editors. A component embedded in it must leave the desktop (or be deleted) before it goes.
class HostXWindow
{
public:
    explicit HostXWindow (juce::Rectangle<int> area);
    ~HostXWindow();

    HostXWindow (const HostXWindow&) = delete;
    HostXWindow& operator= (const HostXWindow&) = delete;

    // Whether the window was made (false without a display).
    bool isValid() const { return window != 0; }

    // Puts the component on the desktop inside this window, at its top left, and shows it.
    void embed (juce::Component& component);

    // Maps or unmaps this window, as a host shows and hides its plug-in window.
    void setMapped (bool mapped);

    // Moves this window into another host window and maps it there, as a host embeds the window
    // it opened a plug-in's editor in (Ardour moves it into its plug-in window's socket).
    void moveInto (const HostXWindow& other);

    // Maps or unmaps the component's own X window from this client, as a host may do with the
    // window a plug-in put into its own. The framework is not told.
    void setComponentWindowMapped (juce::Component& component, bool mapped);

    unsigned long getWindow() const { return window; }

    // A one-pixel window of the host's own inside this one, mapped, as toolkits keep for their
    // keyboard focus; the host may give it the focus and destroy it (the focus then reverts to
    // this window).
    unsigned long addChildWindow();
    void giveFocusTo (unsigned long childWindow);
    void destroyChildWindow (unsigned long childWindow);

private:
    void* display = nullptr;
    unsigned long window = 0;
};
} // namespace kzvtest
