/*
 * Checks where the editor puts its controls at the scales 1.0, 1.25 and 1.5, and what it does with
 * a scale outside those three. One test holds a live editor against a table of expected
 * rectangles. Another works out the shape buttons' places from the panel's size and the loaded
 * pictures. A new editor is built for each scale, so no layout carries over from the one before.
 */
#include "gui/editor/widgets/ScaledImages.h"
#include "tests/gui/editor/editor/EditorTestSupport.h"

using editorTest::EditorFixture;
using Rect = juce::Rectangle<int>;

namespace
{
// Expected pixels at one scale, with rectangles as x, y, width, height. x0 is the left edge of
// band I's Q slider, and step is the vertical distance from the analyser's in button to its out
// button.
struct WorkedRow
{
    float scale;
    int width, height, x0;
    Rect selectionI, gain, display;
    int step;
    Rect analyzerIn, routingGraph;
};

// Halves show how sizes become whole pixels: 830 * 1.25 = 1037.5 is 1038, but x0 at 1.5 is (1245 -
// 696) / 2 = 274.5, cut to 274 by the integer division.
const WorkedRow workedRows[] = {
    { 1.0f,
      830,
      598,
      183,
      { 198, 376, 55, 40 },
      { 321, 486, 76, 97 },
      { 10, 38, 809, 322 },
      18,
      { 783, 45, 32, 16 },
      { 186, 475, 120, 105 } },
    { 1.25f,
      1038,
      748,
      229,
      { 248, 470, 69, 50 },
      { 402, 608, 95, 121 },
      { 13, 48, 1012, 403 },
      23,
      { 979, 56, 40, 20 },
      { 233, 594, 150, 131 } },
    { 1.5f,
      1245,
      897,
      274,
      { 297, 564, 83, 60 },
      { 481, 729, 114, 146 },
      { 15, 57, 1213, 483 },
      27,
      { 1174, 68, 48, 24 },
      { 279, 712, 180, 158 } },
};
} // namespace

TEST (EditorLayoutTest, PlacesTheWorkedRowsAtEachScale)
{
    for (const auto& row : workedRows)
    {
        SCOPED_TRACE (row.scale);
        EditorFixture f (row.scale);
        auto& e = *f.editor;

        // An exact comparison of floats holds here because 1.0, 1.25 and 1.5 have exact binary
        // forms.
        EXPECT_EQ (e.getUiScale(), row.scale);
        EXPECT_EQ (e.getWidth(), row.width);
        EXPECT_EQ (e.getHeight(), row.height);
        EXPECT_EQ (e.getControlsPanel().getBounds(), Rect (0, 0, row.width, row.height));
        EXPECT_EQ (e.getBand (0).selectionButton.getBounds(), row.selectionI);
        EXPECT_EQ (e.getBand (0).gainSlider.getBounds(), row.gain);
        EXPECT_EQ (e.getBand (0).qSlider.getX(), row.x0);
        EXPECT_EQ (e.getDisplay().getBounds(), row.display);
        EXPECT_TRUE (e.isDisplayAreaShown());
        EXPECT_EQ (AnalyserButtons::step (e.getGeometry(), row.height), row.step);
        EXPECT_EQ (e.getAnalyserButtons().inButton.getBounds(), row.analyzerIn);
        EXPECT_EQ (e.getAnalyserButtons().outButton.getBounds(), row.analyzerIn.translated (0, row.step));
        // The off button sits three steps below the in button, not two: at scale 1.0 its top is 45
        // + 3 * 18 = 99.
        EXPECT_EQ (e.getAnalyserButtons().offButton.getBounds(), row.analyzerIn.translated (0, 3 * row.step));
        EXPECT_EQ (e.getWideBand().routingGraph.getBounds(), row.routingGraph);

        // The selection buttons stand side by side, one pixel apart.
        EXPECT_EQ (e.getBand (5).selectionButton.getX(), row.selectionI.getX() + 5 * (row.selectionI.getWidth() + 1));
        // The wide band's controls take band I's places.
        EXPECT_EQ (e.getWideBand().gainSlider.getBounds(), row.gain);
    }
}

TEST (EditorLayoutTest, SetUiScaleTakesOnlyTheThreeScales)
{
    // Starting from 1.25 makes the fallback visible: 1.2 is not rounded to the nearer 1.25, nor is
    // the old scale kept. The editor goes to 1.0 and stores that scale as text with two decimals.
    EditorFixture f (1.25f);
    f.editor->setUiScale (1.2f);

    EXPECT_EQ (f.editor->getUiScale(), 1.0f);
    EXPECT_EQ (f.editor->getToolbarHeight(), 28);
    juce::String stored;
    EXPECT_TRUE (f.state().getSetting ("ui_scale", "scale", stored));
    EXPECT_EQ (stored, "1.00");
    EXPECT_EQ (f.editor->getWidth(), 830);
}

TEST (EditorLayoutTest, ShapeButtonsTakeTheSizeOfTheirPictures)
{
    for (const float scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        EditorFixture f (scale);
        auto& band = f.editor->getBand (4);
        const auto& g = f.editor->getGeometry();
        const int x0 = (f.editor->getControlsPanel().getWidth() - g.r (464)) / 2;
        const int y = f.editor->getControlsPanel().getHeight() - g.r (138);

        // The low shelf's offset is negative, so it needs floor: at scale 1.0, 0.5 - 4 = -3.5 must
        // become -4, where a plain cast would give -3.
        const std::tuple<juce::ImageButton*, const char*, int> rows[] = {
            { &band.lowShelfButton, "lowshelf_up", x0 + (int) std::floor (0.5f - 4.0f * scale) },
            { &band.bellButton, "bell_up", x0 + g.r (35) },
            { &band.highShelfButton, "highshelf_up", x0 + g.r (74) },
        };

        for (auto [button, family, x] : rows)
        {
            const auto picture = getScaledImage (family, scale);
            // A missing picture ends the test here, before its size is used as the expected one.
            ASSERT_TRUE (picture.isValid());
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (x, y, picture.getWidth(), picture.getHeight()));
            EXPECT_TRUE (button->getNormalImage().getBounds() == picture.getBounds());
        }
    }
}
