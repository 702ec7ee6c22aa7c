#include "gui/shell/PresetComboBox.h"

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

    box.setScale (1.5f);
    EXPECT_EQ (box.getContextMenuLookAndFeel().scale, 1.5f);
}
} // namespace
