/*
 * Runs the work on the calling thread while a second thread waits on a condition variable with a
 * time limit. The flag done, guarded by the mutex, tells it whether the work returned. The join at
 * the end keeps the locals, which the watchdog uses by reference, alive until it has finished.
 */
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace kzvtest
{
void runUnderWatchdog (const char* what, int timeoutSeconds, const std::function<void()>& work)
{
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;

    std::thread watchdog ([&] {
        std::unique_lock<std::mutex> guard (lock);

        // The predicate covers work that ends before this wait begins, when the notification finds
        // nobody waiting, and wake-ups without cause.
        if (finished.wait_for (guard, std::chrono::seconds (timeoutSeconds), [&] { return done; }))
            return;

        // The hung threads cannot be joined, nor the process ended in order: it ends here.
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf (stderr, "[  FAILED  ] %s.%s: %s did not return within %d s: it hangs\n",
                      test != nullptr ? test->test_suite_name() : "?", test != nullptr ? test->name() : "?", what,
                      timeoutSeconds);
        std::fflush (stderr);
        std::_Exit (EXIT_FAILURE);
    });

    work();

    {
        const std::lock_guard<std::mutex> guard (lock);
        done = true;
    }

    finished.notify_all();
    watchdog.join();
}
} // namespace kzvtest
