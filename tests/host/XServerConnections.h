#pragma once

// Every attempt of the test process to reach an X server, whoever makes it (the plug-in's
// framework, its own code, Xlib or XCB): the program defines connect() itself, which every
// library's call resolves to, and looks at each socket address before the C library's connect()
// goes on. An X server's address is a Unix socket below /tmp/.X11-unix (in the file system or
// the abstract namespace) or TCP port 6000 and up.
//
// Attempts can be sent to another display instead of the one asked for, such as a private server
// that stands in for the machine's ":0", or refused as if no server answered there: no test
// reaches a display it did not start. Any thread.
namespace xserverconnections
{
// The attempts made so far.
int attempts();

// From now on every attempt goes to the display with this number (Unix sockets only); a negative
// number refuses every attempt.
void sendTo (int displayNumber);
} // namespace xserverconnections
