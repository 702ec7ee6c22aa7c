#include "tests/support/ProcessStartTrap.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// The trap for process starts sees each way the C library starts a process or a program, on
// any thread, refuses it, and lets threads start. It runs in a child process of the test, which
// it stays in.
TEST (ProcessStartTrap, SeesEveryProcessStartOnAnyThreadAndLetsThreadsStart)
{
    const auto outcome = childprocess::run ([] {
        ASSERT_TRUE (processstarttrap::install());

        bool threadRan = false;
        std::thread ([&] { threadRan = true; }).join();
        EXPECT_TRUE (threadRan);
        EXPECT_EQ (processstarttrap::attempts(), 0);

        errno = 0;
        EXPECT_EQ (fork(), -1);
        EXPECT_EQ (errno, EPERM);

        char* const arguments[] = { const_cast<char*> ("true"), nullptr };
        EXPECT_EQ (execv ("/bin/true", arguments), -1);

        pid_t forkedOnAThread = 0;
        std::thread ([&] { forkedOnAThread = fork(); }).join();
        EXPECT_EQ (forkedOnAThread, -1);

        EXPECT_EQ (processstarttrap::attempts(), 3);
        EXPECT_EQ (processstarttrap::describe(), "clone, execve, clone");
        std::puts ("the child went on to its end");
    });

    EXPECT_TRUE (outcome.succeeded()) << outcome.describe();
    EXPECT_NE (outcome.output.find ("the child went on to its end"), std::string::npos) << outcome.output;
}

// posix_spawn and system block every signal around their clone: the trap's signal cannot be
// handled then, and ends the process.
TEST (ProcessStartTrap, AStartWithEverySignalBlockedEndsTheProcess)
{
    const std::function<void()> starts[] = {
        [] {
            pid_t spawned = 0;
            char* const arguments[] = { const_cast<char*> ("true"), nullptr };
            posix_spawn (&spawned, "/bin/true", nullptr, nullptr, arguments, environ);
        },
        [] { [[maybe_unused]] const auto status = std::system ("true"); },
    };

    for (const auto& start : starts)
    {
        const auto outcome = childprocess::run ([&] {
            ASSERT_TRUE (processstarttrap::install());
            start();
        });

        EXPECT_FALSE (outcome.exited) << outcome.describe();
        EXPECT_EQ (outcome.status, SIGSYS) << outcome.describe();
    }
}
