/*
 * Drives the message boxes, file choosers and modal guard through button triggers, a key press and
 * mouse events, and compares what their callbacks recorded. A triggered button acts through a
 * posted message, so such a press is followed by pumping: pumpUntil where an answer is due,
 * pumpUntilQuiet where a missing answer is the point or the number of steps is open. The chooser
 * tests share a fixture whose message boxes are fakes, so the test itself answers the question
 * about replacing a file. Windows are looked up through their port while open, and safe pointers
 * show when one has been deleted.
 */
#include "gui/shell/ports/AlertWindowBoxes.h"
#include "gui/shell/ports/DialogFileChoosers.h"
#include "gui/shell/ports/ModalGuard.h"
#include "tests/support/FakeShellPorts.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <vector>

// The windows the editor's ports open: message boxes and file choosers. They answer without
// blocking and outside the framework's modal state, which would hold every window of the process
// (another instance's editor among them); hidden for a while, they come back as they were,
// unanswered; closed with their port, they never answer. And the guard that keeps input away
// from the component they block.
namespace
{
// The framework's modal state is held by nobody.
void expectNoModalState()
{
    // The count covers the whole process, so a modal component left behind by an earlier test
    // would fail here too.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST (AlertWindowBoxes, AnswerThroughTheirButtonsWithoutBlockingAndNotAfterThePortWent)
{
    // Held by pointer so that the port can be destroyed further down while one of its boxes is
    // still open.
    auto boxes = std::make_unique<AlertWindowBoxes>();
    // One code for each way a box can answer: 1 for yes, 0 for no, 2 for a dismissed message. 3
    // belongs to the box still open when the port goes, and must not appear.
    std::vector<int> answers;

    boxes->askOkCancel ({ juce::MessageBoxIconType::QuestionIcon, "Import", "Replace the data?", "Yes" }, "No",
                        [&] (bool ok) { answers.push_back (ok ? 1 : 0); });
    ASSERT_EQ (boxes->getOpenWindows().size(), 1u);
    auto* alert = boxes->getOpenWindows()[0];
    EXPECT_EQ (alert->getName(), "Import");
    EXPECT_TRUE (alert->isVisible());
    EXPECT_TRUE (boxes->isAnyOpen());
    EXPECT_TRUE (answers.empty()) << "the call returned before the answer";
    expectNoModalState();

    // The click is only posted here; the answer arrives while the next line pumps messages.
    alert->triggerButtonClick ("Yes");
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! answers.empty(); }));
    EXPECT_EQ (answers, std::vector<int> { 1 });
    EXPECT_FALSE (boxes->isAnyOpen());

    // The cancel button, and Escape, which presses it.
    boxes->askOkCancel ({ juce::MessageBoxIconType::QuestionIcon, "Import", "Replace the data?", "Yes" }, "No",
                        [&] (bool ok) { answers.push_back (ok ? 1 : 0); });
    // Called through the Component base, where keyPressed is public and virtual, so the window's
    // own handling runs without needing keyboard focus.
    static_cast<juce::Component*> (boxes->getOpenWindows()[0])->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return answers.size() == 2; }));
    EXPECT_EQ (answers.back(), 0);

    boxes->showMessage ({ juce::MessageBoxIconType::WarningIcon, "KZV Vesk ZQ", "Something failed." },
                        [&] { answers.push_back (2); });
    boxes->getOpenWindows()[0]->triggerButtonClick ("OK");
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return answers.size() == 3; }));
    EXPECT_EQ (answers.back(), 2);

    boxes->askOkCancel ({ juce::MessageBoxIconType::QuestionIcon, "Late", "Answered after the port went", "Yes" }, "No",
                        [&] (bool) { answers.push_back (3); });
    // Taken before the port goes, because the port cannot be asked afterwards. It turns null when
    // the window is deleted, which the check after the reset expects at once, without pumping.
    juce::Component::SafePointer<juce::Component> late (boxes->getOpenWindows()[0]);
    boxes.reset();
    EXPECT_EQ (late, nullptr);
    // Gives an answer that was wrongly left in the message queue the chance to arrive before the
    // count is checked; it stays at the three given earlier.
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (answers.size(), 3u);
}

// An editor that cannot be seen withdraws its boxes: each goes off the screen unanswered, and one
// shown meanwhile waits there too; they come back as they were. Closed, they never answer.
TEST (AlertWindowBoxes, WithdrawnBoxesComeBackUnansweredAndClosedOnesNeverAnswer)
{
    AlertWindowBoxes boxes;
    std::vector<int> answers;

    boxes.showMessage ({ juce::MessageBoxIconType::NoIcon, "Local data import complete", "Done" },
                       [&] { answers.push_back (1); });
    // Withdrawn between the two calls, so that one box is hidden after being on screen and the
    // other is created hidden.
    boxes.setWithdrawn (true);
    boxes.askOkCancel ({ juce::MessageBoxIconType::QuestionIcon, "Deletion of local data", "Proceed?", "Yes" },
                       "Cancel", [&] (bool yes) { answers.push_back (yes ? 2 : -2); });

    // Kept to compare with the list after the return: equal pointers in the same order mean the
    // windows were hidden and shown again, not rebuilt.
    const auto windows = boxes.getOpenWindows();
    ASSERT_EQ (windows.size(), 2u);
    EXPECT_FALSE (windows[0]->isVisible());
    EXPECT_FALSE (windows[1]->isVisible()) << "shown while withdrawn";
    EXPECT_TRUE (boxes.isAnyOpen());
    kzvtest::pumpUntilQuiet();
    EXPECT_TRUE (answers.empty());
    expectNoModalState();

    boxes.setWithdrawn (false);
    EXPECT_EQ (boxes.getOpenWindows(), windows);
    EXPECT_TRUE (windows[0]->isVisible());
    EXPECT_TRUE (windows[1]->isVisible());

    // Pressed in the opposite order to their opening, so the expected 2, 1 shows that each answer
    // belongs to its own box and that neither waits for the other.
    windows[1]->triggerButtonClick ("Yes");
    windows[0]->triggerButtonClick ("OK");
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return answers.size() == 2; }));
    EXPECT_EQ (answers, (std::vector<int> { 2, 1 }));

    boxes.showMessage ({ juce::MessageBoxIconType::NoIcon, "Local data deleted", "Deleted." },
                       [&] { answers.push_back (3); });
    const juce::Component::SafePointer<juce::Component> closed (boxes.getOpenWindows()[0]);
    boxes.closeAll();
    EXPECT_FALSE (boxes.isAnyOpen());
    // Right after closing, the window may be gone already or only hidden; once the messages have
    // run it must be deleted.
    EXPECT_TRUE (closed == nullptr || ! closed->isVisible());
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (closed, nullptr);
    EXPECT_EQ (answers.size(), 2u);
}

//==============================================================================
struct ChooserFixture : ::testing::Test
{
    ChooserFixture()
    {
        folder.createDirectory();
        existing.replaceWithText ("old");
    }

    ~ChooserFixture() override { folder.deleteRecursively(); }

    // Looks the window up afresh on each call, so it follows a chooser that replaces another. Call
    // it only while one is open: the reference is formed even when the expectation fails.
    FileChooserWindow& window()
    {
        auto* open = choosers.getOpenWindow();
        EXPECT_NE (open, nullptr);
        return *open;
    }

    // Types the name into the browser's file name box and presses the action button.
    void take (const juce::String& name)
    {
        window().getBrowser().setFileName (name);
        window().getActionButton().triggerClick();
        // By the time this returns, the posted click has led either to an answer in chosen or to a
        // question in boxes.
        kzvtest::pumpUntilQuiet();
    }

    // The order of these members matters: existing is built from folder, and choosers from boxes.
    // The name is one not yet in use, so a test does not meet files left by another.
    juce::File folder = kzvtest::scratchFolder().getNonexistentChildFile ("choosers", "");
    juce::File existing = folder.getChildFile ("backup.zip");
    // Shared with the choosers, so the test can inspect and answer the boxes they ask for.
    std::shared_ptr<kzvtest::FakeMessageBoxes> boxes = std::make_shared<kzvtest::FakeMessageBoxes>();
    DialogFileChoosers choosers { boxes };
    std::vector<juce::File> chosen;
};

TEST_F (ChooserFixture, AChooserAnswersWithTheFileTakenOrNothingWithoutBlocking)
{
    choosers.chooseFileToOpen ({ "Select local data package to be imported", folder, "*.zip" },
                               [&] (const juce::File& file) { chosen.push_back (file); });
    EXPECT_TRUE (window().isVisible());
    EXPECT_TRUE (window().isOnDesktop());
    EXPECT_TRUE (choosers.isAnyOpen());
    EXPECT_EQ (window().getName(), "Select local data package to be imported");
    EXPECT_EQ (window().getActionButton().getButtonText(), "Open");
    expectNoModalState();

    take ("backup.zip");
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0], existing);
    EXPECT_FALSE (choosers.isAnyOpen());

    choosers.chooseFileToOpen ({ "Select", folder, "*.zip" },
                               [&] (const juce::File& file) { chosen.push_back (file); });
    window().getCancelButton().triggerClick();
    kzvtest::pumpUntilQuiet();
    ASSERT_EQ (chosen.size(), 2u);
    // Cancelling does answer, with an empty File, unlike closing the chooser, which adds nothing
    // to chosen.
    EXPECT_EQ (chosen[1], juce::File());

    // A new request closes the one open, unanswered; so does the port's closing.
    choosers.chooseFileToOpen ({ "First", folder, "*.zip" }, [&] (const juce::File& file) { chosen.push_back (file); });
    choosers.chooseFileToOpen ({ "Second", folder, "*.zip" },
                               [&] (const juce::File& file) { chosen.push_back (file); });
    EXPECT_EQ (window().getName(), "Second");
    choosers.closeAll();
    EXPECT_FALSE (choosers.isAnyOpen());
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (chosen.size(), 2u);
}

TEST_F (ChooserFixture, ReplacingAFileIsConfirmedInABoxDuringWhichTheChooserTakesNoInput)
{
    // The true asks for confirmation before an existing file is replaced; backup.zip exists from
    // the fixture's constructor.
    choosers.chooseFileToSave ({ "File to be exported", folder, "*.zip" }, true,
                               [&] (const juce::File& file) { chosen.push_back (file); });
    EXPECT_EQ (window().getActionButton().getButtonText(), "Save");

    take ("backup.zip");
    ASSERT_EQ (boxes->open.size(), 1u);
    EXPECT_EQ (boxes->shown[0].box.title, "File already exists");
    EXPECT_EQ (boxes->shown[0].box.associatedComponent, &window());
    EXPECT_TRUE (chosen.empty());
    EXPECT_TRUE (window().getGuard().isBlocking());

    boxes->answer (false);
    EXPECT_TRUE (chosen.empty()) << "the chooser stays for another name";
    EXPECT_FALSE (window().getGuard().isBlocking());

    // The same name again in the same window: a refusal is not remembered, so a second question is
    // asked.
    take ("backup.zip");
    boxes->answer (true);
    EXPECT_EQ (chosen, std::vector<juce::File> { existing });

    // A new file needs no confirmation.
    choosers.chooseFileToSave ({ "File to be exported", folder, "*.zip" }, true,
                               [&] (const juce::File& file) { chosen.push_back (file); });
    take ("new.zip");
    // Still the two questions about backup.zip, since shown also keeps the boxes already answered.
    EXPECT_EQ (boxes->shown.size(), 2u);
    EXPECT_EQ (chosen.back(), folder.getChildFile ("new.zip"));
}

TEST_F (ChooserFixture, AWithdrawnChooserComesBackAsItWas)
{
    choosers.setWithdrawn (true);
    choosers.chooseFileToSave ({ "File to be exported", folder, "*.zip" }, false,
                               [&] (const juce::File& file) { chosen.push_back (file); });
    EXPECT_FALSE (window().isVisible()) << "opened while withdrawn";

    choosers.setWithdrawn (false);
    EXPECT_TRUE (window().isVisible());
    // This text is the state that has to survive the next withdrawal; the final answer is built
    // from it.
    window().getBrowser().setFileName ("half typed");

    choosers.setWithdrawn (true);
    EXPECT_FALSE (window().isVisible());
    kzvtest::pumpUntilQuiet();
    // Hiding must not count as cancelling, which would have put an empty File here.
    EXPECT_TRUE (chosen.empty());
    EXPECT_TRUE (choosers.isAnyOpen());

    choosers.setWithdrawn (false);
    EXPECT_TRUE (window().isVisible());
    window().getActionButton().triggerClick();
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (chosen, std::vector<juce::File> { folder.getChildFile ("half typed") });
}

//==============================================================================
// A component with a button, guarded, in a window of its own.
struct Guarded : juce::Component
{
    Guarded()
    {
        addAndMakeVisible (button);
        // The button covers 10 to 90 across and 10 to 40 down, so a click at 20, 20 hits it and
        // one at 150, 80 lands on the bare component.
        setBounds (100, 100, 200, 100);
        button.setBounds (10, 10, 80, 30);
        addToDesktop (0);
        setVisible (true);
    }

    // Takes the window away while the button and the guard still exist, as members are destroyed
    // after this body.
    ~Guarded() override { removeFromDesktop(); }

    // A press and release at the point of the window, as the windowing system reports them.
    void click (juce::Point<int> point)
    {
        // Events enter at the peer so that the framework picks the component under the point.
        // Triggering the button directly would pass the guard by. The component must be on the
        // desktop, or there is no peer.
        auto* peer = getPeer();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point.toFloat(),
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, time);
        // The same point with no button held reads as the release that completes the click.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point.toFloat(), {}, 1.0f, 0.0f,
                                time + 1);
        kzvtest::pumpUntilQuiet();
    }

    juce::TextButton button { "Press" };
    // Constructed before the constructor's body adds the button, so the guard has to come in front
    // of a child added after it.
    ModalGuard guard { *this };
};

TEST (ModalGuard, TakesThePressesOfItsComponentOnlyWhileItsRuleHolds)
{
    Guarded guarded, other;
    // Clear of the first window, which spans 100 to 300 across.
    other.setTopLeftPosition (400, 100);
    bool blocking = false;
    int blockedPresses = 0, clicks = 0, otherClicks = 0;
    guarded.button.onClick = [&] { ++clicks; };
    other.button.onClick = [&] { ++otherClicks; };
    // The rule reads the local flag, so the test switches blocking by assigning to it, without
    // telling the guard.
    guarded.guard.setRule ([&] { return blocking; }, [&] { ++blockedPresses; });

    EXPECT_EQ (guarded.guard.getBounds(), guarded.getLocalBounds());
    EXPECT_EQ (guarded.getChildren().getLast(), &guarded.guard);

    guarded.click ({ 20, 20 });
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (blockedPresses, 0);

    blocking = true;
    guarded.click ({ 20, 20 });
    // Off the button, yet counted: the guard takes presses over the whole component, which makes
    // two with the one before.
    guarded.click ({ 150, 80 });
    other.click ({ 20, 20 });
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (blockedPresses, 2);
    EXPECT_EQ (otherClicks, 1) << "another window takes its input";
    EXPECT_FALSE (other.button.isCurrentlyBlockedByAnotherModalComponent());

    // A child added later stays below the guard; the guard follows the size.
    juce::TextButton later ("Later");
    guarded.addAndMakeVisible (later);
    guarded.setSize (300, 150);
    EXPECT_EQ (guarded.getChildren().getLast(), &guarded.guard);
    EXPECT_EQ (guarded.guard.getBounds(), guarded.getLocalBounds());
    guarded.removeChildComponent (&later);

    blocking = false;
    guarded.click ({ 20, 20 });
    // One click from before the blocking and one from after it: the press taken meanwhile is not
    // delivered late.
    EXPECT_EQ (clicks, 2);
}
} // namespace
