/*
 * Checks how a place is sorted into fixed, network, optical or unknown, first by the name of its
 * file system type and then by a path.
 */
#include "platform/DriveKind.h"

#include <gtest/gtest.h>

using platform::DriveKind;

TEST (DriveKindTest, ClassifiesFileSystemTypes)
{
    // The memory-backed tmpfs and the layered overlay count as fixed, and a FUSE type is told by
    // its full name, as in "fuse.sshfs".
    const struct
    {
        const char* type;
        DriveKind kind;
    } cases[] = {
        { "ext4", DriveKind::fixed },         { "xfs", DriveKind::fixed },       { "overlay", DriveKind::fixed },
        { "tmpfs", DriveKind::fixed },        { "cifs", DriveKind::network },    { "smb3", DriveKind::network },
        { "nfs", DriveKind::network },        { "nfs4", DriveKind::network },    { "9p", DriveKind::network },
        { "fuse.sshfs", DriveKind::network }, { "iso9660", DriveKind::optical }, { "udf", DriveKind::optical },
    };

    for (const auto& c : cases)
        EXPECT_EQ (platform::classifyFileSystemType (c.type), c.kind) << c.type;
}

TEST (DriveKindTest, ExaminesTheNearestExistingFolder)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // The kind depends on the machine, so it serves as the expected value for the missing file
    // below.
    const auto existing = platform::getDriveKind (folder);
    EXPECT_NE (existing, DriveKind::unknown);

    // A file not yet written lies where its folder lies.
    EXPECT_EQ (platform::getDriveKind (folder.getChildFile ("not-there/either/x.veskzqref")), existing);
}

TEST (DriveKindTest, AnEmptyPathIsUnknown)
{
    EXPECT_EQ (platform::getDriveKind (juce::File()), DriveKind::unknown);
}
