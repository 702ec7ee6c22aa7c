#include "gui/shell/settings/LocalData.h"
#include "gui/shell/settings/LocalDataWork.h"
#include "tests/gui/shell/settings/LocalDataTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Exports and imports of one data folder take turns, whatever runs them: two threads, as two
// instances of a host run their jobs, or two processes, as two hosts do. The second job starts
// at a point of the first one's progress (the first job's own report is the trigger, never a
// time), where the first is told to stop or not, as an instance that goes tells its job. The
// second waits until the first has ended; the folder holds one whole package or what it held,
// and every report says what is so.
using namespace localDataTest;

namespace
{
enum class Kind
{
    importing,
    exporting
};

struct Meeting
{
    const char* what;
    Kind first;
    double at;         // the first job's progress at which the second one starts
    bool firstStopped; // the first is told to stop there
    Kind second;
};

constexpr auto importing = Kind::importing;
constexpr auto exporting = Kind::exporting;

const Meeting meetings[] = {
    { "an import met as it begins to unpack", importing, 0.0, false, importing },
    { "an import met unpacking", importing, 0.3, false, importing },
    { "an import stopped unpacking", importing, 0.3, true, importing },
    { "an import met backing up", importing, 0.7, false, importing },
    { "an import stopped backing up", importing, 0.7, true, importing },
    { "an import told to stop once it swapped", importing, 1.0, true, importing },
    { "an export beside an import unpacking", importing, 0.3, false, exporting },
    { "an export beside an import stopped backing up", importing, 0.7, true, exporting },
    { "an import beside an export reading", exporting, 0.3, false, importing },
    { "an import beside an export stopped reading", exporting, 0.3, true, importing },
};

// The contents a folder or package of a round may hold.
enum class Known : int
{
    nothing,
    original,      // the data folder before both jobs
    firstPackage,  // the package the first job imports
    secondPackage, // the package the second job imports
    other          // anything else: a mix, a part
};

const char* nameOf (Known known)
{
    switch (known)
    {
        case Known::nothing:
            return "nothing";
        case Known::original:
            return "the original folder";
        case Known::firstPackage:
            return "the first package";
        case Known::secondPackage:
            return "the second package";
        case Known::other:
            return "something else";
    }

    return "?";
}

// Every entry of a package with its bytes, by name.
Content contentOfPackage (const juce::File& package)
{
    Content content;
    juce::ZipFile zip (package);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        juce::MemoryBlock bytes;

        if (in != nullptr)
            in->readIntoMemoryBlock (bytes);

        content[zip.getEntry (i)->filename] = bytes;
    }

    return content;
}

// What the second job found as it got going, and what it reported; plain data, so that a child
// process can send it whole through a pipe.
struct Outcome
{
    bool waited = false;
    Known seenAtStart = Known::nothing;
    char title[64] = {};
};

// The folders and packages of one round.
struct Round
{
    Round()
    {
        const auto root = freshFolder ("turns");
        folder = makeDataFolder (root, 1);
        old = root.getChildFile ("Kestrune.old");
        firstTarget = root.getChildFile ("first.zip");
        secondTarget = root.getChildFile ("second.zip");

        for (auto* package : { &firstPackage, &secondPackage })
        {
            const auto seed = package == &firstPackage ? 2 : 3;
            const auto source = makeDataFolder (freshFolder ("source"), seed);
            write (source.getChildFile ("only-in-" + juce::String (seed) + ".txt"), juce::String (seed));
            *package = root.getChildFile ("package" + juce::String (seed) + ".zip");
            EXPECT_TRUE (localData::exportPackage (source, *package).wasOk());
            (package == &firstPackage ? firstContent : secondContent) = contentOf (source);
        }

        originalContent = contentOf (folder);
    }

    Known classify (const Content& content) const
    {
        return content.empty()              ? Known::nothing
               : content == originalContent ? Known::original
               : content == firstContent    ? Known::firstPackage
               : content == secondContent   ? Known::secondPackage
                                            : Known::other;
    }

    // The job's work as an instance's job runs it, with its report.
    LocalDataJob::Report run (Kind kind, bool isFirst, const TaskControl& control) const
    {
        if (kind == Kind::importing)
            return localDataWork::importFrom (isFirst ? firstPackage : secondPackage, folder) (control);

        return localDataWork::exportTo (folder, isFirst ? firstTarget : secondTarget) (control);
    }

    // The second job's work, noting what it found and reported; waited (may be empty) hears when
    // the job first says that it waits.
    Outcome runSecond (Kind kind, const std::function<void()>& waited) const
    {
        Outcome outcome;
        bool started = false;

        const TaskControl control { [&] (double) {
                                       if (! std::exchange (started, true))
                                           outcome.seenAtStart = classify (contentOf (folder));
                                   },
                                    {},
                                    [&] (bool waiting) {
                                        if (waiting && ! std::exchange (outcome.waited, true) && waited)
                                            waited();
                                    } };

        const auto report = run (kind, false, control);
        report.title.copyToUTF8 (outcome.title, sizeof (outcome.title));
        return outcome;
    }

    juce::File folder, old, firstPackage, secondPackage, firstTarget, secondTarget;
    Content originalContent, firstContent, secondContent;
};

// Where the first job stands still for the test.
class Gate
{
public:
    // The job's thread: the job reached its point, and waits until the test lets it go on.
    void reach()
    {
        std::unique_lock<std::mutex> lock (mutex);
        reached = true;
        changed.notify_all();
        changed.wait (lock, [this] { return released; });
    }

    // The job's thread: the job ended (before its point, should it never reach it).
    void end()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ended = true;
        changed.notify_all();
    }

    // True when the job reached its point; false when it ended first or took too long.
    bool waitUntilReached()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait_for (lock, std::chrono::seconds (60), [this] { return reached || ended; });
        return reached;
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false, ended = false, released = false;
};

// Runs the second job beside the first one, which stands at its point meanwhile.
class Second
{
public:
    virtual ~Second() = default;

    // Returns once the second job waits for its turn, or has ended; false when neither came.
    virtual bool waitUntilWaitingOrEnded() = 0;

    // What it found and reported, once it has ended.
    virtual Outcome finish() = 0;
};

// The second job on a thread of this process, as another instance of the host runs it.
class SecondOnThread : public Second
{
public:
    SecondOnThread (const Round& round, Kind kind)
        : thread ([this, &round, kind] {
              auto result = round.runSecond (kind, [this] { tell(); });
              const std::lock_guard<std::mutex> lock (mutex);
              outcome = result;
              ended = true;
              changed.notify_all();
          })
    {
    }

    ~SecondOnThread() override
    {
        if (thread.joinable())
            thread.join();
    }

    bool waitUntilWaitingOrEnded() override
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (60), [this] { return waiting || ended; });
    }

    Outcome finish() override
    {
        thread.join();
        return outcome;
    }

private:
    void tell()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        waiting = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool waiting = false, ended = false;
    Outcome outcome;
    std::thread thread;
};

// The second job in a child process, as another host runs it. The child says 'w' when the job
// waits, then 'r' and the outcome when it has ended.
class SecondInProcess : public Second
{
public:
    SecondInProcess (const Round& round, Kind kind)
    {
        int fds[2];

        if (::pipe (fds) != 0)
            return;

        child = ::fork();

        if (child == 0)
        {
            ::close (fds[0]);
            const auto outcome = round.runSecond (kind, [fds] { send (fds[1], "w", 1); });
            send (fds[1], "r", 1);
            send (fds[1], &outcome, sizeof (outcome));
            ::_exit (0);
        }

        ::close (fds[1]);
        fromChild = child > 0 ? fds[0] : -1;

        if (child < 0)
            ::close (fds[0]);
    }

    ~SecondInProcess() override
    {
        if (fromChild >= 0)
            ::close (fromChild);

        if (child > 0)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, nullptr, 0);
        }
    }

    bool waitUntilWaitingOrEnded() override
    {
        char what = 0;

        if (! receive (&what, 1))
            return false;

        endedFirst = what == 'r';
        return what == 'w' || endedFirst;
    }

    Outcome finish() override
    {
        Outcome outcome;
        char what = 'r';

        if ((endedFirst || (receive (&what, 1) && what == 'r')) && receive (&outcome, sizeof (outcome)))
        {
            ::waitpid (std::exchange (child, -1), nullptr, 0);
            return outcome;
        }

        ADD_FAILURE() << "the child process sent no outcome";
        return {};
    }

private:
    static void send (int fd, const void* data, size_t size)
    {
        [[maybe_unused]] const auto sent = ::write (fd, data, size);
    }

    // Reads the bytes, waiting at most a minute for each.
    bool receive (void* data, size_t size)
    {
        auto* bytes = static_cast<char*> (data);

        for (size_t got = 0; got < size;)
        {
            pollfd readable { fromChild, POLLIN, 0 };

            if (fromChild < 0 || ::poll (&readable, 1, 60000) != 1)
                return false;

            const auto n = ::read (fromChild, bytes + got, size - got);

            if (n <= 0)
                return false;

            got += (size_t) n;
        }

        return true;
    }

    pid_t child = -1;
    int fromChild = -1;
    bool endedFirst = false;
};

using SecondStarter = std::function<std::unique_ptr<Second> (const Round&, Kind)>;

void meetEach (const SecondStarter& startSecond)
{
    for (const auto& m : meetings)
    {
        SCOPED_TRACE (m.what);
        const Round round;
        Gate gate;
        std::atomic<bool> stopFirst { false };
        bool reached = false;

        const TaskControl firstControl { [&] (double done) {
                                            if (done >= m.at && ! std::exchange (reached, true))
                                                gate.reach();
                                        },
                                         [&] { return stopFirst.load(); },
                                         {} };

        LocalDataJob::Report firstReport;
        std::thread first ([&] {
            firstReport = round.run (m.first, true, firstControl);
            gate.end();
        });

        // The fork, if any, is made here, on a thread that holds no lock of the folder.
        const bool firstReached = gate.waitUntilReached();
        stopFirst = m.firstStopped;
        const auto second = firstReached ? startSecond (round, m.second) : nullptr;
        const bool secondMet = second != nullptr && second->waitUntilWaitingOrEnded();
        gate.release();
        first.join();
        ASSERT_TRUE (firstReached) << "the first job reached its point";
        ASSERT_TRUE (secondMet);
        const auto outcome = second->finish();

        // The first job's report, and the folder it left for the second.
        const bool firstDone = ! m.firstStopped || m.at >= 1.0;
        auto leftByFirst = Known::original;

        if (m.first == Kind::importing)
        {
            EXPECT_EQ (firstReport.title, juce::String (firstDone ? "Local data import complete" : ""));

            if (firstDone)
                leftByFirst = Known::firstPackage;
        }
        else
        {
            EXPECT_EQ (firstReport.title,
                       juce::String (firstDone ? "Local data export complete" : "Local data export failed"));
            EXPECT_EQ (round.classify (contentOfPackage (round.firstTarget)),
                       firstDone ? Known::original : Known::nothing);
        }

        // The second one waited for it, found what it left and did its work on that.
        EXPECT_TRUE (outcome.waited) << "the second job waited for its turn";
        EXPECT_STREQ (nameOf (outcome.seenAtStart), nameOf (leftByFirst)) << "the folder the second job found";

        if (m.second == Kind::importing)
        {
            EXPECT_STREQ (outcome.title, "Local data import complete");
            EXPECT_STREQ (nameOf (round.classify (contentOf (round.folder))), nameOf (Known::secondPackage));

            // The backup holds what the second import replaced.
            const auto backup = contentOf (round.old);
            const auto replaced = m.first == Kind::importing && firstDone ? round.firstContent : round.originalContent;

            for (const auto& [name, bytes] : replaced)
                EXPECT_TRUE (backup.count (name) != 0 && backup.at (name) == bytes) << name;
        }
        else
        {
            EXPECT_STREQ (outcome.title, "Local data export complete");
            EXPECT_STREQ (nameOf (round.classify (contentOfPackage (round.secondTarget))), nameOf (leftByFirst));
            EXPECT_STREQ (nameOf (round.classify (contentOf (round.folder))), nameOf (leftByFirst));
        }

        for (const auto* scratch : { "Kestrune.temp", "Kestrune.old.temp" })
            EXPECT_FALSE (round.folder.getSiblingFile (scratch).exists()) << scratch;
    }
}
} // namespace

TEST (LocalDataTurns, TwoJobsOfOneFolderOnTwoThreadsTakeTurns)
{
    meetEach ([] (const Round& round, Kind kind) { return std::make_unique<SecondOnThread> (round, kind); });
}

TEST (LocalDataTurns, TwoJobsOfOneFolderInTwoProcessesTakeTurns)
{
    meetEach ([] (const Round& round, Kind kind) { return std::make_unique<SecondInProcess> (round, kind); });
}
