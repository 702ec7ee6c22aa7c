#include "tests/fuzz/doors/Doors.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

// Tests and their messages name a door by its name.
void PrintTo (const FuzzDoor& door, std::ostream* out)
{
    *out << door.name;
}

// Every input that ever made a door fail (a crash, a hang, a sanitizer report, a broken
// promise) is kept in tests/fuzz/regressions/<door>/ and replayed here through the same door
// function the fuzz target calls, in file name order. A door whose folder is missing or empty
// passes.
namespace
{
class RegressionReplay : public testing::TestWithParam<FuzzDoor>
{};

TEST_P (RegressionReplay, EveryKeptInputPasses)
{
    const auto folder = juce::File (KZV_FUZZ_REGRESSIONS_DIR).getChildFile (GetParam().name);
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
    files.sort();

    for (const auto& file : files)
    {
        // Printed before the replay: a crash ends the program without the test's messages.
        std::fprintf (stderr, "Replaying %s\n", file.getFullPathName().toRawUTF8());
        SCOPED_TRACE (file.getFullPathName().toStdString());

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        GetParam().enter (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    }

    RecordProperty ("replayed", files.size());
}

INSTANTIATE_TEST_SUITE_P (Doors, RegressionReplay, testing::ValuesIn (fuzzDoors),
                          [] (const testing::TestParamInfo<FuzzDoor>& door) { return std::string (door.param.name); });
} // namespace
