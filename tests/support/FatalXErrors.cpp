/*
 * Swaps in an Xlib error handler that prints the error and ends the process, and puts the earlier
 * one back on destruction.
 */
#include "tests/support/FatalXErrors.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace kzvtest
{
namespace
{
int endTheProcess (::Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error reached the process's handler: error %d, request %d.%d, resource 0x%lx\n",
                  (int) event->error_code, (int) event->request_code, (int) event->minor_code,
                  (unsigned long) event->resourceid);
    std::fflush (stderr);
    // Runs no exit handlers or destructors and need not flush stdio, hence the flush above.
    std::_Exit (1);
}
} // namespace

FatalXErrors::FatalXErrors() : previousHandler (reinterpret_cast<void*> (XSetErrorHandler (endTheProcess))) {}

FatalXErrors::~FatalXErrors()
{
    XSetErrorHandler (reinterpret_cast<XErrorHandler> (previousHandler));
}
} // namespace kzvtest
