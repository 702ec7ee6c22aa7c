#pragma once

#include <string>
#include <vector>

// Starts a program with an argument vector, never through a shell, and leaves it running on
// its own: the program is started by a short-lived intermediate process that this call waits
// for, so the program becomes a child of the system's init process, which reaps it. No child
// of the caller outlives the call and no thread is left behind, even when the program runs
// for long (a browser started by a desktop handler).
//
// The program is an absolute path, or a name looked up in PATH. Its standard input is
// /dev/null, it gets a session of its own and it inherits no file descriptor beyond standard
// output and error. True when the program was found and the intermediate process started it;
// whether the program then succeeds is not known here.
bool startDetachedProcess (const std::string& program, const std::vector<std::string>& arguments);
