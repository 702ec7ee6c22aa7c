#pragma once

namespace platform
{
// Whether the framework holds a connection to a display, on which the editor can open: the
// processor asks before it offers or makes one, and every other window opens from the editor.
// The framework connects once per process, when its message thread starts (or at the first such
// question), and only to the display that DISPLAY names: without DISPLAY, or with no server
// answering there, there is no connection and the process makes no X connection at all. Any
// thread.
bool hasDisplayConnection();
} // namespace platform
