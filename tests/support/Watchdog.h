#pragma once

#include <functional>

namespace kzvtest
{
// Runs the work on the calling thread while a watchdog waits for it: work that has not returned
// after timeoutSeconds is taken to hang for good (a deadlock), and the watchdog ends the process
// with a failure naming it and the running test, so that the test fails instead of holding up the
// run. The limit is far beyond what the work takes on a loaded machine: it measures nothing.
void runUnderWatchdog (const char* what, int timeoutSeconds, const std::function<void()>& work);
} // namespace kzvtest
