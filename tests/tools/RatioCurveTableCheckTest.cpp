#include "RatioCurveTableText.h"

#include <gtest/gtest.h>

// The check the build runs on the committed ratio curve table: the generator writes a fresh
// table and compare_numeric_text compares the committed one with it. It must fail on a
// committed table with one stale row.
namespace
{
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

// The output ends before the process does; JUCE's getExitCode reads 0 from a process that is
// still running, so the run waits for its end first.
constexpr int processTimeoutMs = 60000;

ToolRun run (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    ToolRun result;

    if (process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.output = process.readAllProcessOutput();

        if (process.waitForProcessToFinish (processTimeoutMs))
            result.exitCode = (int) process.getExitCode();
    }

    return result;
}

// Byte for byte: no line ends converted.
bool write (const juce::File& file, const juce::String& text)
{
    return file.replaceWithText (text, false, false, nullptr);
}

struct RatioCurveTableCheck : testing::Test
{
    RatioCurveTableCheck() { folder.createDirectory(); }

    ~RatioCurveTableCheck() override { folder.deleteRecursively(); }

    ToolRun compare (const juce::File& committed, const juce::File& fresh)
    {
        return run ({ KZV_COMPARE_NUMERIC_TEXT, "--relative-tolerance", "1e-12", committed.getFullPathName(),
                      fresh.getFullPathName() });
    }

    juce::File folder { juce::File::createTempFile ("ratio-curve-table-check") };
};
} // namespace

TEST_F (RatioCurveTableCheck, FailsOnAStaleRowOfTheCommittedTable)
{
    // Only stdout is the table; the generator's per-row report goes to stderr.
    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (KZV_GENERATE_RATIO_CURVE_TABLE, juce::ChildProcess::wantStdOut));
    const auto fresh = folder.getChildFile ("fresh.cpp");
    ASSERT_TRUE (write (fresh, generator.readAllProcessOutput()));
    ASSERT_TRUE (generator.waitForProcessToFinish (processTimeoutMs));
    ASSERT_EQ (generator.getExitCode(), 0u);

    const auto table = ratioCurveTableText::load();
    const auto committed = folder.getChildFile ("committed.cpp");
    ASSERT_TRUE (write (committed, table));
    EXPECT_EQ (compare (committed, fresh).exitCode, 0);

    // The first fitted row, a fixed reference row and the last row.
    for (const int row : { 1, 15, 104 })
    {
        std::string changed;
        const auto stale = folder.getChildFile ("stale.cpp");
        ASSERT_TRUE (write (stale, ratioCurveTableText::withStaleRow (table, row, changed)));

        const auto result = compare (stale, fresh);
        EXPECT_EQ (result.exitCode, 1) << "row " << row;
        EXPECT_TRUE (result.output.contains ("stale.cpp:" + juce::String (ratioCurveTableText::lineOfRow (table, row))
                                             + ": expected " + changed))
            << result.output;
    }
}

TEST_F (RatioCurveTableCheck, AFileThatCannotBeReadIsAnErrorNotAnAgreement)
{
    const auto missing = folder.getChildFile ("missing.cpp");
    const auto present = folder.getChildFile ("present.cpp");
    ASSERT_TRUE (write (present, "{ 1 }"));

    EXPECT_EQ (compare (missing, present).exitCode, 2);
    EXPECT_EQ (compare (present, missing).exitCode, 2);
    EXPECT_EQ (run ({ KZV_COMPARE_NUMERIC_TEXT, present.getFullPathName() }).exitCode, 2);
}
