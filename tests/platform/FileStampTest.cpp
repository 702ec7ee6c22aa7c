#include "platform/FileStamp.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

TEST (FileStamp, MissingFileHasAnEmptyStamp)
{
    const auto stamp =
        readFileStamp (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kzv-no-such-file"));
    EXPECT_FALSE (stamp.exists);
    EXPECT_EQ (stamp, FileStamp {});
}

TEST (FileStamp, TwoWritesWithinOneSecondDiffer)
{
    const juce::TemporaryFile temp;
    const auto file = temp.getFile();

    ASSERT_TRUE (file.replaceWithText ("first"));
    const auto first = readFileStamp (file);
    ASSERT_TRUE (first.exists);
    EXPECT_EQ (first.size, 5);

    // Same length, a few milliseconds later: whole-second times would call these equal.
    std::this_thread::sleep_for (std::chrono::milliseconds (15));
    ASSERT_TRUE (file.replaceWithText ("other"));
    const auto second = readFileStamp (file);

    EXPECT_EQ (second.size, 5);
    EXPECT_NE (first, second);
    EXPECT_EQ (second, readFileStamp (file));
}

TEST (FileStamp, SizeAloneTellsADifferentFile)
{
    const juce::TemporaryFile temp;
    const auto file = temp.getFile();
    ASSERT_TRUE (file.replaceWithText ("abc"));
    auto stamp = readFileStamp (file);
    stamp.size += 1;
    EXPECT_NE (stamp, readFileStamp (file));
}

// A copy that keeps times or an unpacked archive sets the write time back; the change time is
// the system's own and still tells the rewrite.
TEST (FileStamp, AWriteTimeSetBackStillShowsTheChange)
{
    const juce::TemporaryFile temp;
    const auto file = temp.getFile();
    const juce::Time writeTime (2020, 0, 1, 12, 0, 0);

    ASSERT_TRUE (file.replaceWithText ("first"));
    ASSERT_TRUE (file.setLastModificationTime (writeTime));
    const auto first = readFileStamp (file);

    std::this_thread::sleep_for (std::chrono::milliseconds (15));
    ASSERT_TRUE (file.replaceWithText ("other"));
    ASSERT_TRUE (file.setLastModificationTime (writeTime));
    const auto second = readFileStamp (file);

    EXPECT_EQ (second.writeTimeNanoseconds, first.writeTimeNanoseconds);
    EXPECT_EQ (second.size, first.size);
    EXPECT_NE (second.changeTimeNanoseconds, first.changeTimeNanoseconds);
    EXPECT_NE (first, second);
}

// A file replaced by a rename is another inode, even with the same times and size.
TEST (FileStamp, AFileReplacedByARenameIsAnotherInode)
{
    const juce::TemporaryFile temp;
    const auto file = temp.getFile();
    const auto replacement = file.getSiblingFile (file.getFileName() + ".new");

    ASSERT_TRUE (file.replaceWithText ("first"));
    ASSERT_TRUE (replacement.replaceWithText ("other"));
    const auto before = readFileStamp (file);

    ASSERT_TRUE (replacement.moveFileTo (file));
    const auto after = readFileStamp (file);

    EXPECT_NE (after.inode, before.inode);
    EXPECT_EQ (after.device, before.device);
    EXPECT_NE (after, before);
}
