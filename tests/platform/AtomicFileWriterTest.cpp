/*
 * Checks that a file's content is either replaced whole or left as it was, with no temporary file
 * staying behind in its folder. Several tests go through replaceFileContent in one call, while two
 * drive an AtomicFileWriter by hand: one refuses the verification in commit, the other lets the
 * writer go out of scope uncommitted. The tests that touch the disk each work in a new folder from
 * freshFolder, so a listing by namesIn shows the target and whatever a write left beside it.
 */
#include "platform/AtomicFileWriter.h"

#include "tests/support/FileSystemSettings.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;
using kzvtest::namesIn;
using kzvtest::permissionsOf;
using kzvtest::ScopedFileSizeLimit;

namespace
{
// Picks a name that is not taken yet, so neither another test nor an earlier run can add names to
// the listings compared here.
juce::File freshFolder()
{
    const auto folder = kzvtest::scratchFolder().getNonexistentChildFile ("atomic", {});
    folder.createDirectory();
    return folder;
}
} // namespace

TEST (AtomicFileWriter, ReplacesTheContentAndLeavesNoTemporaryFile)
{
    const auto folder = freshFolder();
    const auto file = folder.getChildFile ("settings.conf");
    ASSERT_TRUE (file.replaceWithText ("old"));

    // Ten ASCII characters 20000 times make 200000 bytes; the byte count passed on leaves out the
    // terminating zero.
    const juce::String text = juce::String::repeatedString ("0123456789", 20000);
    ASSERT_TRUE (replaceFileContent (file, text.toRawUTF8(), text.getNumBytesAsUTF8()).wasOk());

    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_EQ (namesIn (folder), "settings.conf");
}

TEST (AtomicFileWriter, AWriteCutShortLeavesTheOldFileAndReportsFailure)
{
    const auto folder = freshFolder();
    const auto file = folder.getChildFile ("settings.conf");
    ASSERT_TRUE (file.replaceWithText ("the old content"));

    // Within one buffer and across several: the cut comes at the end, or in the middle.
    for (const size_t size : { size_t (12000), size_t (300000) })
    {
        const juce::MemoryBlock content (size, true);
        // Declared outside the inner block, because the size limit has to end before the checks
        // while the result has to outlive it.
        juce::Result result = juce::Result::ok();

        {
            // Both sizes lie above 4096 bytes, so neither content can be written in full while the
            // limit holds.
            const ScopedFileSizeLimit limit (4096);
            result = replaceFileContent (file, content.getData(), content.getSize());
        }

        EXPECT_TRUE (result.failed()) << size;
        EXPECT_EQ (file.loadFileAsString(), "the old content");
        EXPECT_EQ (namesIn (folder), "settings.conf");
    }
}

TEST (AtomicFileWriter, ARefusedVerificationLeavesTheOldFile)
{
    const auto folder = freshFolder();
    const auto file = folder.getChildFile ("backup.zip");
    ASSERT_TRUE (file.replaceWithText ("earlier backup"));

    AtomicFileWriter writer (file);
    writer.getStream().write ("new", 3);
    juce::String seen;
    // The check is handed the written file, and reading "new" from it shows that the stream's
    // bytes have reached the disk by then. Its failed Result makes commit fail, and the target
    // keeps its earlier content.
    const auto result = writer.commit ([&seen] (const juce::File& written) {
        seen = written.loadFileAsString();
        return juce::Result::fail ("unreadable");
    });

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (seen, "new");
    EXPECT_EQ (file.loadFileAsString(), "earlier backup");
    EXPECT_EQ (namesIn (folder), "backup.zip");
}

TEST (AtomicFileWriter, AnAbandonedWriteRemovesItsTemporaryFile)
{
    const auto folder = freshFolder();
    const auto file = folder.getChildFile ("a.conf");

    {
        // The writer leaves its scope without a commit, so its destructor has to remove the
        // temporary file. The target was never created, which is why the folder must end up empty.
        AtomicFileWriter writer (file);
        writer.getStream().write ("never committed", 15);
        EXPECT_TRUE (writer.getTemporaryFile().existsAsFile());
        EXPECT_TRUE (isTemporaryFileName (writer.getTemporaryFile().getFileName()));
    }

    EXPECT_EQ (namesIn (folder), "");
}

TEST (AtomicFileWriter, KeepsAReplacedFilesPermissionsAndGivesANewOneTheUmasks)
{
    const auto folder = freshFolder();
    const auto kept = folder.getChildFile ("private.conf");
    ASSERT_TRUE (kept.replaceWithText ("x"));
    // Under the common umask of 022 a new file would get 0644, so finding 0640 after the write
    // shows that the mode was taken over from the replaced file.
    ASSERT_EQ (::chmod (kept.getFullPathName().toRawUTF8(), 0640), 0);

    ASSERT_TRUE (replaceFileContent (kept, "y", 1).wasOk());
    EXPECT_EQ (permissionsOf (kept), mode_t (0640));

    // A new file's 0666 less the mask 027 gives 0640. The mask belongs to the whole process, so it
    // is put back before the first assertion, which could leave the test early.
    const auto mask = ::umask (027);
    const auto created = folder.getChildFile ("new.conf");
    const auto result = replaceFileContent (created, "z", 1);
    ::umask (mask);

    ASSERT_TRUE (result.wasOk());
    EXPECT_EQ (permissionsOf (created), mode_t (0640));
}

TEST (AtomicFileWriter, WritesThroughLinksToTheirTargets)
{
    const auto folder = freshFolder();
    const auto elsewhere = folder.getChildFile ("dotfiles");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto target = elsewhere.getChildFile ("real.conf");
    ASSERT_TRUE (target.replaceWithText ("old"));

    struct Case
    {
        const char* link;
        juce::String pointsTo;
        juce::File landsIn;
    };

    // The order matters: chained.conf points to absolute.conf, which the first round creates.
    // Relative targets count from the link's own folder, and the dangling link's target does not
    // exist until the write through it creates it.
    const Case cases[] = {
        { "absolute.conf", target.getFullPathName(), target },
        { "relative.conf", "dotfiles/real.conf", target },
        { "chained.conf", "absolute.conf", target },
        { "dangling.conf", "dotfiles/later.conf", elsewhere.getChildFile ("later.conf") },
    };

    for (const auto& c : cases)
    {
        const auto link = folder.getChildFile (c.link);
        ASSERT_EQ (::symlink (c.pointsTo.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        EXPECT_EQ (resolveLinks (link), c.landsIn) << c.link;

        // The text names the link, because three of the cases land in the same real.conf and the
        // content left by the case before must not pass for this one's.
        const juce::String text = juce::String ("through ") + c.link;
        ASSERT_TRUE (replaceFileContent (link, text.toRawUTF8(), text.getNumBytesAsUTF8()).wasOk()) << c.link;

        EXPECT_TRUE (link.isSymbolicLink()) << c.link;
        EXPECT_EQ (c.landsIn.loadFileAsString(), text) << c.link;
    }

    // A link to itself has no end to reach: resolveLinks gives back the link it was asked about,
    // and the write fails.
    const auto loop = folder.getChildFile ("loop.conf");
    ASSERT_EQ (::symlink ("loop.conf", loop.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (resolveLinks (loop), loop);
    EXPECT_TRUE (replaceFileContent (loop, "x", 1).failed());
}

TEST (AtomicFileWriter, RefusesAFolderInTheTargetsPlace)
{
    const auto folder = freshFolder();
    const auto target = folder.getChildFile ("taken");
    ASSERT_TRUE (target.createDirectory());

    EXPECT_TRUE (replaceFileContent (target, "x", 1).failed());
    EXPECT_TRUE (target.isDirectory());
}

TEST (AtomicFileWriter, TellsItsTemporaryNamesFromOthers)
{
    // The accepted form is a dot, a target's name that is not empty, then ".tmp-" and eight
    // lowercase hex digits that end the name. Spaces in the target's name are allowed.
    const std::pair<const char*, bool> cases[] = {
        { ".KZV Vesk ZQ.conf.tmp-0123abcd", true },
        { ".global.conf.tmp-ffffffff", true },
        { ".backup.zip.tmp-00000000", true },
        { "KZV Vesk ZQ.conf.tmp-0123abcd", false }, // not hidden
        { ".global.conf.tmp-0123abc", false },      // seven digits
        { ".global.conf.tmp-0123ABCD", false },     // capitals
        { ".global.conf.tmp-0123abcd.zip", false },
        { ".tmp-0123abcd", false }, // no target's name
        { "global.conf", false },
        { ".tmp", false },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (isTemporaryFileName (name), expected) << name;
}
