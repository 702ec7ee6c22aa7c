#pragma once

#include <functional>

// Lets a test act at the moment the X server's answer to a tree query of one window reaches the
// program, before the program's next request: whatever a host does to its windows there, the
// program can learn only from the events it asked for before. The program's xcb_query_tree and
// xcb_query_tree_reply are this test's, which pass every request and answer on unchanged.
namespace kzvtest
{
// Runs the action once, as the answer to the next tree query of the window comes back; an empty
// action disarms the hook.
void onNextTreeQueryAnswer (unsigned long window, std::function<void()> action);
} // namespace kzvtest
