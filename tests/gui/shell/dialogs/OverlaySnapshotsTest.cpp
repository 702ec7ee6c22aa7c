/*
 * Each test walks the interface scales, brings the editor or the component to that scale, paints
 * it into an image and hands the image to writeSnapshot under a fixed name and the scale. The
 * checks are few, because the pictures are judged by eye: sizes against the component's own
 * bounds, and single pixels at spots where only background is expected.
 */
#include "gui/shell/dialogs/KZVDialog.h"
#include "gui/shell/editor/EditorIds.h"
#include "gui/shell/help/DynamicHelpOverlay.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/gui/shell/dialogs/FilledPanels.h"
#include "tests/support/FakeShellPorts.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

// Pictures of every panel, of a dialog around one and of a help tip at the three scales, for
// people to look at; checked here for their size and the panel's background away from text.
namespace
{
void expectPanelPicture (juce::Component& panel, const juce::String& name, float scale)
{
    const auto picture = kzvtest::snapshotOf (panel);
    // The picture is written and read back before its size is compared, so a file that fails to
    // load or changes size fails here.
    EXPECT_EQ (kzvtest::readSnapshot (kzvtest::writeSnapshot (picture, name, scale)).getBounds(),
               panel.getLocalBounds());
    // Samples the middle column three pixels above the bottom edge. On a panel of 360 by 140 that
    // is (180, 137), below a button row ending at 128.
    EXPECT_EQ (picture.getPixelAt (panel.getWidth() / 2, panel.getHeight() - 3), juce::Colour (0xffeeeeee)) << name;
}

TEST (OverlaySnapshots, EveryPanelAtEveryScale)
{
    shellTest::EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();
    ASSERT_TRUE (state.storeUserPreset (state.findFreeUserSlot(), "Warm Pad"));
    kzvtest::FakeShellPorts fakes;

    for (const float scale : kzvtest::interfaceScales)
    {
        SCOPED_TRACE (scale);
        editor.setUiScale (scale);

        // Built anew in each round, after the editor has its scale, and gone before the fixture
        // and fakes it was given.
        overlayTest::FilledPanels panels (fixture, fakes);

        for (const auto& [panel, name] : panels.named)
        {
            panel->setScale (scale);
            expectPanelPicture (*panel, name, scale);
        }
    }
}

TEST (OverlaySnapshots, ADialogAroundAPanelAtEveryScale)
{
    shellTest::EditorFixture fixture;
    auto& editor = fixture.open();

    for (const float scale : kzvtest::interfaceScales)
    {
        editor.setUiScale (scale);
        editor.handleMenuResult (EditorMenuId::createUserPreset);
        auto* dialog = editor.getDialog();
        ASSERT_NE (dialog, nullptr);

        const auto picture = kzvtest::snapshotOf (*dialog);
        kzvtest::writeSnapshot (picture, "overlay_dialog_create_preset", scale);
        EXPECT_EQ (picture.getBounds(), dialog->getLocalBounds());
    }
}

TEST (OverlaySnapshots, AHelpTipAtEveryScale)
{
    kzvtest::FakeShellPorts fakes;

    for (const float scale : kzvtest::interfaceScales)
    {
        DynamicHelpOverlay overlay (fakes.messageBoxes, juce::File());
        DynamicHelpOverlay::Desktop desktop;
        juce::Point<int> mouse (5, 5);
        desktop.editorHasFocus = [] { return true; };
        // Captured by reference, so assigning to mouse later moves the pointer the overlay sees.
        desktop.mousePosition = [&mouse] { return mouse; };
        desktop.mouseButtonDown = [] { return false; };
        desktop.clickCounter = [] { return 0; };
        desktop.wheelCounter = [] { return 0; };
        desktop.displayAreas = [] { return std::vector<juce::Rectangle<int>> { { 0, 0, 1920, 1080 } }; };
        overlay.setDesktop (desktop);
        overlay.setBounds (0, 0, (int) (1100 * scale), (int) (600 * scale));
        overlay.setScale (scale);
        overlay.addHelpRegion ({ 500, 100, 60, 30 }, "presetManagement", HelpRegion::below, -1);

        for (int i = 0; i < 4; ++i)
            overlay.tick();

        // Inside the region, which spans 500 to 560 across and 100 to 130 down; the ticks before
        // ran with the pointer outside it.
        mouse = { 520, 110 };

        for (int i = 0; i < 7; ++i)
            overlay.tick();

        auto& tip = overlay.getTip();
        ASSERT_TRUE (tip.isVisible());

        // Passing true ignores the tip's own alpha, so a partly faded tip is still painted at full
        // opacity.
        const auto picture = kzvtest::paintSnapshot (
            tip.getWidth(), tip.getHeight(), [&tip] (juce::Graphics& g) { tip.paintEntireComponent (g, true); });
        kzvtest::writeSnapshot (picture, "overlay_help_tip", scale);
        EXPECT_EQ (picture.getPixelAt (tip.getWidth() / 2, tip.getHeight() - 20), juce::Colour (0xffffffff));
    }
}
} // namespace
