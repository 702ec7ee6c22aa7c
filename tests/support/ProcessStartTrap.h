#pragma once

#include <string>

// Every attempt of this process to start another process or program, from any of its threads, a
// plug-in's and its libraries' included: a seccomp filter that every thread shares traps fork,
// vfork, clone without CLONE_THREAD (a new process rather than a thread), execve and execveat.
// The call fails with EPERM, as in a sandbox that forbids it, and is counted; nothing starts. A
// call made while SIGSYS is blocked (posix_spawn and system block every signal around their
// clone) ends the process by SIGSYS instead.
// clone3 fails with ENOSYS, as on a kernel without it: its flags lie in memory a filter cannot
// read, and the C library then makes its threads with clone. Installed for the rest of the
// process's life, in a child process of a test (childprocess::run), before it loads anything.
namespace processstarttrap
{
// False when the kernel refuses the filter.
bool install();

// The attempts so far, and the names of their system calls ("fork, execve").
int attempts();
std::string describe();
} // namespace processstarttrap
