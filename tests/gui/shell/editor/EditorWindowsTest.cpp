#include "gui/shell/dialogs/EditInstanceNameOverlay.h"
#include "gui/shell/editor/EditorIds.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/support/HostXWindow.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

// The windows of ours outside the editor's own: the tip, pop-up menus, the dialog, help mode's
// tip, and the message boxes and file choosers opened through the ports. A host closes a
// plug-in window by hiding it, often without deleting the editor (through the framework, which
// tells the editor, or by unmapping its own window around the editor's, which the framework
// does not see), or by deleting the editor. In every case none of them may stay on the screen.
// Hiding is no answer, though: the dialog with what was typed into it, the boxes and the
// choosers come back as they were when the editor shows again; only the editor's end closes
// them.
namespace
{
using shellTest::EditorFixture;
using shellTest::TestEditor;

// The windows of the process on the screen, but for those given.
std::vector<juce::Component*> windowsShownBut (const std::vector<juce::Component*>& others)
{
    std::vector<juce::Component*> shown;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i);
            window->isVisible() && std::find (others.begin(), others.end(), window) == others.end())
            shown.push_back (window);

    return shown;
}

juce::String describe (const std::vector<juce::Component*>& windows)
{
    juce::StringArray names;

    for (auto* window : windows)
        names.add (juce::String (typeid (*window).name()) + " \"" + window->getName() + "\"");

    return names.joinIntoString (", ");
}

// The editor inside a window of the plug-in wrapper's, inside a host's window, as a VST3 host on
// Linux holds it.
struct HostedEditor
{
    explicit HostedEditor (EditorFixture& fixture) : editor (fixture.open())
    {
        editor.stopClock();
        editor.tick (4); // the curtain is gone
        wrapper.setSize (editor.getWidth(), editor.getHeight());
        wrapper.addAndMakeVisible (editor);
        host.embed (wrapper);
    }

    ~HostedEditor() { wrapper.removeFromDesktop(); }

    // Frames of the editor while its messages are handled, until the condition holds or the
    // time-out passes.
    bool framesUntil (const std::function<bool()>& condition, bool editorAlive = true, int timeoutMilliseconds = 5000)
    {
        return kzvtest::pumpUntil (
            [&] {
                if (editorAlive)
                    editor.tick();

                return condition();
            },
            timeoutMilliseconds);
    }

    kzvtest::HostXWindow host { { 0, 0, 1200, 900 } };
    TestEditor& editor;
    juce::Component wrapper;
};

struct HidingCase
{
    const char* what;
    std::function<void (HostedEditor&, EditorFixture&, bool shown)> show;
    bool editorStays;
};

const HidingCase hidingCases[] = {
    { "the editor hidden through the framework",
      [] (HostedEditor& h, EditorFixture&, bool shown) { h.editor.setVisible (shown); }, true },
    { "the wrapper's window around it hidden through the framework",
      [] (HostedEditor& h, EditorFixture&, bool shown) { h.wrapper.setVisible (shown); }, true },
    { "the host's window unmapped", [] (HostedEditor& h, EditorFixture&, bool shown) { h.host.setMapped (shown); },
      true },
    { "the wrapper's window unmapped by the host",
      [] (HostedEditor& h, EditorFixture&, bool shown) { h.host.setComponentWindowMapped (h.wrapper, shown); }, true },
    { "the editor deleted", [] (HostedEditor&, EditorFixture& fixture, bool) { fixture.close(); }, false },
};

TEST (EditorWindows, NoneStaysOnTheScreenOnceTheEditorIsHiddenOrDeletedAndAllComeBackWithIt)
{
    for (const auto& c : hidingCases)
    {
        // The test program's own (it keeps the focus); the editor's are the others.
        const auto programWindows = windowsShownBut ({});
        EditorFixture fixture;
        HostedEditor hosted (fixture);
        ASSERT_TRUE (hosted.host.isValid());
        auto& editor = hosted.editor;
        auto& fakes = fixture.fakes();

        // The pointer rests on the state button, and the framework knows it (told as the X
        // server tells it of a move).
        const auto onButton = editor.stateAButton.getScreenBounds().getCentre();
        juce::Desktop::setMousePosition (onButton);
        hosted.wrapper.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                                    hosted.wrapper.getLocalPoint (nullptr, onButton).toFloat(), {},
                                                    1.0f, 0.0f, juce::Time::currentTimeMillis());
        ASSERT_EQ (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), &editor.stateAButton)
            << c.what;

        // Help mode, whose tip comes once the pointer has rested on a region.
        editor.helpButton.setToggleState (true, juce::dontSendNotification);
        editor.buttonClicked (&editor.helpButton);
        ASSERT_NE (editor.getHelpOverlay(), nullptr);
        auto& helpTip = editor.getHelpOverlay()->getTip();
        ASSERT_TRUE (hosted.framesUntil ([&] { return helpTip.isVisible(); })) << c.what;

        // A name half typed into a dialog, a box and a chooser that wait for their answers.
        editor.handleMenuResult (EditorMenuId::renameInstance);
        auto* rename = dynamic_cast<EditInstanceNameOverlay*> (editor.getDialogOverlay());
        ASSERT_NE (rename, nullptr);
        rename->getNameEditor().setText ("Lead vo", true);
        const juce::Component::SafePointer<KZVDialog> dialog (editor.getDialog());
        int answers = 0;
        fakes.messageBoxes->showMessage ({ juce::MessageBoxIconType::NoIcon, "Local data import complete", "Done" },
                                         [&] { ++answers; });
        fakes.fileChoosers->chooseFileToOpen ({ "Select local data package to be imported", {}, "*.zip" },
                                              [&] (const juce::File&) { ++answers; });
        editor.tooltipWindow.displayTip (onButton, "State A");
        editor.buildContextMenu().showMenuAsync (
            juce::PopupMenu::Options().withTargetScreenArea ({ onButton.x, onButton.y, 1, 1 }));
        ASSERT_NE (editor.getDialog(), nullptr);
        ASSERT_TRUE (editor.getDialog()->isVisible()) << c.what;
        ASSERT_TRUE (editor.tooltipWindow.isVisible()) << c.what;
        auto others = programWindows;
        others.push_back (&hosted.wrapper);
        ASSERT_EQ (windowsShownBut (others).size(), 4u) << c.what << ": " << describe (windowsShownBut (others));
        c.show (hosted, fixture, false);

        EXPECT_TRUE (hosted.framesUntil ([&] { return windowsShownBut (others).empty(); }, c.editorStays))
            << c.what << ": " << describe (windowsShownBut (others));

        if (! c.editorStays)
        {
            // Their editor went: what they were about went with it, unanswered.
            EXPECT_TRUE (fakes.messageBoxes->open.empty()) << c.what;
            EXPECT_TRUE (fakes.fileChoosers->open.empty()) << c.what;
            EXPECT_EQ (dialog, nullptr) << c.what;
            EXPECT_EQ (answers, 0) << c.what;
            continue;
        }

        // Withdrawn, unanswered.
        EXPECT_TRUE (fakes.messageBoxes->withdrawn) << c.what;
        EXPECT_TRUE (fakes.fileChoosers->withdrawn) << c.what;
        EXPECT_EQ (fakes.messageBoxes->open.size(), 1u) << c.what;
        EXPECT_EQ (fakes.fileChoosers->open.size(), 1u) << c.what;
        EXPECT_EQ (answers, 0) << c.what;

        // The tips do not come back while the editor cannot be seen, with the pointer still on
        // the button as far as the framework knows: frames and the tips' timers run meanwhile.
        hosted.framesUntil ([] { return false; }, true, 600);
        EXPECT_TRUE (windowsShownBut (others).empty()) << c.what << ": " << describe (windowsShownBut (others));
        EXPECT_TRUE (editor.tooltipWindow.getTipFor (editor.stateAButton).isEmpty()) << c.what;

        // Shown again, help mode comes back, and the tips once it ends; the dialog, the box and the
        // chooser come back as they were.
        c.show (hosted, fixture, true);
        ASSERT_TRUE (hosted.framesUntil ([&] { return editor.getHelpOverlay()->isVisible(); })) << c.what;
        ASSERT_NE (dialog, nullptr) << c.what;
        EXPECT_EQ (editor.getDialog(), dialog.getComponent()) << c.what;
        EXPECT_TRUE (dialog->isVisible()) << c.what;
        EXPECT_EQ (editor.getDialogOverlay(), rename) << c.what;
        EXPECT_EQ (rename->getNameEditor().getText(), "Lead vo") << c.what;
        EXPECT_FALSE (fakes.messageBoxes->withdrawn) << c.what;
        EXPECT_FALSE (fakes.fileChoosers->withdrawn) << c.what;
        EXPECT_TRUE (fakes.messageBoxes->answer()) << c.what;
        EXPECT_TRUE (fakes.fileChoosers->choose ({})) << c.what;
        EXPECT_EQ (answers, 2) << c.what;
        editor.closeDialog();

        editor.helpButton.setToggleState (false, juce::dontSendNotification);
        editor.buttonClicked (&editor.helpButton);
        EXPECT_EQ (editor.tooltipWindow.getTipFor (editor.stateAButton), editor.stateAButton.getTooltip()) << c.what;
        EXPECT_EQ (editor.getDialog(), nullptr) << c.what;
    }
}
} // namespace
