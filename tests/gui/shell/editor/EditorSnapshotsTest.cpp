/*
 * Lights the toolbar of a fresh editor for each scale, then renders it three times: bare, with one
 * banner, and with a second shown while the first is still up. Sizes and a few pixels are checked
 * too, so a wrong layout or banner tint fails without anyone looking.
 */
#include "processor/ProductParameterIndex.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

// Pictures of the editor base at the three interface scales, for people to look at: the
// toolbar alone, and with an update banner and a warning banner over it.
namespace
{
using shellTest::EditorFixture;

TEST (EditorSnapshots, ToolbarAndBannersAtEveryScale)
{
    for (const float scale : kzvtest::interfaceScales)
    {
        EditorFixture fixture;
        auto& editor = fixture.open();
        auto& state = fixture.state();

        // Something to undo, A and B apart, a user preset current: every button lit but redo.
        state.setNormalisedWithUndo (ProductParam::bandIndex (0, ProductParam::bandGain), 0.8f);
        editor.buttonClicked (&editor.copyAtoBButton);
        ASSERT_TRUE (state.storeUserPreset (state.findFreeUserSlot(), "Warm Pad"));
        // The copy made A and B equal, which switches the copy button off; a further change on one
        // side lights it again.
        state.setNormalisedWithUndo (ProductParam::bandIndex (0, ProductParam::bandQ), 0.8f);
        // The toolbar takes up the state on a tick, and the curtain goes only at the fourth.
        editor.tick (4);
        ASSERT_TRUE (editor.copyAtoBButton.isEnabled());
        ASSERT_TRUE (editor.stateAButton.isEnabled());
        editor.setUiScale (scale);

        const int width = editor.scaled (400);
        const int toolbar = editor.getToolbarHeight();
        // At 1.25 the toolbar is 35 high, so the height is 375 + 35 = 410.
        ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, width, editor.scaled (300) + toolbar));

        const auto plain = kzvtest::snapshotOf (editor);
        EXPECT_EQ (kzvtest::readSnapshot (kzvtest::writeSnapshot (plain, "editor_base_toolbar", scale)).getBounds(),
                   editor.getLocalBounds());
        EXPECT_EQ (plain.getPixelAt (width / 2, toolbar + 100), juce::Colour (0xff000000)) << "the body is black";

        editor.showInfoBanner (juce::Colour (0xff9acd32),
                               "Version 2.1.10 now available! Click here to open the product page.",
                               "updateNotificationBanner_download", 0, false);
        const auto update = kzvtest::snapshotOf (editor);
        kzvtest::writeSnapshot (update, "editor_base_update_banner", scale);
        // A third of the banner's colour on white: red 154 becomes 255 - 101 / 3, about 221. The
        // warning's pure red gives 255, 170, 170 the same way.
        EXPECT_EQ (update.getPixelAt (2, toolbar / 2), juce::Colour (221, 238, 186));
        EXPECT_EQ (update.getPixelAt (width / 2, toolbar + 10), juce::Colour (0xff000000)) << "only over the toolbar";

        editor.showInfoBanner (juce::Colour (0xffff0000), "Nothing pasted: the text is no KZV Vesk ZQ state.", {}, 0,
                               false);
        const auto warning = kzvtest::snapshotOf (editor);
        kzvtest::writeSnapshot (warning, "editor_base_warning_banner", scale);
        EXPECT_EQ (warning.getPixelAt (2, toolbar / 2), juce::Colour (255, 170, 170));
    }
}
} // namespace
