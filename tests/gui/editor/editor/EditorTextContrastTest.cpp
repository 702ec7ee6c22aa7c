#include "tests/gui/editor/editor/EditorTestSupport.h"

#include "tests/support/Snapshots.h"
#include "tests/support/TextContrast.h"

// Every text the product editor shows stands out from what it is drawn on: its dimmest captions
// (an unlit button's grey on dark grey) keep a contrast ratio near 2.9, the settings' names of
// pages not shown 2.46, and unreadable text (white on light grey) is near 1.2. Text dimmed on
// purpose, a control drawn at part opacity because it has no effect, is left out; so is the
// light copy behind engraved text.
namespace
{
using editorTest::EditorFixture;

constexpr double readable = 2.0;

TEST (EditorTextContrast, EveryTextOfTheEditorStandsOutFromWhatItIsDrawnOn)
{
    for (const float scale : kzvtest::interfaceScales)
    {
        for (const bool panel : { false, true })
        {
            SCOPED_TRACE (juce::String (scale) + (panel ? " with the smart-operations panel" : ""));
            EditorFixture f (scale);
            f.tick (5);

            if (panel)
            {
                f.editor->setSmartOpsOpen (true);
                f.tick (2);
            }

            const auto drawings = kzvtest::recordComponent (*f.editor);
            int shown = 0;

            for (const auto& glyph : kzvtest::glyphContrasts (drawings))
            {
                if (drawings[(size_t) glyph.drawing].layerOpacity < 1.0f)
                    continue;

                ++shown;
                EXPECT_GE (glyph.ratio, readable) << kzvtest::describeGlyphContrast (drawings, glyph);
            }

            EXPECT_GT (shown, 50);
        }
    }
}
} // namespace
