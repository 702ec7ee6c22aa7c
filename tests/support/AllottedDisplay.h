#pragma once

// The GUI tests share no X display with each other: scripts/test.sh starts a pool of virtual
// X servers and describes them to CTest as "displays" resources, and CTest lends each GUI test
// one of them for its run. Another test's window on the same server could take the keyboard
// focus, which closes open pop-up menus and changes what focus-dependent code does.
namespace kzvtest
{
// Points DISPLAY at the display CTest allotted to this process, if it allotted one (a run
// without CTest's resource file keeps the DISPLAY it was started with). Call it first
// in main, before anything connects to an X server.
void useAllottedDisplay();

// The display named in a CTest resource allotment such as "id:7,slots:1" (":7"), or an empty
// string when the text names none.
const char* displayFromAllotment (const char* allotment, char* buffer, int bufferSize);
} // namespace kzvtest
