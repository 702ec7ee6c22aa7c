/*
 * Checks the editor's size at three scales: with the display hidden, with the side panel open, at
 * the limits, and when a new editor takes over a remembered size. The size is remembered in the
 * processor's editor state, so it outlives the editor. Hiding the display or opening the panel
 * overrides it for a time, and undoing that brings it back.
 */
#include "tests/gui/editor/editor/EditorTestSupport.h"

using editorTest::EditorFixture;
using Rect = juce::Rectangle<int>;

namespace
{
// Passed to setMode: value 4 hides the display and value 1 shows it again, each followed by
// updateEditorSize.
constexpr int analyzerMode = 132;

// The expected pixels at one scale: the default size, the height with the display hidden, the
// width the panel adds, and the lowest height a drag can reach.
struct ScaleSizes
{
    float scale;
    int width, height;
    int hiddenHeight;
    int panelWidth;
    int smallestHeight;
};

// Written out instead of computed, because not every column is the first row times the scale. 830
// x 1.25 = 1037.5 gives 1038, but 264 x 1.25 = 330 while the hidden height is 329.
const ScaleSizes sizes[] = {
    { 1.0f, 830, 598, 264, 383, 454 },
    { 1.25f, 1038, 748, 329, 479, 568 },
    { 1.5f, 1245, 897, 394, 575, 681 },
};
} // namespace

TEST (EditorSizeTest, HidingTheDisplayFixesTheSizeAndShowingItRestoresTheRememberedOne)
{
    for (const auto& s : sizes)
    {
        SCOPED_TRACE (s.scale);
        EditorFixture f (s.scale);
        // Larger than the default, so that the restored size below cannot be mistaken for it.
        f.editor->setEditorSize (s.width + 100, s.height + 50);
        ASSERT_EQ (f.editor->getBounds(), Rect (0, 0, s.width + 100, s.height + 50));

        f.setMode (analyzerMode, 4);
        f.editor->updateEditorSize();
        // Hiding fixes the width too, back to the default, not only the height.
        EXPECT_EQ (f.editor->getBounds(), Rect (0, 0, s.width, s.hiddenHeight));
        EXPECT_FALSE (f.editor->isDisplayAreaShown());

        // A wanted size changes nothing while the display is hidden, and is not remembered.
        f.editor->setEditorSize (s.width + 300, s.height + 300);
        EXPECT_EQ (f.editor->getBounds(), Rect (0, 0, s.width, s.hiddenHeight));

        f.setMode (analyzerMode, 1);
        f.editor->updateEditorSize();
        EXPECT_EQ (f.editor->getBounds(), Rect (0, 0, s.width + 100, s.height + 50));
        EXPECT_TRUE (f.editor->isDisplayAreaShown());
    }
}

TEST (EditorSizeTest, TheOpenPanelStandsLeftOfTheControlsAtTheirDefaultSize)
{
    for (const auto& s : sizes)
    {
        SCOPED_TRACE (s.scale);
        EditorFixture f (s.scale);
        // A remembered size above the default, which the open panel must ignore and closing must
        // bring back.
        f.editor->setEditorSize (s.width + 200, s.height + 200);
        f.editor->setSmartOpsOpen (true);

        const int toolbar = f.editor->getToolbarHeight();
        // The window is the default size widened by the panel, 830 + 383 = 1213 at scale 1.0; the
        // 200 extra pixels play no part while it is open.
        EXPECT_EQ (f.editor->getBounds(), Rect (0, 0, s.width + s.panelWidth, s.height));
        EXPECT_EQ (f.editor->getControlsPanel().getBounds(), Rect (s.panelWidth, 0, s.width, s.height));
        // The layer starts below the toolbar, so it covers the controls but leaves the toolbar
        // uncovered.
        EXPECT_EQ (f.editor->getDarknessLayer().getBounds(), Rect (s.panelWidth, toolbar, s.width, s.height - toolbar));
        EXPECT_TRUE (f.editor->getDarknessLayer().isVisible());
        EXPECT_EQ (f.editor->getSmartActionComponent().getBounds(), Rect (0, 0, s.panelWidth, s.height));
        EXPECT_TRUE (f.editor->getSmartActionComponent().isVisible());
        EXPECT_TRUE (*f.processor->getSmartOpsOpenFlag());

        // The bypass button is the editor's, above the darkness layer, at the editor's right.
        EXPECT_EQ (f.editor->getMaster().bypassButton.getParentComponent(), f.editor.get());
        EXPECT_EQ (f.editor->getMaster().bypassButton.getRight(),
                   f.editor->getWidth() - f.editor->getGeometry().r (76) + f.editor->getGeometry().r (55));

        f.editor->setSmartOpsOpen (false);
        EXPECT_EQ (f.editor->getBounds(), Rect (0, 0, s.width + 200, s.height + 200));
        EXPECT_FALSE (f.editor->getDarknessLayer().isVisible());
        EXPECT_FALSE (*f.processor->getSmartOpsOpenFlag());
    }
}

TEST (EditorSizeTest, AnEditorOfAProcessorWithThePanelOpenShowsThePanel)
{
    EditorFixture f;
    f.editor->setSmartOpsOpen (true);
    // Replaces the editor but keeps the processor, whose flag still says open, so the new editor
    // must come up with the panel without being asked.
    f.makeEditor();

    EXPECT_TRUE (f.editor->getSmartActionComponent().isVisible());
    EXPECT_TRUE (f.editor->getSmartActionComponent().isOpen());
    EXPECT_FALSE (f.editor->wasSmartOpsOpen());
    EXPECT_EQ (f.editor->getBounds(), Rect (0, 0, 830 + 383, 598));
    f.editor->setSmartOpsOpen (false);
}

TEST (EditorSizeTest, DraggingStopsAtTheLimits)
{
    for (const auto& s : sizes)
    {
        SCOPED_TRACE (s.scale);
        EditorFixture f (s.scale);

        // The default width is also the smallest one, while the height may go below its default,
        // down to 454 at scale 1.0.
        f.editor->setEditorSize (10, 10);
        EXPECT_EQ (f.editor->getBounds(), Rect (0, 0, s.width, s.smallestHeight));

        f.editor->setEditorSize (100000, 5000);
        EXPECT_EQ (f.editor->getBounds(), Rect (0, 0, 4096, 4096));
        // What is remembered is the limited size, not the one asked for, so a later editor does
        // not start from 100000.
        EXPECT_EQ (f.processor->getEditorState().getIntAttribute ("width"), 4096);
        EXPECT_EQ (f.processor->getEditorState().getIntAttribute ("height"), 4096);
    }
}

TEST (EditorSizeTest, TheRememberedSizeSurvivesANewEditorOfTheSameProcessor)
{
    EditorFixture f;
    f.editor->setEditorSize (1000, 700);
    f.makeEditor();

    EXPECT_EQ (f.editor->getBounds(), Rect (0, 0, 1000, 700));
    // The display takes all height but a fixed 276 at this scale, here 424.
    EXPECT_EQ (f.editor->getDisplay().getHeight(), 700 - 276);

    // Another scale keeps the size within that scale's limits.
    f.editor->setUiScale (1.5f);
    // At 1.5 the width may not go below 1245, so 1000 is raised; 700 lies above the smallest
    // height of 681 and stays.
    EXPECT_EQ (f.editor->getBounds(), Rect (0, 0, 1245, 700));
}

TEST (EditorSizeTest, RememberedSizesFromOutsideGoThroughTheLimits)
{
    struct Case
    {
        const char* width;
        const char* height;
        Rect expected;
    };

    // The state stores text, so any string can turn up. 99999999999 does not fit a 32-bit int and
    // must end at the upper limit instead of wrapping round. A bad height leaves a good width
    // alone, as 900 with 1e3 shows, but a width of 0 brings the default height along even though
    // 700 would be allowed.
    const Case cases[] = {
        { "-500", "-20", { 0, 0, 830, 598 } }, // negative: the default
        { "99999999999", "99999999999", { 0, 0, 4096, 4096 } },
        { "wide", "tall", { 0, 0, 830, 598 } }, // no number: the default
        { "900", "1e3", { 0, 0, 900, 598 } },   // no plain integer: the default height
        { "900", "500", { 0, 0, 900, 500 } },
        { "0", "700", { 0, 0, 830, 598 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + c.height);
        EditorFixture f;
        // Set before makeEditor, because a new editor takes its size from these attributes.
        f.processor->getEditorState().setAttribute ("width", c.width);
        f.processor->getEditorState().setAttribute ("height", c.height);
        f.makeEditor();
        EXPECT_EQ (f.editor->getBounds(), c.expected);
    }
}

// The distance between two buttons has three steps, and each border is tested from both sides. At
// scale 1.0, 598 x 0.87 = 520.26, so 520 still gives 15 and 521 gives 18; 598 x 0.79 = 472.42, so
// 472 gives 11 and 473 gives 15.
TEST (EditorSizeTest, TheAnalyserButtonsMoveCloserAsTheEditorGetsLower)
{
    for (const auto& s : sizes)
    {
        SCOPED_TRACE (s.scale);
        EditorFixture f (s.scale);
        const auto& g = f.editor->getGeometry();

        // Just below 0.87 and 0.79 of the default height, and at them.
        for (const auto& [height, design] : { std::pair<int, int> { (int) std::ceil (s.height * 0.87) - 1, 15 },
                                              { (int) std::ceil (s.height * 0.87), 18 },
                                              { (int) std::ceil (s.height * 0.79) - 1, 11 },
                                              { (int) std::ceil (s.height * 0.79), 15 } })
        {
            f.editor->setEditorSize (s.width, std::max (height, s.smallestHeight));

            // A height below the limit would be raised by the editor, and the distance measured
            // would belong to another height.
            if (height < s.smallestHeight)
                continue;

            const auto& buttons = f.editor->getAnalyserButtons();
            EXPECT_EQ (buttons.outButton.getY() - buttons.inButton.getY(), g.r (design)) << height;
        }
    }
}
