/*
 * Swaps Xlib's process-wide error handler for one that only counts, then opens a private
 * connection and creates a fixed set of atoms through it. The handler is a plain function with no
 * object to write to, so its results live in two file-level atomics that the static getters read.
 * The connection stays open until the destructor.
 */
#include "tests/support/XDisplayGuard.h"

#include <X11/Xlib.h>

#include <atomic>
#include <iterator>

namespace kzvtest
{
namespace
{
std::atomic<int> errors { 0 };
std::atomic<int> lastCode { 0 };

int recordError (::Display*, XErrorEvent* event)
{
    errors.fetch_add (1);
    lastCode.store (event != nullptr ? event->error_code : 0);
    return 0;
}

// Every atom JUCE's X11 code looks up without creating it.
const char* const windowManagerAtoms[] = {
    "WM_PROTOCOLS",       "WM_TAKE_FOCUS",       "WM_DELETE_WINDOW", "WM_CHANGE_STATE",      "WM_STATE",
    "_NET_WM_PING",       "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",    "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
    "_NET_FRAME_EXTENTS", "_NET_WORKAREA",       "_MOTIF_WM_HINTS",
};
} // namespace

XDisplayGuard::XDisplayGuard()
{
    // Xlib keeps one error handler per process; JUCE opens its display through the same library.
    previousHandler = reinterpret_cast<void*> (XSetErrorHandler (recordError));

    auto* connection = XOpenDisplay (nullptr);

    // The counting handler stays installed on this path too; the destructor puts the old one back
    // with or without a connection.
    if (connection == nullptr)
        return;

    for (const auto* name : windowManagerAtoms)
        XInternAtom (connection, name, False);

    XSync (connection, False);
    display = connection;
}

XDisplayGuard::~XDisplayGuard()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<::Display*> (display));

    // Restored only after the connection is closed, because XCloseDisplay syncs and can still
    // report an error, which then reaches the counting handler.
    XSetErrorHandler (reinterpret_cast<XErrorHandler> (previousHandler));
}

int XDisplayGuard::errorCount()
{
    return errors.load();
}

int XDisplayGuard::lastErrorCode()
{
    return lastCode.load();
}

const char* const* XDisplayGuard::atomNames (int& count)
{
    count = (int) std::size (windowManagerAtoms);
    return windowManagerAtoms;
}
} // namespace kzvtest
