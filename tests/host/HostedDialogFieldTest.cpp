#include "tests/host/HostTestSupport.h"
#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/Vst2DawWindow.h"
#include "tests/host/XUserInput.h"
#include "tests/support/FatalXErrors.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// A name typed into one of the editor's dialogs after one click into its field. The dialog is a
// window of its own; a window manager gives it the keyboard focus when it is clicked and passes
// the press on, sometimes after the focus change has reached the editor's framework and
// sometimes before (as a host's run loop hands it the events), and the host takes the focus
// back at each press into its own window. Whatever the order, the typed name must arrive.
namespace
{
using namespace hosted;

constexpr int screenTimeoutMilliseconds = 30000;

// Where the create-preset dialog's name field is, from the dialog window's top left.
const juce::Point<int> nameField { 230, 107 };

enum class FocusOrder
{
    beforeThePress, // the window manager focuses the dialog, then passes the press on
    afterThePress,  // the press reaches the dialog before its focus does
    noWindowManager // nobody focuses the dialog but the framework itself
};

struct DialogCase
{
    const char* name;
    FocusOrder order;
};

std::ostream& operator<< (std::ostream& stream, const DialogCase& c)
{
    return stream << c.name;
}

std::string caseName (const testing::TestParamInfo<DialogCase>& info)
{
    return info.param.name;
}

const DialogCase dialogCases[] = {
    { "TheWindowManagerFocusesTheDialogBeforeThePress", FocusOrder::beforeThePress },
    { "TheWindowManagerFocusesTheDialogAfterThePress", FocusOrder::afterThePress },
    { "NoWindowManager", FocusOrder::noWindowManager },
};

class TypingIntoADialogField : public testing::TestWithParam<DialogCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.hasDisplay());
        ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));
        ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "100"));
        ASSERT_NE (plugin.effect(), nullptr);
        plugin.resume (48000.0, 256);

        window = std::make_unique<Vst2DawWindow> (plugin, juce::Point<int> (0, 0));
        window->answerFocusMessages();

        const EditorLayout layout (1.0f);
        const auto backdrop = backdropPicture (1.0f);
        ASSERT_TRUE (window->runUntil (
            [&] {
                editor = kzvtest::innermostWindow (window->getContainer()).window;
                return backdropShare (kzvtest::grabWindow (editor), layout, backdrop) > 0.99;
            },
            screenTimeoutMilliseconds));

        fatalErrors = std::make_unique<kzvtest::FatalXErrors>();
    }

    void TearDown() override
    {
        window.reset();
        fatalErrors.reset();
    }

    // The names of the plug-in's programs, as the host lists them.
    bool hasProgramNamed (const std::string& name)
    {
        for (int program = 0; program < programCount; ++program)
        {
            char text[256] = {};

            if (plugin.dispatch (rawvst2::op::getProgramNameIndexed, program, 0, text) == 1 && name == text)
                return true;
        }

        return false;
    }

    unsigned long waitForTopLevelWindow (const char* name)
    {
        unsigned long found = 0;
        window->runUntil ([&] { return (found = findTopLevelWindow (name).window) != 0; }, screenTimeoutMilliseconds);
        return found;
    }

    kzvtest::XUserInput input;
    rawvst2::Host plugin;
    std::unique_ptr<Vst2DawWindow> window;
    unsigned long editor = 0;
    std::unique_ptr<kzvtest::FatalXErrors> fatalErrors;
};

TEST_P (TypingIntoADialogField, TheNameTypedAfterOneClickArrives)
{
    // The editor has the keyboard when the user right-clicks its preset box.
    input.focus (editor);
    window->runFor (300);

    input.rightClick (editor, presetBox);
    const auto menu = waitForTopLevelWindow ("menu");
    ASSERT_NE (menu, 0u);
    input.movePointer (menu, saveAsNewItem);
    window->runFor (300);
    input.press (menu, saveAsNewItem);
    input.release (menu, saveAsNewItem);

    const auto dialog = waitForTopLevelWindow ("CREATE USER PRESET");
    ASSERT_NE (dialog, 0u);

    // The dialog opens without taking the keyboard, and the host takes it meanwhile.
    input.focus (window->getFocusWindow());
    window->runFor (300);

    const auto order = GetParam().order;

    if (order == FocusOrder::beforeThePress)
        input.focus (dialog);

    input.press (dialog, nameField);

    if (order == FocusOrder::afterThePress)
        input.focus (dialog);

    input.release (dialog, nameField);
    window->runFor (300);
    ASSERT_EQ (input.focusedWindow(), dialog);

    input.type ("lead");
    input.key ("Return");

    EXPECT_TRUE (window->runUntil ([&] { return hasProgramNamed ("lead"); }, screenTimeoutMilliseconds));
    EXPECT_TRUE (window->runUntil ([&] { return findTopLevelWindow ("CREATE USER PRESET").window == 0; },
                                   screenTimeoutMilliseconds));
}

INSTANTIATE_TEST_SUITE_P (Vst2InADawWindow, TypingIntoADialogField, testing::ValuesIn (dialogCases), caseName);

// Two instances' editors in a host's windows: a dialog of the first holds the first alone. The
// second's preset menu opens at a right-click meanwhile, as with no dialog open, and the first's
// does not.
TEST (DialogOfOneInstance, LeavesAnotherInstancesEditorUsable)
{
    kzvtest::XUserInput input;
    ASSERT_TRUE (input.hasDisplay());
    ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));
    ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "100"));

    rawvst2::Host first, second;
    ASSERT_NE (first.effect(), nullptr);
    ASSERT_NE (second.effect(), nullptr);
    first.resume (48000.0, 256);
    second.resume (48000.0, 256);

    const EditorLayout layout (1.0f);
    Vst2DawWindow firstWindow (first, { 0, 0 }), secondWindow (second, { layout.width + 20, 0 });
    const auto backdrop = backdropPicture (1.0f);
    unsigned long firstEditor = 0, secondEditor = 0;

    // Both loops turn, as a host idles every open plug-in window.
    const auto runUntil = [&] (const std::function<bool()>& condition) {
        return firstWindow.runUntil (
            [&] {
                secondWindow.idle();
                return condition();
            },
            screenTimeoutMilliseconds);
    };

    ASSERT_TRUE (runUntil ([&] {
        firstEditor = kzvtest::innermostWindow (firstWindow.getContainer()).window;
        secondEditor = kzvtest::innermostWindow (secondWindow.getContainer()).window;
        return backdropShare (kzvtest::grabWindow (firstEditor), layout, backdrop) > 0.99
               && backdropShare (kzvtest::grabWindow (secondEditor), layout, backdrop) > 0.99;
    }));
    const auto fatalErrors = std::make_unique<kzvtest::FatalXErrors>();

    const auto openMenu = [&] (unsigned long editor) {
        input.rightClick (editor, presetBox);
        unsigned long menu = 0;
        runUntil ([&] { return (menu = findTopLevelWindow ("menu").window) != 0; });
        return menu;
    };

    // The first's dialog, opened from its preset menu.
    const auto menu = openMenu (firstEditor);
    ASSERT_NE (menu, 0u);
    input.movePointer (menu, saveAsNewItem);
    firstWindow.runFor (300);
    input.press (menu, saveAsNewItem);
    input.release (menu, saveAsNewItem);
    ASSERT_TRUE (runUntil ([&] {
        return findTopLevelWindow ("CREATE USER PRESET").window != 0 && findTopLevelWindow ("menu").window == 0;
    }));

    // The first's editor waits for its dialog.
    input.rightClick (firstEditor, presetBox);
    firstWindow.runFor (500);
    EXPECT_EQ (findTopLevelWindow ("menu").window, 0u) << "the first instance's editor took the click";

    EXPECT_NE (openMenu (secondEditor), 0u) << "the second instance's editor took no click";
    EXPECT_NE (findTopLevelWindow ("CREATE USER PRESET").window, 0u);
}
} // namespace
