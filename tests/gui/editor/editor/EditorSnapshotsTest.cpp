/*
 * Writes pictures of the editor at each interface scale and checks how it paints its background.
 * One fixture per scale is led through a chain of states, each built on the one before: plain,
 * value field open, group, display hidden, panel open. Every temporary state that would spoil the
 * next picture is undone in between.
 */
#include "tests/gui/editor/editor/EditorTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingGraphicsContext.h"
#include "tests/support/Snapshots.h"

using editorTest::EditorFixture;

namespace
{
// Fails when the picture's size differs from the editor's or when no file was written; what the
// picture shows is not compared.
void writeEditor (EditorFixture& f, const char* name, float scale)
{
    const auto image = kzvtest::snapshotOf (*f.editor);
    EXPECT_EQ (image.getWidth(), f.editor->getWidth());
    EXPECT_EQ (image.getHeight(), f.editor->getHeight());
    EXPECT_TRUE (kzvtest::writeSnapshot (image, name, scale).existsAsFile());
}
} // namespace

TEST (EditorSnapshotsTest, WritesTheEditorAtEveryScale)
{
    for (const float scale : kzvtest::interfaceScales)
    {
        EditorFixture f (scale);
        f.tick();
        writeEditor (f, "editor", scale);

        // The first band selected, its FREQ's value field open as a double-click opens it.
        f.setBandToggle (0, BandControls::selected, true);
        // No frame runs here, so the switch to band 0's controls and the refresh of their states
        // are done by hand. The slider would otherwise not be visible for the ASSERT below.
        f.editor->switchControlSet (f.editor->controlSetForSelection(), true);
        f.editor->markControlStatesDirty();
        f.editor->updateControlStates();
        auto& freq = f.editor->getBand (0).freqSlider;
        ASSERT_TRUE (freq.isVisible());
        freq.showTextBox();
        writeEditor (f, "editor_value_field", scale);
        // Closed before the next picture; true discards the text in the field, so the parameter
        // keeps its value.
        freq.hideTextBox (true);

        // Several bands selected: the group under "GROUP".
        for (int band : { 0, 2 })
        {
            // Band 0 is selected already; band 2 makes it two, which turns the selection into a
            // group.
            f.setBandToggle (band, BandControls::selected, true);
            f.setBandToggle (band, BandControls::active, true);
        }

        f.editor->switchControlSet (f.editor->controlSetForSelection(), true);
        f.editor->markControlStatesDirty();
        f.editor->updateControlStates();
        f.tick(); // the display's handles follow the selection in the frame tick
        writeEditor (f, "editor_group", scale);

        // The display hidden; the analyser buttons go with it, as the frame tick has them.
        f.setMode (132, 4);
        f.editor->updateEditorSize();
        auto& analyser = f.editor->getAnalyserButtons();
        for (auto* button : { &analyser.offButton, &analyser.inButton, &analyser.outButton, &analyser.scButton })
            button->setVisible (false);
        writeEditor (f, "editor_display_hidden", scale);
        f.setMode (132, 1);

        // The mode was set back to 1 first, so the panel is pictured beside an editor with its
        // display.
        f.editor->setSmartOpsOpen (true);
        writeEditor (f, "editor_panel_open", scale);
        f.editor->setSmartOpsOpen (false);
    }
}

TEST (EditorSnapshotsTest, TheEditorPaintsItselfOpaqueBlack)
{
    EditorFixture f;
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    // Called directly, so only the editor's own drawing is recorded and nothing from its child
    // components.
    f.editor->paint (g);

    const auto fills = context.getDrawings (kzvtest::RecordedDrawing::Kind::fillRect);
    // Exactly one rectangle. JUCE does not paint what lies behind an opaque component, so the
    // fill's alpha must be full, as in 0xff000000, or old pixels could show through.
    ASSERT_EQ (fills.size(), 1u);
    EXPECT_EQ (fills[0].colour(), juce::Colour (0xff000000));
    EXPECT_TRUE (f.editor->isOpaque());
}
