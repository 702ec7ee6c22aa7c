/*
 * Creates a thread with explicit SCHED_FIFO attributes and joins it, so the call is synchronous.
 */
#include "tests/support/RealtimeThread.h"

#include <pthread.h>
#include <sched.h>

namespace kzvtest
{
namespace
{
void* runFunction (void* function)
{
    (*static_cast<const std::function<void()>*> (function))();
    return nullptr;
}
} // namespace

bool runOnRealtimeThread (const std::function<void()>& function)
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    // By default a new thread inherits its creator's scheduling, and the policy and priority set
    // here would be ignored.
    pthread_attr_setinheritsched (&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy (&attributes, SCHED_FIFO);

    sched_param priority {};
    priority.sched_priority = sched_get_priority_min (SCHED_FIFO);
    pthread_attr_setschedparam (&attributes, &priority);

    pthread_t thread {};
    // Passing the caller's function by address works because the join below outlasts its use.
    const bool started =
        pthread_create (&thread, &attributes, runFunction, const_cast<std::function<void()>*> (&function)) == 0;
    pthread_attr_destroy (&attributes);

    if (started)
        pthread_join (thread, nullptr);

    return started;
}
} // namespace kzvtest
