#include "platform/FileLock.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace
{
juce::File freshLockFile()
{
    const auto folder = kzvtest::scratchFolder().getNonexistentChildFile ("lock", {});
    folder.createDirectory();
    return folder.getChildFile (".lock");
}
} // namespace

TEST (FileLock, CreatesTheLockFileAndKeepsIt)
{
    const auto file = freshLockFile();

    {
        const FileLock lock (file, 0);
        EXPECT_TRUE (lock.isLocked());
    }

    EXPECT_TRUE (file.existsAsFile());
}

TEST (FileLock, AnotherThreadWaitsThenGivesUp)
{
    const auto file = freshLockFile();
    const FileLock held (file, 0);
    ASSERT_TRUE (held.isLocked());

    bool otherLocked = true;
    std::thread other ([&] { otherLocked = FileLock (file, 30).isLocked(); });
    other.join();

    EXPECT_FALSE (otherLocked);
}

TEST (FileLock, AnotherThreadGetsItOnceReleased)
{
    const auto file = freshLockFile();
    auto held = std::make_unique<FileLock> (file, 0);
    ASSERT_TRUE (held->isLocked());

    bool otherLocked = false;
    std::thread other ([&] { otherLocked = FileLock (file, 10000).isLocked(); });

    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    held.reset();
    other.join();

    EXPECT_TRUE (otherLocked);
}

TEST (FileLock, TheHoldingThreadMayLockAgain)
{
    const auto file = freshLockFile();
    const FileLock outer (file, 0);
    ASSERT_TRUE (outer.isLocked());

    {
        const FileLock inner (file, 0);
        EXPECT_TRUE (inner.isLocked());
    }

    // Leaving the inner lock keeps the outer one: another thread still cannot have it.
    bool otherLocked = true;
    std::thread other ([&] { otherLocked = FileLock (file, 0).isLocked(); });
    other.join();
    EXPECT_FALSE (otherLocked);
}

TEST (FileLock, AnotherProcessHoldingItKeepsThisOneOut)
{
    const auto file = freshLockFile();
    int toParent[2], toChild[2];
    ASSERT_EQ (::pipe (toParent), 0);
    ASSERT_EQ (::pipe (toChild), 0);

    const auto path = file.getFullPathName();
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        const FileLock lock (juce::File (path), 0);
        const char held = lock.isLocked() ? 'y' : 'n';
        [[maybe_unused]] auto sent = ::write (toParent[1], &held, 1);
        char go = 0;
        [[maybe_unused]] auto received = ::read (toChild[0], &go, 1);
        ::_exit (0);
    }

    char held = 0;
    ASSERT_EQ (::read (toParent[0], &held, 1), 1);
    EXPECT_EQ (held, 'y');

    EXPECT_FALSE (FileLock (file, 30).isLocked());

    const char go = 'g';
    ASSERT_EQ (::write (toChild[1], &go, 1), 1);
    int status = 0;
    ::waitpid (child, &status, 0);

    EXPECT_TRUE (FileLock (file, 0).isLocked());

    for (const int end : { toParent[0], toParent[1], toChild[0], toChild[1] })
        ::close (end);
}

TEST (FileLock, AHolderThatDiesReleasesIt)
{
    const auto file = freshLockFile();
    const auto path = file.getFullPathName();
    int toParent[2];
    ASSERT_EQ (::pipe (toParent), 0);

    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        const FileLock lock (juce::File (path), 0);
        const char held = 'y';
        [[maybe_unused]] auto sent = ::write (toParent[1], &held, 1);
        ::pause();
        ::_exit (0);
    }

    char held = 0;
    ASSERT_EQ (::read (toParent[0], &held, 1), 1);
    ::kill (child, SIGKILL);
    int status = 0;
    ::waitpid (child, &status, 0);

    EXPECT_TRUE (FileLock (file, 1000).isLocked());
    ::close (toParent[0]);
    ::close (toParent[1]);
}

// Two writers in loops, each letting go and asking again at once: each gets its turn within a
// bounded wait, every time. A waiter that only looked now and then would find the lock taken
// again each time, until its wait ran out: one writer's whole loop takes longer than the wait.
TEST (FileLock, WritersInLoopsTakeTurns)
{
    const auto file = freshLockFile();
    constexpr int rounds = 250;
    constexpr int waitMilliseconds = 400;

    const auto writer = [&file] {
        int refused = 0;

        for (int i = 0; i < rounds; ++i)
        {
            const FileLock lock (file, waitMilliseconds);

            if (! lock.isLocked())
                ++refused;

            // The work done under the lock, without letting go of the processor.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (2);

            while (std::chrono::steady_clock::now() < end)
            {
            }
        }

        return refused;
    };

    int firstRefused = -1, secondRefused = -1;
    std::thread first ([&] { firstRefused = writer(); });
    std::thread second ([&] { secondRefused = writer(); });
    first.join();
    second.join();

    EXPECT_EQ (firstRefused, 0);
    EXPECT_EQ (secondRefused, 0);
}
