#pragma once

#include <functional>
#include <memory>

// The plug-in's editor in a Linux DAW's plug-in window, in either format, the host's loop turning
// on the test's thread: a VST2 host's idle calls 40 ms apart as Ardour's are, or a VST3 host's run
// loop serving the view's descriptors.
class DawPluginWindow
{
public:
    virtual ~DawPluginWindow() = default;

    // The host's window that holds the editor's; 0 when the editor did not open.
    virtual unsigned long container() const = 0;

    // Turns the host's loop until the condition holds or the timeout passes; true when it held.
    virtual bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds) = 0;
    void runFor (int milliseconds);

    // The host hides its window without closing the editor, or shows it again, as DAWs do when
    // the user closes or minimises their plug-in window.
    virtual void setShown (bool shown) = 0;

    // How often the host's loop has woken for the plug-in so far: a VST3 host's run loop calling
    // for a descriptor of the plug-in's that became ready, or for its timer. A VST2 host's idle
    // calls come at the host's own pace, woken by nothing of the plug-in's: 0.
    virtual int getLoopCallbacksForThePlugin() const { return 0; }

    static std::unique_ptr<DawPluginWindow> openVst2();
    static std::unique_ptr<DawPluginWindow> openVst3();
};
