#pragma once

#include <functional>

// Runs the framework's message loop from a test, on the thread that owns the message manager.
// JUCE's own loops (runDispatchLoopUntil) are compiled out with modal loops, so tests step the
// loop themselves, always with a bound on the time they wait.
namespace kzvtest
{
// Handles one message or event waiting for the message thread; false at once when none waits.
bool dispatchNextMessage();

// Handles messages until the condition holds, or the timeout passes; true when it held. The
// condition is checked before every message, so a condition that already holds handles none.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

// Handles messages for the given time, as a host's loop does between its calls.
void pumpFor (int milliseconds);

// Handles the messages posted so far: runs until none has come for quietMilliseconds (a message
// may take a step of the loop to arrive), or the timeout passes.
void pumpUntilQuiet (int quietMilliseconds = 10, int timeoutMilliseconds = 10000);
} // namespace kzvtest
