#include "platform/FileLinks.h"
#include "platform/AtomicFileWriter.h"

#include "tests/support/OtherUsers.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;
using kzvtest::otherUser;
using kzvtest::victimUser;

namespace
{
enum Outcome
{
    written = 0,
    refusedSayingWhy = 1,
    failedOtherwise = 2
};

// A machine with the victim's home, holding the notes another user is after, and a folder that
// both may write to.
struct Victim
{
    explicit Victim (mode_t sharedFolderMode)
        : home (machine.makeFolder ("victim", victimUser, 0700)),
          shared (machine.makeFolder ("shared", 0, sharedFolderMode)),
          notes (home.getChildFile ("notes.txt"))
    {
        ready = home != juce::File() && shared != juce::File() && notes.replaceWithText ("the victim's notes")
                && ::chown (notes.getFullPathName().toRawUTF8(), victimUser, victimUser) == 0;
    }

    // A link at the place to where points, owned by owner.
    static bool link (const juce::File& where, const juce::File& place, uid_t owner)
    {
        return ::symlink (where.getFullPathName().toRawUTF8(), place.getFullPathName().toRawUTF8()) == 0
               && ::lchown (place.getFullPathName().toRawUTF8(), owner, owner) == 0;
    }

    kzvtest::SharedScratch machine;
    juce::File home, shared, notes;
    bool ready = false;
};

// The write an export makes, as the victim: a package saved under a name in a shared folder.
int saveAsVictim (const juce::File& target)
{
    return kzvtest::runAsUser (victimUser, [&target] {
        const auto result = replaceFileContent (target, "package", 7);

        if (result.wasOk())
            return written;

        return result.getErrorMessage().contains ("another user") ? refusedSayingWhy : failedOtherwise;
    });
}
} // namespace

// A user plants a link to the victim's own file in a folder that both may write to, under the
// name the victim is about to save as; the write must not land in the victim's file. The kernel
// refuses such links itself where fs.protected_symlinks is on, but only for the links it
// follows, and the writer follows them itself.
TEST (FileLinks, AnotherUsersLinkInASharedFolderIsNeverWrittenThrough)
{
    if (! kzvtest::canActAsOtherUsers())
        GTEST_SKIP() << "acting as two users needs root (setresuid in a child process, as runuser does)";

    struct Case
    {
        const char* what;
        mode_t sharedFolderMode;
        uid_t linkOwner;
        bool followed;
    };

    const Case cases[] = {
        { "another user's link in a sticky folder everyone writes to", 01777, otherUser, false },
        { "another user's link in a folder everyone writes to", 0777, otherUser, false },
        { "another user's link in a sticky folder", 01775, otherUser, false },
        { "the user's own link in a sticky folder everyone writes to", 01777, victimUser, true },
        { "root's link in a sticky folder everyone writes to", 01777, 0, true },
        { "another user's link in a folder only root writes to", 0755, otherUser, true },
    };

    for (const auto& c : cases)
    {
        const Victim victim (c.sharedFolderMode);
        ASSERT_TRUE (victim.ready);

        const auto planted = victim.shared.getChildFile ("kzv-export.zip");
        ASSERT_TRUE (Victim::link (victim.notes, planted, c.linkOwner));

        EXPECT_EQ (saveAsVictim (planted), c.followed ? written : refusedSayingWhy) << c.what;
        EXPECT_EQ (victim.notes.loadFileAsString(), c.followed ? "package" : "the victim's notes") << c.what;
        EXPECT_TRUE (planted.isSymbolicLink()) << c.what;
        EXPECT_EQ (victim.shared.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), 1)
            << c.what;
    }
}

// The chain is followed hop by hop: a link of the user's own that leads to another user's link
// in a shared folder stops there.
TEST (FileLinks, AChainStopsAtTheFirstLinkThatMayNotBeFollowed)
{
    if (! kzvtest::canActAsOtherUsers())
        GTEST_SKIP() << "acting as two users needs root (setresuid in a child process, as runuser does)";

    const Victim victim (01777);
    ASSERT_TRUE (victim.ready);

    const auto planted = victim.shared.getChildFile ("planted");
    const auto own = victim.home.getChildFile ("export.zip");
    ASSERT_TRUE (Victim::link (victim.notes, planted, otherUser));
    ASSERT_TRUE (Victim::link (planted, own, victimUser));

    EXPECT_EQ (kzvtest::runAsUser (victimUser, [&] { return resolveLinks (own) == planted ? 0 : 1; }), 0);
    EXPECT_EQ (saveAsVictim (own), refusedSayingWhy);
    EXPECT_EQ (victim.notes.loadFileAsString(), "the victim's notes");
}

TEST (FileLinks, OnlyLinksAreFollowed)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_FALSE (mayFollowLink (folder));
    EXPECT_FALSE (mayFollowLink (folder.getChildFile ("no such file")));
}
