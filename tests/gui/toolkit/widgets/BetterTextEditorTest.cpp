/*
 * Checks that a BetterTextEditor tells its listeners of a lost focus when it gains one, by calling
 * its focus methods directly and counting the calls, with a plain juce::TextEditor run through the
 * same steps for contrast.
 */
#include "gui/toolkit/widgets/BetterTextEditor.h"
#include "tests/gui/toolkit/widgets/WidgetTesting.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
struct FocusEvents : juce::TextEditor::Listener
{
    void textEditorFocusLost (juce::TextEditor&) override { ++lost; }
    int lost = 0;
};

TEST (BetterTextEditor, GainingTheFocusTellsTheListenersItWasLost)
{
    BetterTextEditor editor ("name");
    EXPECT_EQ (editor.getName(), "name");
    EXPECT_EQ (editor.getPasswordCharacter(), 0);

    FocusEvents events;
    editor.addListener (&events);
    editor.setText ("Gentle air");
    editor.setSelectAllWhenFocused (true);

    editor.focusGained (juce::Component::focusChangedByMouseClick);
    // The listener is told through the message queue, so the count is waited for.
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return events.lost == 1; }, 2000));

    // No select-on-focus: the focus-loss handling ran instead.
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());

    editor.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return events.lost == 2; }, 2000));
    // The events object is declared after the editor and so destroyed first; it must be off the
    // list by then.
    editor.removeListener (&events);
}

TEST (BetterTextEditor, APlainTextEditorGainingTheFocusSaysNothing)
{
    // The comparison that shows the difference is real.
    juce::TextEditor editor ("plain");
    FocusEvents events;
    editor.addListener (&events);
    editor.setText ("Gentle air");
    editor.setSelectAllWhenFocused (true);

    editor.focusGained (juce::Component::focusChangedByMouseClick);
    // With no event to wait for, the queue is drained before the count is checked to be still 0.
    widgettest::runPendingAsyncCalls();
    EXPECT_EQ (events.lost, 0);
    EXPECT_FALSE (editor.getHighlightedRegion().isEmpty());
    editor.removeListener (&events);
}
} // namespace
