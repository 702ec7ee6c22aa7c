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
