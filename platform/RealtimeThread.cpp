/*
 * Asks the system for the calling thread's scheduling policy; a failed query counts as not
 * real-time.
 */
#include "platform/RealtimeThread.h"

#include <pthread.h>
#include <sched.h>

namespace platform
{
bool isRealtimeThread() noexcept
{
    int policy = SCHED_OTHER;
    sched_param parameters {};

    return pthread_getschedparam (pthread_self(), &policy, &parameters) == 0
           && (policy == SCHED_FIFO || policy == SCHED_RR);
}
} // namespace platform
