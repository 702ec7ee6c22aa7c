/*
 * Puts export, import and deletion of the local data folder under trouble: a full disk, a process
 * killed part way, a damaged package, another holder of the folder's lock. The tests record bytes
 * or contents beforehand and compare them afterwards, or check a package against entries computed
 * from the files. Exclusion rests on the lock file that platform::lockFileOf names; some tests
 * hold it themselves or through PairWriter to play another instance, while killAtRandomMoments
 * uses a child process, so that a death in mid-work leaves the test itself running.
 */
#include "gui/shell/settings/LocalData.h"
#include "gui/shell/settings/PackageCheck.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DataFolder.h"
#include "platform/FileLock.h"
#include "tests/gui/shell/settings/LocalDataTestSupport.h"
#include "tests/gui/shell/settings/SettingsTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

using namespace localDataTest;

namespace
{
// What an export of the folder must hold, worked out from the files themselves.
std::vector<packageCheck::Entry> expectedEntries (const juce::File& folder)
{
    // The list keeps contentOf's order, which matters because packageCheck::verify fails for the
    // same entries in another order. The CRC runs over the uncompressed bytes, as in the ZIP
    // format.
    std::vector<packageCheck::Entry> entries;

    for (const auto& [name, bytes] : contentOf (folder))
        entries.push_back (
            { name, (juce::int64) bytes.getSize(),
              (juce::uint32)::crc32 (0, static_cast<const Bytef*> (bytes.getData()), (uInt) bytes.getSize()) });

    return entries;
}

juce::String entryText (const juce::File& package, const juce::String& name)
{
    juce::ZipFile zip (package);
    const int index = zip.getIndexOfFileName (name);

    if (index < 0)
        return "(missing)";

    const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    return in == nullptr ? "(unreadable)" : in->readEntireStreamAsString();
}

// Another instance that changes two files of a folder together, holding the folder's lock,
// while it lives. Their text counts up from one digit to several, so a reader without the lock
// meets files that change size and are replaced while it reads them.
class PairWriter
{
public:
    explicit PairWriter (const juce::File& folder)
        : thread ([this, folder] {
              for (int k = 1; ! stop; ++k)
              {
                  {
                      // The lock spans both writes, so anyone else who holds it finds the same
                      // number in the two files.
                      const platform::FileLock lock (platform::lockFileOf (folder), 10000);
                      write (folder.getChildFile ("a.txt"), juce::String (k));
                      // The pause widens the gap in which a.txt already holds k and b.txt still k
                      // - 1, for instance 10 beside 9; without it a reader that ignores the lock
                      // would seldom meet the mismatch.
                      std::this_thread::sleep_for (std::chrono::milliseconds (2));
                      write (folder.getChildFile ("b.txt"), juce::String (k));
                  }

                  std::this_thread::sleep_for (std::chrono::milliseconds (1));
              }
          })
    {
    }

    ~PairWriter()
    {
        stop = true;
        thread.join();
    }

private:
    // Declared before the thread, since members are initialised in this order and the thread reads
    // the flag as soon as it starts.
    std::atomic<bool> stop { false };
    std::thread thread;
};

// Runs body over and over in a child process and kills it at a random moment, trials times;
// check runs after each kill.
void killAtRandomMoments (int trials, const std::function<void()>& body, const std::function<void()>& check)
{
    juce::Random random (62);

    for (int trial = 0; trial < trials; ++trial)
    {
        // The child sends one byte through this pipe once it runs, so the delay before the kill is
        // counted from there and not from fork, whose duration varies.
        int started[2];
        ASSERT_EQ (::pipe (started), 0);
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            const char go = 'g';
            [[maybe_unused]] const auto sent = ::write (started[1], &go, 1);

            // The loop has no exit: the child must not return into the test, where it would run
            // the rest of the suite a second time.
            for (;;)
                body();
        }

        char go = 0;
        ASSERT_EQ (::read (started[0], &go, 1), 1);
        ::close (started[0]);
        ::close (started[1]);

        // From 0 to 29999 microseconds, so the kill falls within about 30 ms of the child's start,
        // be it in the first run of body or a later one.
        std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (30000)));
        ::kill (child, SIGKILL);
        int status = 0;
        ::waitpid (child, &status, 0);
        ASSERT_TRUE (WIFSIGNALED (status)) << "the child ran until it was killed";

        SCOPED_TRACE ("trial " + juce::String (trial));
        check();
    }
}

bool holdsTemporaryFiles (const juce::File& folder)
{
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        if (platform::isTemporaryFileName (file.getFileName()))
            return true;

    return false;
}

// Tells the file itself from its path: a file created anew under the same name while the old one
// is still held open has another number. 0 stands for a file that could not be looked up.
ino_t inodeOf (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}
} // namespace

TEST (LocalDataDisk, AnExportCutShortByAFullDiskKeepsTheEarlierExportAndSaysSo)
{
    const auto root = freshFolder ("disk");
    const auto folder = makeDataFolder (root);
    const auto out = root.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());
    const auto target = out.getChildFile ("backup.zip");

    ASSERT_TRUE (localData::exportPackage (folder, target).wasOk());
    const auto earlier = bytesOf (target);

    // The folder now differs from what target holds, so an export that got through would change
    // target's bytes and the comparisons with earlier below would notice.
    write (folder.getChildFile ("presets/more.bin"), noise (100000, 2));
    const auto unlimited = root.getChildFile ("unlimited.zip");
    ASSERT_TRUE (localData::exportPackage (folder, unlimited).wasOk());
    // The full size of the package, from which two of the limits are taken. With size - 10 the
    // write stops inside the ZIP end record, which takes up at least 22 bytes.
    const auto size = (rlim_t) unlimited.getSize();

    // The disk fills in the first write, among the entries, and in the package's last bytes.
    for (const auto limit : { (rlim_t) 4096, size / 2, size - 10 })
    {
        auto result = juce::Result::ok();

        {
            const ScopedFileSizeLimit full (limit);
            result = localData::exportPackage (folder, target);
        }

        EXPECT_EQ (result.getErrorMessage(), "The package could not be written to " + target.getFullPathName() + ".")
            << limit;
        EXPECT_EQ (bytesOf (target), earlier) << limit;
        EXPECT_EQ (namesIn (out), juce::StringArray ("backup.zip")) << "no temporary file left; " << limit;
    }

    ASSERT_TRUE (localData::exportPackage (folder, target).wasOk());
    EXPECT_EQ (bytesOf (target), bytesOf (unlimited));
}

// The same on a file system that really fills, where one is at hand: run with KZV_SMALL_DISK
// naming an empty folder on a small file system (mount -t tmpfs -o size=64k tmpfs <folder>).
TEST (LocalDataDisk, ARealDiskThatFillsKeepsTheEarlierExportAndTheDataFolder)
{
    const char* smallDisk = std::getenv ("KZV_SMALL_DISK");

    if (smallDisk == nullptr)
        GTEST_SKIP() << "KZV_SMALL_DISK names no folder on a small file system";

    const juce::File disk (juce::String::fromUTF8 (smallDisk));
    ASSERT_TRUE (disk.isDirectory());
    const auto folder = disk.getChildFile ("Kestrune");
    write (folder.getChildFile ("global.conf"), juce::String ("<Kestrune/>"));
    write (folder.getChildFile ("presets/bank.bin"), noise (8000, 1));
    const auto target = disk.getChildFile ("backup.zip");
    ASSERT_TRUE (localData::exportPackage (folder, target).wasOk());
    const auto earlier = bytesOf (target);
    const auto before = contentOf (folder);

    // An export larger than the room left.
    const auto larger = freshFolder ("larger").getChildFile ("Kestrune");
    write (larger.getChildFile ("global.conf"), juce::String ("<Kestrune/>"));
    write (larger.getChildFile ("presets/bank.bin"), noise (100000, 2));
    EXPECT_EQ (localData::exportPackage (larger, target).getErrorMessage(),
               "The package could not be written to " + target.getFullPathName() + ".");
    EXPECT_EQ (bytesOf (target), earlier);

    // An import larger than the room left.
    const auto package = freshFolder ("larger-package").getChildFile ("larger.zip");
    ASSERT_TRUE (localData::exportPackage (larger, package).wasOk());
    EXPECT_EQ (localData::importPackage (package, folder), localData::ImportResult::unreadable);
    EXPECT_EQ (contentOf (folder), before);
    EXPECT_EQ (namesIn (disk), juce::StringArray (".Kestrune.jobs.lock", "Kestrune", "backup.zip"))
        << "nothing left beside them but the lock file of the folder's exports and imports";

    // The disk belongs to whoever runs the test and outlives it: files left here would break the
    // next run's check of the names in it.
    disk.getChildFile ("Kestrune").deleteRecursively();
    disk.getChildFile (".Kestrune.jobs.lock").deleteFile();
    target.deleteFile();
}

TEST (LocalDataDisk, APackageIsReadBackEntryByEntryAgainstTheFiles)
{
    const auto root = freshFolder ("readback");
    const auto folder = makeDataFolder (root);
    const auto package = root.getChildFile ("package.zip");
    ASSERT_TRUE (localData::exportPackage (folder, package).wasOk());

    const auto expected = expectedEntries (folder);
    ASSERT_EQ (expected.size(), 4u);
    // The untouched package has to pass first, or the failures below would prove nothing about the
    // damage.
    ASSERT_TRUE (packageCheck::verify (package, expected).wasOk());

    const auto intact = bytesOf (package);
    const auto total = intact.getSize();
    const auto* bytes = static_cast<const juce::uint8*> (intact.getData());
    // Without a comment the end record is 22 bytes long and keeps the directory's offset at byte
    // 16, hence total - 22 + 16 = total - 6.
    const auto directory = (size_t) juce::ByteOrder::littleEndianInt (bytes + total - 6);
    // The first local header is 30 bytes, followed by the name and then the data: a name of 16
    // bytes, such as KZV Vesk ZQ.conf, puts the data at 46.
    const auto firstData = 30 + expected[0].name.getNumBytesAsUTF8();
    // Keeps firstData + 5 inside the first entry's data; in a shorter file the flip would hit what
    // follows it instead.
    ASSERT_GT (expected[0].size, 5);

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
    };

    // Flipping the lowest bit changes the byte whatever its value. On the end record's count, byte
    // 10 of the 22, it turns 4 entries into 5.
    const auto flip = [] (size_t offset) { return [offset] (juce::MemoryBlock& b) { b[offset] ^= 1; }; };

    // Bare offsets count from the first local header at 0, those with directory from the first
    // directory entry, those with total back from the end of the file.
    const Case cases[] = {
        { "a stored byte", flip (firstData + 5) },
        { "a local header's CRC", flip (14) },
        { "a local header's size", flip (22) },
        { "a local header's name", flip (30) },
        { "a directory entry's CRC", flip (directory + 16) },
        { "a directory entry's size", flip (directory + 24) },
        { "a directory entry's place", flip (directory + 42) },
        { "the end record's count", flip (total - 12) },
        { "the directory's place", flip (total - 6) },
        { "the last byte missing", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1); } },
        { "a byte more at the end", [] (juce::MemoryBlock& b) { b.append ("", 1); } },
    };

    for (const auto& c : cases)
    {
        auto damaged = intact;
        c.damage (damaged);
        ASSERT_TRUE (package.replaceWithData (damaged.getData(), damaged.getSize()));
        EXPECT_TRUE (packageCheck::verify (package, expected).failed()) << c.what;
    }

    // From here the package is whole again and only the expectation is wrong: one entry too few,
    // then the right entries in another order.
    ASSERT_TRUE (package.replaceWithData (intact.getData(), intact.getSize()));
    auto fewer = expected;
    fewer.pop_back();
    auto reordered = expected;
    std::swap (reordered[0], reordered[1]);
    EXPECT_TRUE (packageCheck::verify (package, fewer).failed());
    EXPECT_TRUE (packageCheck::verify (package, reordered).failed());
}

TEST (LocalDataDisk, AnExportedPackageReadsBackWithUnzip)
{
    const juce::File unzip ("/usr/bin/unzip");

    if (! unzip.existsAsFile())
        GTEST_SKIP() << "unzip is not installed";

    const auto root = freshFolder ("unzip");
    const auto folder = makeDataFolder (root);
    write (folder.getChildFile (".hidden"), juce::String ("hidden"));
    write (folder.getChildFile ("deep/a/b/c.txt"), juce::String ("deep"));
    write (folder.getChildFile (juce::String::fromUTF8 ("presets/Mes r\xc3\xa9glages.xml")), juce::String ("<p/>"));
    const auto package = root.getChildFile ("package.zip");
    ASSERT_TRUE (localData::exportPackage (folder, package).wasOk());

    juce::ChildProcess test;
    ASSERT_TRUE (test.start (juce::StringArray { unzip.getFullPathName(), "-t", package.getFullPathName() }));
    const auto report = test.readAllProcessOutput();
    EXPECT_EQ (test.getExitCode(), 0u) << report;
    EXPECT_TRUE (report.contains ("No errors detected")) << report;

    juce::ChildProcess list;
    // With -Z1 unzip prints bare names, one to a line. Trimming drops the last line break, which
    // would otherwise add an empty line to the count of seven.
    ASSERT_TRUE (list.start (juce::StringArray { unzip.getFullPathName(), "-Z1", package.getFullPathName() }));
    auto names = juce::StringArray::fromLines (list.readAllProcessOutput().trim());
    EXPECT_EQ (names.size(), 7);

    for (const auto* name :
         { "KZV Vesk ZQ.conf", "global.conf", "presets/bank.bin", "presets/empty.txt", ".hidden", "deep/a/b/c.txt" })
        EXPECT_TRUE (names.contains (name)) << name;
}

TEST (LocalDataDisk, AnExportPacksNoHalfFinishedSetOfFiles)
{
    const auto root = freshFolder ("snapshot");
    const auto folder = makeDataFolder (root);
    write (folder.getChildFile ("a.txt"), juce::String ("0"));
    write (folder.getChildFile ("b.txt"), juce::String ("0"));
    const PairWriter writer (folder);

    for (int i = 0; i < 30; ++i)
    {
        const auto package = root.getChildFile ("package" + juce::String (i) + ".zip");
        const auto exported = localData::exportPackage (folder, package);
        ASSERT_TRUE (exported.wasOk()) << i << ": " << exported.getErrorMessage();
        // The writer's rounds leave both files with the same number, so a package with 12 in a.txt
        // and 11 in b.txt was read while a round was under way.
        EXPECT_EQ (entryText (package, "a.txt"), entryText (package, "b.txt")) << i;
    }
}

TEST (LocalDataDisk, AnImportKeepsNoHalfFinishedSetOfFilesInItsBackup)
{
    const auto root = freshFolder ("import-snapshot");
    const auto folder = makeDataFolder (root);
    write (folder.getChildFile ("a.txt"), juce::String ("0"));
    write (folder.getChildFile ("b.txt"), juce::String ("0"));
    const auto package = root.getChildFile ("package.zip");
    // The package comes from a folder without a.txt and b.txt: each import takes the pair away,
    // and the writer creates it anew.
    ASSERT_TRUE (localData::exportPackage (makeDataFolder (freshFolder ("other"), 2), package).wasOk());
    const auto old = root.getChildFile ("Kestrune.old");

    for (int i = 0; i < 10; ++i)
    {
        {
            const PairWriter writer (folder);
            ASSERT_EQ (localData::importPackage (package, folder), localData::ImportResult::imported) << i;
        }

        const auto a = old.getChildFile ("a.txt").loadFileAsString();
        // A missing file reads as empty text, so without this a backup lacking both files would
        // pass as equal.
        EXPECT_FALSE (a.isEmpty()) << i;
        EXPECT_EQ (a, old.getChildFile ("b.txt").loadFileAsString()) << i;
    }
}

TEST (LocalDataDisk, AnImportCutShortByAFullDiskLeavesTheFolderAsItWas)
{
    const auto root = freshFolder ("import-disk");
    const auto folder = makeDataFolder (root, 1);

    // A package larger than the disk takes, and a small one that leaves the backup of the
    // folder's large file no room.
    const auto large = root.getChildFile ("large.zip");
    ASSERT_TRUE (localData::exportPackage (makeDataFolder (freshFolder ("large"), 2), large).wasOk());
    const auto smallFolder = freshFolder ("small").getChildFile ("Kestrune");
    write (smallFolder.getChildFile ("global.conf"), juce::String ("<Kestrune/>"));
    const auto small = root.getChildFile ("small.zip");
    ASSERT_TRUE (localData::exportPackage (smallFolder, small).wasOk());

    struct Case
    {
        const char* what;
        juce::File package;
        localData::ImportResult result;
    };

    const auto before = contentOf (folder);
    const auto old = root.getChildFile ("Kestrune.old");

    for (const auto& c : { Case { "unpacking", large, localData::ImportResult::unreadable },
                           Case { "the backup", small, localData::ImportResult::backupFailed } })
    {
        auto result = localData::ImportResult::imported;

        {
            // 65536 bytes for any single file, not for all together: the small package unpacks
            // within it, and only the copy of the folder's large file runs into it.
            const ScopedFileSizeLimit full (64 * 1024);
            result = localData::importPackage (c.package, folder);
        }

        EXPECT_EQ (result, c.result) << c.what;
        EXPECT_EQ (contentOf (folder), before) << c.what;
        EXPECT_FALSE (root.getChildFile ("Kestrune.temp").exists()) << c.what;
        EXPECT_FALSE (holdsTemporaryFiles (old)) << c.what;

        // Whatever of the backup was made is whole.
        for (const auto& [name, bytes] : contentOf (old))
            EXPECT_EQ (bytes, before.at (name)) << c.what << " " << name;
    }

    // Without the limit the very package that failed goes in, so the failures left nothing that
    // blocks a later import, and the backup now holds the whole former folder.
    EXPECT_EQ (localData::importPackage (small, folder), localData::ImportResult::imported);
    EXPECT_EQ (contentOf (folder), contentOf (smallFolder));
    EXPECT_EQ (contentOf (old), before);
}

TEST (LocalDataDisk, AKilledExportLeavesTheEarlierPackageWholeAndNothingInTheWay)
{
    const auto root = freshFolder ("killed-export");
    const auto folder = makeDataFolder (root);
    const auto out = root.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());
    const auto target = out.getChildFile ("backup.zip");
    ASSERT_TRUE (localData::exportPackage (folder, target).wasOk());
    // Worked out once: the folder does not change during the trials, so the earlier export and a
    // new one contain the same entries, and target must match at whatever moment the kill came.
    const auto expected = expectedEntries (folder);

    killAtRandomMoments (
        40, [&] { localData::exportPackage (folder, target); },
        [&] {
            EXPECT_TRUE (packageCheck::verify (target, expected).wasOk());

            for (const auto& name : namesIn (out))
                EXPECT_TRUE (name == "backup.zip" || platform::isTemporaryFileName (name)) << name;
        });

    EXPECT_TRUE (localData::exportPackage (folder, target).wasOk());
    EXPECT_TRUE (packageCheck::verify (target, expected).wasOk());
    // A wait of 0 takes the lock only if it is free at once, so this fails if a killed child's
    // lock lived on.
    EXPECT_TRUE (platform::FileLock (platform::lockFileOf (folder), 0).isLocked());
}

TEST (LocalDataDisk, AKilledImportLeavesOneWholeFolderAndNothingInTheWay)
{
    const auto root = freshFolder ("killed-import");
    const auto folder = root.getChildFile ("Kestrune");
    const auto first = makeDataFolder (freshFolder ("first"), 1);
    const auto second = makeDataFolder (freshFolder ("second"), 2);
    // Present in one of the two only: left over in a folder that otherwise holds the first
    // content, it makes the whole match neither.
    write (second.getChildFile ("only-in-second.txt"), juce::String ("second"));
    const auto firstPackage = root.getChildFile ("first.zip"), secondPackage = root.getChildFile ("second.zip");
    ASSERT_TRUE (localData::exportPackage (first, firstPackage).wasOk());
    ASSERT_TRUE (localData::exportPackage (second, secondPackage).wasOk());
    ASSERT_EQ (localData::importPackage (firstPackage, folder), localData::ImportResult::imported);

    killAtRandomMoments (
        40,
        [&] {
            localData::importPackage (secondPackage, folder);
            localData::importPackage (firstPackage, folder);
        },
        [&] {
            const auto content = contentOf (folder);
            EXPECT_TRUE (content == contentOf (first) || content == contentOf (second));
        });

    EXPECT_EQ (localData::importPackage (secondPackage, folder), localData::ImportResult::imported);
    EXPECT_EQ (contentOf (folder), contentOf (second));
    EXPECT_FALSE (root.getChildFile ("Kestrune.temp").exists());
    EXPECT_FALSE (holdsTemporaryFiles (root.getChildFile ("Kestrune.old")));
    EXPECT_TRUE (platform::FileLock (platform::lockFileOf (folder), 0).isLocked());
}

// The import replaces the folder, lock file and all: a writer that waited for the lock through
// the import holds the same file that everyone who comes later opens.
TEST (LocalDataDisk, AWriterThatWaitedThroughAnImportStillKeepsOthersOut)
{
    const auto root = freshFolder ("import-lock");
    const auto folder = makeDataFolder (root, 1);
    const auto package = root.getChildFile ("package.zip");
    ASSERT_TRUE (localData::exportPackage (makeDataFolder (freshFolder ("other"), 2), package).wasOk());

    const auto lockFile = platform::lockFileOf (folder);
    // Held through a pointer so that it can be let go in the middle of the test. The import below
    // runs on this same thread and is expected to go through, unlike one that meets a lock held by
    // another thread.
    auto held = std::make_unique<platform::FileLock> (lockFile, 0);
    ASSERT_TRUE (held->isLocked());
    const auto lockBefore = inodeOf (lockFile);

    std::atomic<int> waiter { 0 }; // 1: it holds the lock, -1: it gave up; 2: it may go
    std::thread waiting ([&] {
        const platform::FileLock lock (lockFile, 30000);
        waiter = lock.isLocked() ? 1 : -1;

        while (waiter != 2)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    EXPECT_EQ (localData::importPackage (package, folder), localData::ImportResult::imported);
    held.reset();

    while (waiter == 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    EXPECT_EQ (waiter, 1);
    // Same inode, same file: had the import put a new lock file at the path, the waiter would hold
    // the old one and a newcomer could lock the new one at the same time.
    EXPECT_EQ (inodeOf (lockFile), lockBefore);

    bool newcomerLocked = true;
    // The newcomer gets a thread of its own, apart from the waiter's, and a wait of 0 gives its
    // answer at once. The join comes before the plain bool is read.
    std::thread newcomer ([&] { newcomerLocked = platform::FileLock (lockFile, 0).isLocked(); });
    newcomer.join();
    EXPECT_FALSE (newcomerLocked) << "the newcomer's lock file is the waiter's";

    waiter = 2;
    waiting.join();
    EXPECT_TRUE (platform::FileLock (lockFile, 0).isLocked());
}

// While another instance holds the folder's lock, export, import and delete wait for it, then
// give up and say so; nothing is read half-written or replaced.
TEST (LocalDataDisk, WhileAnotherInstanceHoldsTheFolderNothingIsReadOrReplaced)
{
    shellTest::EditorFixture fixture;
    auto overlay = shellTest::makeSettingsOverlay (fixture, juce::AudioProcessor::wrapperType_VST3);
    auto& boxes = *fixture.fakes().messageBoxes;
    auto& choosers = *fixture.fakes().fileChoosers;
    const auto folder = shellTest::dataFolder();
    const auto root = freshFolder ("busy");
    const auto target = root.getChildFile ("backup.zip");

    // An export with the lock free comes first: it gives the bytes to compare with and a valid
    // package for the import below, so that the import's failure there comes from the lock.
    overlay->exportLocalData();
    choosers.choose (target);
    // The end of the job reaches the overlay as a message, so the loop has to be pumped; just
    // sleeping here would leave it busy.
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! overlay->isLocalDataBusy(); }, 60000));
    ASSERT_EQ (boxes.shown.back().box.title, "Local data export complete");
    const auto earlier = bytesOf (target);
    const auto before = contentOf (folder);

    std::atomic<bool> release { false }, holding { false };
    std::thread other ([&] {
        const platform::FileLock lock (platform::lockFileOf (folder), 0);
        holding = lock.isLocked();

        while (! release)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    // Nothing is tried before the other thread has the lock; otherwise an export could slip in
    // first and succeed.
    while (! holding)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    overlay->exportLocalData();
    choosers.choose (target);
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! overlay->isLocalDataBusy(); }, 60000));
    EXPECT_EQ (boxes.shown.back().box.title, "Local data export failed");
    EXPECT_EQ (boxes.shown.back().box.message, "The local data is in use by another instance. Please try again.");
    EXPECT_EQ (bytesOf (target), earlier);

    overlay->importLocalData();
    choosers.choose (target);
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! overlay->isLocalDataBusy(); }, 60000));
    EXPECT_EQ (boxes.shown.back().box.title, "Local data import failed");
    EXPECT_TRUE (boxes.shown.back().box.message.contains ("in use by another instance"));

    // The reports shown so far are answered first, so that the two answers after deleteLocalData
    // reach its own boxes.
    while (boxes.answer())
        continue;

    overlay->deleteLocalData();
    // Deletion asks twice before it acts. Its outcome is checked without pumping, as the report is
    // there by the time the second answer returns.
    boxes.answer (true);
    boxes.answer (true);
    EXPECT_EQ (boxes.shown.back().box.title, "Local data deletion failed");
    EXPECT_EQ (boxes.shown.back().box.icon, juce::MessageBoxIconType::WarningIcon);

    EXPECT_EQ (contentOf (folder), before);
    EXPECT_FALSE (folder.getSiblingFile ("Kestrune.old").exists());

    release = true;
    other.join();
}
