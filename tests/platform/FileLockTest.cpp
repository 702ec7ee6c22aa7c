#include "platform/FileLock.h"

#include "platform/DataFolder.h"
#include "tests/support/FileSystemSettings.h"
#include "tests/support/OtherUsers.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using kzvtest::permissionsOf;

namespace
{
// A lock file in a folder made as the data folder is made: the user's alone.
juce::File freshLockFile()
{
    const auto folder = kzvtest::scratchFolder().getNonexistentChildFile ("lock", {});
    createPrivateFolder (folder);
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

// Anyone who can open a file can lock it: a new lock file is the user's alone, whatever the
// umask, and one that an earlier version left open to others is closed to them.
TEST (FileLock, TheLockFileIsTheUsersAlone)
{
    for (const mode_t mask : { 000, 022, 077 })
    {
        const auto file = freshLockFile();
        const kzvtest::ScopedUmask umask (mask);
        EXPECT_TRUE (FileLock (file, 0).isLocked());
        EXPECT_EQ (permissionsOf (file), mode_t (0600)) << std::oct << mask;
    }

    const auto earlier = freshLockFile();
    ASSERT_TRUE (earlier.create());
    ASSERT_EQ (::chmod (earlier.getFullPathName().toRawUTF8(), 0666), 0);
    EXPECT_TRUE (FileLock (earlier, 0).isLocked());
    EXPECT_EQ (permissionsOf (earlier), mode_t (0600));
}

// Another user who could reach a lock file or its folder could hold either lock for ever, and
// every write of the user's would give up. A lock file that another user owns is not locked;
// a folder that others may open serves as no turnstile.
TEST (FileLock, AnotherUserCannotKeepTheUserOut)
{
    if (! kzvtest::canActAsOtherUsers())
        GTEST_SKIP() << "acting as two users needs root (setresuid in a child process, as runuser does)";

    const kzvtest::SharedScratch machine;
    const auto folder = machine.makeFolder ("data", ::geteuid(), 0755);
    ASSERT_NE (folder, juce::File());
    const auto file = folder.getChildFile (".lock");

    // An earlier version's lock file, open to all.
    ASSERT_TRUE (file.create());
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_TRUE (FileLock (file, 0).isLocked());

    int toParent[2], toChild[2];
    ASSERT_EQ (::pipe (toParent), 0);
    ASSERT_EQ (::pipe (toChild), 0);

    // The other user holds what it can: the folder, which anyone may open, and the lock file
    // were it still open to all.
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        if (::setgroups (0, nullptr) != 0
            || ::setresgid (kzvtest::otherUser, kzvtest::otherUser, kzvtest::otherUser) != 0
            || ::setresuid (kzvtest::otherUser, kzvtest::otherUser, kzvtest::otherUser) != 0)
            ::_exit (1);

        const int folderHeld = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        const int fileHeld = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
        char report[2] = { folderHeld >= 0 && ::flock (folderHeld, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n',
                           fileHeld >= 0 && ::flock (fileHeld, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n' };
        [[maybe_unused]] auto sent = ::write (toParent[1], report, 2);
        char go = 0;
        [[maybe_unused]] auto received = ::read (toChild[0], &go, 1);
        ::_exit (0);
    }

    char report[2] = {};
    ASSERT_EQ (::read (toParent[0], report, 2), 2);
    EXPECT_EQ (report[0], 'y') << "the folder is open to others";
    EXPECT_EQ (report[1], 'n') << "the lock file is not";

    EXPECT_TRUE (FileLock (file, 0).isLocked()) << "the turnstile another user holds is passed by";

    const char go = 'g';
    ASSERT_EQ (::write (toChild[1], &go, 1), 1);
    ::waitpid (child, nullptr, 0);

    for (const int end : { toParent[0], toParent[1], toChild[0], toChild[1] })
        ::close (end);

    // Another user's lock file in the user's folder.
    ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), kzvtest::otherUser, kzvtest::otherUser), 0);
    EXPECT_FALSE (FileLock (file, 0).isLocked());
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

// A lock that is missed says whether another holder kept it, or whether it could not be had at
// all, however long one waited.
TEST (FileLock, AMissedLockSaysWhetherAnotherKeptIt)
{
    const auto file = freshLockFile();
    const FileLock held (file, 0);
    ASSERT_TRUE (held.isLocked());
    EXPECT_FALSE (held.isKeptByAnother());

    struct Case
    {
        const char* what;
        juce::File file;
        bool kept;
    };

    const Case cases[] = {
        { "held by another thread", file, true },
        { "in a folder that does not exist", file.getSiblingFile ("missing").getChildFile (".lock"), false },
        { "a folder in its place", file.getParentDirectory(), false },
    };

    for (const auto& c : cases)
    {
        bool locked = true, kept = false;
        std::thread other ([&] {
            const FileLock lock (c.file, 30);
            locked = lock.isLocked();
            kept = lock.isKeptByAnother();
        });
        other.join();

        EXPECT_FALSE (locked) << c.what;
        EXPECT_EQ (kept, c.kept) << c.what;
    }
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
