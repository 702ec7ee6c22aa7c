/*
 * Exercises a PresetComboBox on its own, with no editor around it: the flags and scale it holds,
 * the menu it makes of the flags, and the mouse press that opens that menu. Flags go in through
 * setMenuFlags and buildMenu turns the current ones into entries, so the tests change a flag and
 * build the menu again to see the effect. The last test needs a window on the desktop and a
 * running message loop, as the menu's result comes back later through onMenuResult.
 */
#include "gui/shell/editor/PresetComboBox.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

// The preset box's own part: the state its menu offers operations for, and its scale.
namespace
{
TEST (PresetComboBox, StartsWithNothingToOfferAndKeepsTheFlagsItIsGiven)
{
    PresetComboBox box;
    const auto& flags = box.getMenuFlags();
    EXPECT_FALSE (flags.currentPresetModified || flags.userPresetSelected || flags.storedUserPresetSelected
                  || flags.userPresetsExist || flags.defaultPresetOverwritten);
    EXPECT_EQ (box.getScale(), 1.0f);
    EXPECT_EQ (box.getPreferredWidth(), -1);
    EXPECT_TRUE (box.isPaintingUnclipped());
    EXPECT_TRUE (box.getName().isEmpty());

    PresetComboBox::MenuFlags given;
    given.storedUserPresetSelected = true;
    given.defaultPresetOverwritten = true;
    box.setMenuFlags (given);
    EXPECT_TRUE (box.getMenuFlags().storedUserPresetSelected);
    EXPECT_TRUE (box.getMenuFlags().defaultPresetOverwritten);
    // Not set in the given flags, so it must read false: the two that were set do not spill over
    // into a neighbour.
    EXPECT_FALSE (box.getMenuFlags().currentPresetModified);
}

TEST (PresetComboBox, ANewScaleReachesTheMenuStyleAtOnceAndTheSameScaleDoesNothing)
{
    PresetComboBox box;
    box.setBounds (0, 0, 200, 22);

    box.setScale (1.25f);
    EXPECT_EQ (box.getScale(), 1.25f);
    EXPECT_EQ (box.getContextMenuLookAndFeel().scale, 1.25f);

    // No layout for the same scale: the menu style keeps what it was given meanwhile.
    box.getContextMenuLookAndFeel().scale = 3.0f;
    box.setScale (1.25f);
    EXPECT_EQ (box.getContextMenuLookAndFeel().scale, 3.0f);

    // A different scale overwrites the 3.0 planted above, which shows that the style still follows
    // the box and that 3.0 survived because the same scale was skipped.
    box.setScale (1.5f);
    EXPECT_EQ (box.getContextMenuLookAndFeel().scale, 1.5f);
}
} // namespace

// The right-click menu: which entries it holds and enables for the preset's state, and when
// it opens.
namespace
{
struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled;
};

// Flattens a menu into plain values that can be compared. Separators get the id -1, so they keep
// their place in the order without matching a real entry. The iterator stays on the top level.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.isSeparator ? -1 : item.itemID, item.text, item.isEnabled });
        EXPECT_FALSE (item.isTicked) << item.text;
    }

    return entries;
}

TEST (PresetComboBoxMenu, WithoutUserSlotsOnlyTheResetIsOffered)
{
    PresetComboBox box;
    auto entries = entriesOf (box.buildMenu());
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].id, 1);
    EXPECT_EQ (entries[0].text, "Reset to Original State");
    EXPECT_FALSE (entries[0].enabled);

    PresetComboBox::MenuFlags flags;
    flags.currentPresetModified = true;
    box.setMenuFlags (flags);
    EXPECT_TRUE (entriesOf (box.buildMenu())[0].enabled);
}

TEST (PresetComboBoxMenu, UserPresetEntriesFollowThePresetsState)
{
    PresetComboBox box;
    PresetComboBox::MenuFlags flags;
    flags.userPresetsExist = true;
    box.setMenuFlags (flags);

    const auto entries = entriesOf (box.buildMenu());
    // In the order shown, which is not the order of the ids: 8 and 9 stand between 4 and 5. The
    // rows with -1 are separators, whose text is not compared.
    const std::vector<std::pair<int, const char*>> expected = {
        { 1, "Reset to Original State" },
        { -1, "" },
        { 2, "Save As New Global User Preset..." },
        { 3, "Overwrite/Rename Selected User Preset..." },
        { 4, "Delete Selected User Preset" },
        { -1, "" },
        { 8, "Save As Default State" },
        { 9, "Revert Default State To Factory Setting" },
        { -1, "" },
        { 5, "Copy State (Ctrl+C)" },
        { 6, "Paste State (Ctrl+V)" },
        { 7, "Share State..." },
    };

    ASSERT_EQ (entries.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (entries[i].id, expected[i].first) << i;

        if (expected[i].first > 0)
        {
            EXPECT_EQ (entries[i].text, expected[i].second);
        }
    }

    // Builds the menu anew on each call, so it sees the flags set last. An id that is not found
    // also gives false; the comparison of ids above is what shows that the entries exist.
    const auto enabledOf = [&box] (int id) {
        for (const auto& entry : entriesOf (box.buildMenu()))
            if (entry.id == id)
                return entry.enabled;

        return false;
    };

    for (const int id : { 2, 8, 5, 6, 7 })
        EXPECT_TRUE (enabledOf (id)) << id;

    // User presets existing is not enough for these: 1 waits for a modified preset, 3 and 4 for a
    // stored user preset, 9 for an overwritten default.
    for (const int id : { 1, 3, 4, 9 })
        EXPECT_FALSE (enabledOf (id)) << id;

    flags.storedUserPresetSelected = true;
    box.setMenuFlags (flags);
    EXPECT_TRUE (enabledOf (3));
    EXPECT_TRUE (enabledOf (4));
    EXPECT_FALSE (enabledOf (9));

    flags.storedUserPresetSelected = false;
    flags.userPresetSelected = true; // an empty user slot
    flags.defaultPresetOverwritten = true;
    box.setMenuFlags (flags);
    EXPECT_FALSE (enabledOf (3));
    EXPECT_FALSE (enabledOf (4));
    EXPECT_TRUE (enabledOf (9));
}

TEST (PresetComboBoxMenu, ARightClickOpensTheMenuOnlyOnAnEnabledBoxAndTheChoiceComesBack)
{
    juce::Component parent;
    PresetComboBox box;
    parent.setBounds (0, 0, 300, 100);
    box.setBounds (10, 10, 200, 22);
    parent.addAndMakeVisible (box);
    parent.addToDesktop (0);
    parent.setVisible (true);

    std::vector<int> results;
    box.onMenuResult = [&results] (int id) { results.push_back (id); };

    auto* modal = juce::ModalComponentManager::getInstance();
    const auto rightClick = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // Hands the box a made-up event directly, with no input from the window system. The point (20,
    // 10) lies inside the box's 200 by 22.
    const auto press = [&] (juce::ModifierKeys mods) {
        const auto now = juce::Time::getCurrentTime();
        box.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 10.0f }, mods,
                                         1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &box, &box, now, { 20.0f, 10.0f }, now, 1,
                                         false));
    };

    // Leaves the box's own flag on: isEnabled also asks the parents, and that is the answer the
    // box must go by.
    parent.setEnabled (false);
    press (rightClick);
    EXPECT_EQ (modal->getNumModalComponents(), 0) << "no menu on a box whose parent is disabled";

    parent.setEnabled (true);
    box.setEnabled (false);
    press (rightClick);
    EXPECT_EQ (modal->getNumModalComponents(), 0);

    box.setEnabled (true);
    press (rightClick);
    EXPECT_EQ (modal->getNumModalComponents(), 1);

    // Dismissing chooses nothing, which JUCE reports as 0. The report comes through the message
    // loop, so the loop has to run before the results are compared.
    juce::PopupMenu::dismissAllActiveMenus();
    kzvtest::pumpUntil ([&] { return ! results.empty(); }, 5000);
    EXPECT_EQ (results, std::vector<int> { 0 });
}
} // namespace
