#pragma once

// Makes a bare X server (Xvfb without a window manager, as the tests run under) safe for real
// top-level windows:
// - Xlib's default error handler ends the process on any protocol error, and JUCE installs its
//   own handler only in stand-alone applications, not in a plug-in or a test program. The
//   guard installs a handler that counts the errors instead.
// - JUCE looks up window-manager atoms such as WM_STATE and _NET_WM_STATE without creating
//   them and then passes them to property requests; on a server without a window manager they
//   do not exist, and the requests fail. The guard creates them and keeps its own connection
//   open, since the server forgets its atoms when its last client leaves.
// Without a display (DISPLAY unset) it does nothing.
namespace kzvtest
{
class XDisplayGuard
{
public:
    XDisplayGuard();
    ~XDisplayGuard();

    XDisplayGuard (const XDisplayGuard&) = delete;
    XDisplayGuard& operator= (const XDisplayGuard&) = delete;

    bool hasDisplay() const { return display != nullptr; }

    // The X errors handled since the guard was made, and the code of the last one.
    static int errorCount();
    static int lastErrorCode();

    // The window-manager atoms the guard makes sure of.
    static const char* const* atomNames (int& count);

private:
    void* display = nullptr; // the guard's own ::Display
    void* previousHandler = nullptr;
};
} // namespace kzvtest
