#pragma once

namespace kzvtest
{
// While it lives, any X protocol error in the process ends it, as a GTK host's error handler
// does: an Xlib request of the test's, the framework's or a plug-in's that fails reaches the
// process's one handler (Xlib keeps one per process), which prints the error and exits with
// status 1. Errors that a request's caller collects itself (XCB's checked requests) never reach
// it. Construct it after every window the test needs is in place; it puts back the previous
// handler when it goes.
class FatalXErrors
{
public:
    FatalXErrors();
    ~FatalXErrors();

    FatalXErrors (const FatalXErrors&) = delete;
    FatalXErrors& operator= (const FatalXErrors&) = delete;

private:
    void* previousHandler = nullptr;
};
} // namespace kzvtest
