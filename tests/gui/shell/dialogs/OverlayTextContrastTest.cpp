#include "gui/shell/dialogs/KZVDialog.h"
#include "gui/shell/editor/EditorIds.h"
#include "gui/shell/settings/SettingsOverlay.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/gui/shell/dialogs/FilledPanels.h"
#include "tests/gui/shell/settings/SettingsTestSupport.h"
#include "tests/support/FakeShellPorts.h"
#include "tests/support/Snapshots.h"
#include "tests/support/TextContrast.h"

#include <gtest/gtest.h>

// Every text of the panels, the settings' pages, the dialog around a panel and the message boxes
// stands out from what it is drawn on. The dimmest texts drawn so on purpose are the names of
// the settings' pages not shown (grey on the panel's light grey, a contrast ratio of 2.46) and
// the editor's unlit captions (2.9); unreadable text, as white on light grey, is near 1.2. The
// light copy behind engraved text is no text.
namespace
{
constexpr double readable = 2.0;

void expectReadable (juce::Component& component, const juce::String& what)
{
    SCOPED_TRACE (what);
    const auto drawings = kzvtest::recordComponent (component);
    const auto glyphs = kzvtest::glyphContrasts (drawings, juce::Colours::white);
    int shown = 0;

    for (const auto& glyph : glyphs)
    {
        // Text dimmed on purpose: a disabled control, drawn at part opacity.
        if (drawings[(size_t) glyph.drawing].layerOpacity < 1.0f)
            continue;

        ++shown;
        EXPECT_GE (glyph.ratio, readable) << kzvtest::describeGlyphContrast (drawings, glyph);
    }

    EXPECT_GT (shown, 0) << "no text";
}

TEST (OverlayTextContrast, EveryTextOfThePanelsAndPagesStandsOut)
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

        overlayTest::FilledPanels panels (fixture, fakes);

        for (const auto& [panel, name] : panels.named)
        {
            panel->setScale (scale);
            expectReadable (*panel, name);
        }

        auto settings = shellTest::makeSettingsOverlay (fixture, juce::AudioProcessor::wrapperType_VST3);
        settings->setScale (scale);

        for (int tab = SettingsOverlay::slidersTab; tab <= SettingsOverlay::aboutTab; ++tab)
        {
            settings->selectTab (tab);
            expectReadable (*settings, "settings page " + juce::String (tab));
        }

        editor.handleMenuResult (EditorMenuId::createUserPreset);
        ASSERT_NE (editor.getDialog(), nullptr);
        expectReadable (*editor.getDialog(), "dialog");
        editor.closeDialog();

        // A message box as the overlay style makes it (the local data page's reports).
        LookAndFeelOverlay style;
        style.scale = scale;
        std::unique_ptr<juce::AlertWindow> box (
            style.createAlertWindow ("Local data export failed", "The package could not be written.", "Ok", {}, {},
                                     juce::MessageBoxIconType::WarningIcon, 1, nullptr));
        box->setLookAndFeel (&style);
        expectReadable (*box, "message box");
        box->setLookAndFeel (nullptr);
    }
}
} // namespace
