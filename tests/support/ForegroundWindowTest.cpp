#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
bool menuWindowIsOpen()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i)->getName() == "menu")
            return true;

    return false;
}
} // namespace

TEST (ForegroundWindow, TheProgramIsTheForegroundApplicationFromItsStart)
{
    EXPECT_TRUE (juce::Process::isForegroundProcess());
}

// JUCE closes a menu once its timer finds the application in the background; the program holds
// the focus, so a menu stays open however long the test takes to look at it.
TEST (ForegroundWindow, AMenuStaysOpenWhileTheTestTakesItsTime)
{
    juce::Component parent;
    parent.setBounds (100, 100, 300, 200);
    parent.addToDesktop (0);
    parent.setVisible (true);

    juce::PopupMenu menu;
    menu.addItem (1, "first");
    menu.addItem (2, "second");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&parent));

    ASSERT_TRUE (kzvtest::pumpUntil (menuWindowIsOpen, 5000));
    kzvtest::pumpFor (300);
    EXPECT_TRUE (menuWindowIsOpen());

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (kzvtest::pumpUntil ([] { return ! menuWindowIsOpen(); }, 5000));
}
