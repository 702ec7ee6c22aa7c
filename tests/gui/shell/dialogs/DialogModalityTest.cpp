#include "gui/shell/editor/EditorIds.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>

// The dialog, message boxes and file choosers of one instance's editor are modal to that editor
// alone: while one is open, that editor takes no input and a press on it brings them to the
// front, while every other instance's editor in the process takes its input as ever. The
// framework's modal state, which held every window of the process, is not used.
namespace
{
using shellTest::EditorFixture;
using shellTest::TestEditor;

// An instance's editor in a window of its own, as a host shows it.
struct ShownEditor
{
    explicit ShownEditor (juce::Point<int> where) : editor (fixture.open())
    {
        editor.stopClock();
        editor.tick (4); // the curtain is gone
        editor.setTopLeftPosition (where);
        editor.addToDesktop (0);
        editor.setVisible (true);
    }

    ~ShownEditor() { editor.removeFromDesktop(); }

    // A press and release on the component's centre, as the windowing system reports them.
    void click (juce::Component& component)
    {
        auto* peer = editor.getPeer();
        const auto point = editor.getLocalPoint (&component, component.getLocalBounds().getCentre()).toFloat();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point,
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, {}, 1.0f, 0.0f, time + 1);
        kzvtest::pumpUntilQuiet();
    }

    // Whether a click on the edition button reaches it (it toggles).
    bool takesAClick()
    {
        const bool before = editor.editionButton.getToggleState();
        click (editor.editionButton);
        return editor.editionButton.getToggleState() != before;
    }

    EditorFixture fixture;
    TestEditor& editor;
};

struct BlockingCase
{
    const char* what;
    std::function<void (ShownEditor&)> open;
    std::function<void (ShownEditor&)> answer;
    std::function<int (ShownEditor&)> frontings; // of the windows that block; -1: not counted
};

const BlockingCase blockingCases[] = {
    { "the settings dialog", [] (ShownEditor& e) { e.editor.openSettingsDialog(); },
      [] (ShownEditor& e) { e.editor.getDialog()->closeButtonPressed(); }, [] (ShownEditor&) { return -1; } },
    { "the rename dialog", [] (ShownEditor& e) { e.editor.handleMenuResult (EditorMenuId::renameInstance); },
      [] (ShownEditor& e) { e.editor.getDialogOverlay()->sendChangeMessage(); }, [] (ShownEditor&) { return -1; } },
    { "a message box",
      [] (ShownEditor& e) {
          e.fixture.fakes().messageBoxes->showMessage ({ juce::MessageBoxIconType::NoIcon, "Note", "Text" }, {});
      },
      [] (ShownEditor& e) { e.fixture.fakes().messageBoxes->answer(); },
      [] (ShownEditor& e) { return e.fixture.fakes().messageBoxes->frontings; } },
    { "a file chooser",
      [] (ShownEditor& e) {
          e.fixture.fakes().fileChoosers->chooseFileToOpen ({ "Select", {}, "*.zip" }, [] (const juce::File&) {});
      },
      [] (ShownEditor& e) { e.fixture.fakes().fileChoosers->choose ({}); },
      [] (ShownEditor& e) { return e.fixture.fakes().fileChoosers->frontings; } },
};

TEST (DialogModality, AnEditorsWindowsHoldThatEditorAloneAndAPressBringsThemForward)
{
    for (const auto& c : blockingCases)
    {
        ShownEditor first ({ 50, 50 }), second ({ 500, 50 });
        ASSERT_TRUE (first.takesAClick()) << c.what;
        ASSERT_TRUE (second.takesAClick()) << c.what;

        c.open (first);
        kzvtest::pumpUntilQuiet();
        EXPECT_TRUE (first.editor.isBlockedByOwnWindows()) << c.what;
        EXPECT_FALSE (second.editor.isBlockedByOwnWindows()) << c.what;
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << c.what;

        // The other instance's editor goes on as ever.
        EXPECT_FALSE (second.editor.editionButton.isCurrentlyBlockedByAnotherModalComponent()) << c.what;
        EXPECT_TRUE (second.takesAClick()) << c.what;
        EXPECT_TRUE (second.takesAClick()) << c.what;

        // Its own editor takes none, and its windows come forward.
        const int before = c.frontings (first);
        EXPECT_FALSE (first.takesAClick()) << c.what;
        EXPECT_FALSE (first.takesAClick()) << c.what;

        if (before >= 0)
        {
            EXPECT_EQ (c.frontings (first), before + 2) << c.what;
        }

        // Answered, they let the editor go.
        c.answer (first);
        kzvtest::pumpUntilQuiet();
        EXPECT_FALSE (first.editor.isBlockedByOwnWindows()) << c.what;
        EXPECT_TRUE (first.takesAClick()) << c.what;
    }
}

// A box or chooser that the dialog's panel opened holds the dialog too, and only that editor's.
TEST (DialogModality, ABoxOverTheDialogHoldsTheDialogToo)
{
    ShownEditor first ({ 50, 50 }), second ({ 500, 50 });
    first.editor.openSettingsDialog();
    second.editor.openSettingsDialog();

    auto* dialog = first.editor.getDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (dialog->getGuard().isBlocking());

    first.fixture.fakes().messageBoxes->showMessage ({ juce::MessageBoxIconType::NoIcon, "Note", "Text" }, {});
    EXPECT_TRUE (dialog->getGuard().isBlocking());
    EXPECT_FALSE (second.editor.getDialog()->getGuard().isBlocking());

    // The dialog's close button, pressed meanwhile, closes nothing.
    auto* close = dialog->getCloseButton();
    ASSERT_NE (close, nullptr);
    const auto point = dialog->getLocalPoint (close, close->getLocalBounds().getCentre()).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    dialog->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point,
                                         juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, time);
    dialog->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, {}, 1.0f, 0.0f,
                                         time + 1);
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (first.editor.getDialog(), dialog);
    EXPECT_EQ (first.fixture.fakes().messageBoxes->frontings, 1);

    first.fixture.fakes().messageBoxes->answer();
    EXPECT_FALSE (dialog->getGuard().isBlocking());
}
} // namespace
