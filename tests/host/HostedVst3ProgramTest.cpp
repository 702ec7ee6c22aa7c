#include "tests/host/HostTestSupport.h"
#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/RawVst3Plugin.h"
#include "tests/host/XUserInput.h"
#include "tests/product/FactoryPresetNames.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <cmath>

// The program a user picks in the plug-in's own editor reaches a VST3 host the two ways hosts
// read it: as the program parameter's edit, and then as a notice of the program list's unit
// handler, at which Ardour reads the program parameter to name the program in its preset box.
// Whichever way a host turns the parameter's value back into a program, it gets the one picked.
namespace
{
using namespace hosted;
using Kind = rawvst3::HandlerCall::Kind;

// Sanitized plug-ins open their editors many times slower.
constexpr int screenTimeoutMilliseconds = 30000;

// The program a value stands for, read as hosts read it.
int programTruncatedInSinglePrecision (double value, int programCount)
{
    // Ardour: the value as a float, times the last program's number as a float, truncated.
    return (int) ((float) value * (float) (programCount - 1));
}

int programOfDiscreteValue (double value, int programCount)
{
    // The interface's own rule for a list parameter: the value times the number of steps plus
    // one, truncated, at most the last program.
    return std::min (programCount - 1, (int) (value * programCount));
}

int programRounded (double value, int programCount)
{
    return (int) std::lround (value * (programCount - 1));
}
} // namespace

TEST (HostedVst3Program, EveryProgramsValueReadsBackAsThatProgramWhicheverWayAHostReadsIt)
{
    rawvst3::Plugin plugin;
    ASSERT_TRUE (plugin.isLoaded());
    const int count = plugin.getProgramCount();
    ASSERT_EQ (count, programCount);

    for (int program = 0; program < count; ++program)
    {
        const double value = plugin.getProgramParameterValue (program);
        EXPECT_EQ (programTruncatedInSinglePrecision (value, count), program) << value;
        EXPECT_EQ (programOfDiscreteValue (value, count), program) << value;
        EXPECT_EQ (programRounded (value, count), program) << value;
        EXPECT_EQ (plugin.getProgramOfValue (value), program) << value;

        // A host's own value for the program, the program's number over the last one's, selects it.
        EXPECT_EQ (plugin.getProgramOfValue ((float) program / (float) (count - 1)), program);
    }
}

TEST (HostedVst3Program, AProgramPickedInTheEditorReachesTheHostAsTheParameterAndAsAProgramListNotice)
{
    kzvtest::XUserInput input;
    ASSERT_TRUE (input.hasDisplay());
    ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));

    rawvst3::Plugin plugin;
    ASSERT_TRUE (plugin.isLoaded());
    ASSERT_TRUE (plugin.openEditor ({ 0, 0 }));

    const EditorLayout layout (1.0f);
    const auto backdrop = backdropPicture (1.0f);
    unsigned long editor = 0;

    ASSERT_TRUE (plugin.runUntil (
        [&] {
            editor = kzvtest::innermostWindow (plugin.getContainer()).window;
            return backdropShare (kzvtest::grabWindow (editor), layout, backdrop) > 0.99;
        },
        screenTimeoutMilliseconds));

    const auto programParameter = plugin.getProgramParameter();

    // The toolbar's "next preset" arrow: right of the preset box, which starts 66 px in and is
    // 190 px wide, in the lower half of the toolbar's 22 px row.
    const juce::Point<int> nextPreset { 66 + 190 + 1 + 12, 3 + 11 + 5 };

    for (int program = 1; program <= 3; ++program)
    {
        SCOPED_TRACE (program);
        const auto before = plugin.calls().size();

        input.press (editor, nextPreset);
        plugin.runFor (100);
        input.release (editor, nextPreset);

        const auto noticeAfter = [&] {
            const auto calls = plugin.calls();

            for (auto call = calls.begin() + (std::ptrdiff_t) before; call != calls.end(); ++call)
                if (call->kind == Kind::notifyProgramListChange)
                    return call - calls.begin();

            return (std::ptrdiff_t) -1;
        };

        ASSERT_TRUE (plugin.runUntil ([&] { return noticeAfter() >= 0; }, screenTimeoutMilliseconds))
            << "no program list notice";

        const auto calls = plugin.calls();
        const auto& notice = calls[(size_t) noticeAfter()];
        EXPECT_EQ (notice.id, programParameter) << "the program parameter's list";
        EXPECT_EQ (notice.number, program);
        EXPECT_EQ (programTruncatedInSinglePrecision (notice.programParameterValue, programCount), program);
        EXPECT_EQ (plugin.getProgramName (notice.number), factoryPresets::names[program]);

        // The parameter's edit came first, with the value the notice finds.
        bool edited = false;

        for (auto call = calls.begin() + (std::ptrdiff_t) before; call != calls.begin() + noticeAfter(); ++call)
            if (call->kind == Kind::performEdit && call->id == programParameter)
                edited = call->value == notice.programParameterValue;

        EXPECT_TRUE (edited) << "the program parameter's edit before the notice";
    }
}
