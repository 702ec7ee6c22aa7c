/*
 * Pins down where the panel puts its controls, what its own paint draws and how it looks at the
 * interface's scales. The tests work directly on the panel of a PanelFixture: a scale, a size or
 * an operation goes in, and bounds, picture sizes, recorded drawings or snapshot pixels come out.
 * The expected positions are whole pixels of a panel 383 wide and 700 high at scale 1. Where an
 * operation decides the layout, it has to finish and the status has to be updated before the panel
 * is laid out.
 */
#include "gui/toolkit/SharedFonts.h"
#include "tests/gui/smartops/PanelTestSupport.h"
#include "tests/support/GraphicsComparison.h"
#include "tests/support/RecordingGraphicsContext.h"
#include "tests/support/Snapshots.h"

using namespace panelTest;
using kzvtest::RecordedDrawing;

namespace
{
// The learned input as reference (with a loudness of its own to match, unlike pink noise),
// then the operation.
void selectOperation (PanelFixture& f, int operation)
{
    // The reference goes in first, because the match operations are disabled in the menu without
    // one.
    SmartActionComponent::handleMenuResult (SmartActionComponent::learnedAsReference, f.panel.get());
    SmartActionComponent::handleMenuResult (SmartActionComponent::firstOperation + operation, f.panel.get());
    // A failed ASSERT leaves just this helper; the calling test goes on with its own checks.
    ASSERT_TRUE (f.waitForOperations());
    f.panel->updateStatus();
    // Laid out last, since the place of the bands row depends on the controls the chosen operation
    // needs.
    f.panel->resized();
}
} // namespace

TEST (PanelLayoutTest, PlacesTheControlsAtFullScale)
{
    PanelFixture f;
    auto& panel = *f.panel;

    EXPECT_EQ (panel.getLearnButton().getBounds(), juce::Rectangle<int> (145, 214, 181, 31));
    EXPECT_EQ (panel.getPlot().getBounds(), juce::Rectangle<int> (20, 43, 340, 152));
    EXPECT_EQ (panel.getBackgroundPicture().getBounds(), juce::Rectangle<int> (7, 31, 368, 178));
    EXPECT_EQ (panel.getApplyButton().getBounds(), juce::Rectangle<int> (228, 700 - 45, 140, 31));
    // Compared by centre alone, so the spinner's size is free. The plot's centre is (20 + 170, 43
    // + 76) = (190, 119).
    EXPECT_EQ (panel.getSpinner().getBounds().getCentre(), panel.getPlot().getBounds().getCentre());

    ASSERT_EQ (panel.getNumTargetButtons(), 9);
    // Seven buttons stand 22 pixels apart (20 wide, 2 between), from 146 to 146 + 6 * 22 = 278. HP
    // follows after a wider step of 32 at 310, and LP 22 further on at 332.
    const int expectedX[] = { 146, 168, 190, 212, 234, 256, 278, 310, 332 };
    const char* names[] = { "I", "II", "III", "IV", "V", "VI", "WB", "HP", "LP" };

    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (panel.getTargetButton (i).getX(), expectedX[i]) << names[i];
        EXPECT_EQ (panel.getTargetButton (i).getButtonText(), names[i]);
        EXPECT_EQ (panel.getTargetButton (i).getWidth(), 20);
        EXPECT_EQ (panel.getTargetButton (i).getHeight(), 43);
    }
}

TEST (PanelLayoutTest, TheBandsRowFollowsTheOperationsControls)
{
    PanelFixture f;

    selectOperation (f, 0); // Static Match: range, amount and loudness
    EXPECT_EQ (f.panel->getTargetButton (0).getY(), 497);
    EXPECT_EQ (f.panel->getBandsLabel().getY(), 497);

    // Without those controls the row moves up by 497 - 347 = 150 pixels, label and buttons
    // together.
    selectOperation (f, 7); // Auto HP/LP: none of them
    EXPECT_EQ (f.panel->getTargetButton (0).getY(), 347);
    EXPECT_EQ (f.panel->getBandsLabel().getY(), 347);
}

TEST (PanelLayoutTest, ScalesItsLayoutAndPicture)
{
    PanelFixture f;
    auto& panel = *f.panel;

    panel.setScale (1.5f);
    panel.setSize (575, 1050);
    // Halves round up: 145 * 1.5 = 217.5 becomes 218, 181 * 1.5 = 271.5 becomes 272 and 31 * 1.5 =
    // 46.5 becomes 47.
    EXPECT_EQ (panel.getLearnButton().getBounds(), juce::Rectangle<int> (218, 321, 272, 47));
    EXPECT_EQ (panel.getBackgroundPicture().getImage().getWidth(), 552);
    EXPECT_EQ (panel.getBackgroundPicture().getImage().getHeight(), 267);

    // No setSize follows, so setScale alone has to renew the picture: 178 * 1.25 = 222.5 gives
    // 223.
    panel.setScale (1.25f);
    EXPECT_EQ (panel.getBackgroundPicture().getImage().getWidth(), 460);
    EXPECT_EQ (panel.getBackgroundPicture().getImage().getHeight(), 223);

    // At 1.3 the picture has its size at scale 1, not the 478 by 231 that multiplying would give.
    panel.setScale (1.3f);
    EXPECT_EQ (panel.getBackgroundPicture().getImage().getWidth(), 368);
    EXPECT_EQ (panel.getBackgroundPicture().getImage().getHeight(), 178);
}

TEST (PanelLayoutTest, ARepeatedScaleChangesNothing)
{
    PanelFixture f;
    auto& panel = *f.panel;
    panel.setScale (1.25f);

    // Moved by hand: only a layout would put it back.
    panel.getLearnButton().setBounds (1, 2, 3, 4);
    const auto picture = panel.getBackgroundPicture().getImage();
    panel.setScale (1.25f);

    EXPECT_EQ (panel.getLearnButton().getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    // juce::Image compares the shared pixel data, not the pixels, so a picture rendered again
    // would fail here even if it looked the same.
    EXPECT_EQ (panel.getBackgroundPicture().getImage(), picture);
}

TEST (PanelPaintTest, FillsFramesTitlesAndSeparates)
{
    PanelFixture f;
    auto& panel = *f.panel;
    // paint is called directly on a recording context, so child components add nothing to the
    // list.
    kzvtest::RecordingGraphicsContext context ({ 0, 0, 383, 700 });
    juce::Graphics g (context);
    panel.paint (g);

    const auto& drawings = context.getDrawings();
    ASSERT_FALSE (drawings.empty());
    // The fill has to come first, or it would cover the lines and the title.
    EXPECT_EQ (drawings[0].kind, RecordedDrawing::Kind::fillRect);
    EXPECT_EQ (drawings[0].colour(), juce::Colour (0xff272727));
    EXPECT_EQ (drawings[0].rectangle, juce::Rectangle<float> (0, 0, 383, 700));

    // Lines are filled paths of one pixel: their bounds and colours.
    std::vector<std::pair<juce::Rectangle<float>, juce::Colour>> lines;

    for (const auto& drawing : context.getDrawings (RecordedDrawing::Kind::fillPath))
        lines.emplace_back (drawing.path.getBounds().transformedBy (drawing.transform), drawing.colour());

    // Compared by index, so the drawing order counts too. A line of one pixel centred on y 292.5
    // covers 292 to 293.
    const std::pair<juce::Rectangle<float>, juce::Colour> expected[] = {
        { { 0.5f, 699.0f, 383.0f, 1.0f }, juce::Colour (0xff343434) },  // bottom
        { { 382.0f, 0.5f, 1.0f, 700.0f }, juce::Colour (0xff343434) },  // right
        { { 0.0f, 0.5f, 1.0f, 700.0f }, juce::Colour (0xff343434) },    // left
        { { 15.5f, 292.0f, 353.0f, 1.0f }, juce::Colour (0xff000000) }, // y 292.5
        { { 15.5f, 293.0f, 353.0f, 1.0f }, juce::Colour (0x19ffffff) }, // y 293.5
    };

    ASSERT_EQ (lines.size(), std::size (expected));

    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ (lines[i].second, expected[i].second) << i;
        EXPECT_NEAR (lines[i].first.getX(), expected[i].first.getX(), 1e-3f) << i;
        EXPECT_NEAR (lines[i].first.getY(), expected[i].first.getY(), 1e-3f) << i;
        EXPECT_NEAR (lines[i].first.getWidth(), expected[i].first.getWidth(), 1e-3f) << i;
        EXPECT_NEAR (lines[i].first.getHeight(), expected[i].first.getHeight(), 1e-3f) << i;
    }

    // The title: white semibold 26 at x 14 on the baseline 28.
    juce::GlyphArrangement title;
    title.addLineOfText (SharedFonts::getSemiboldFont (26.0f), "SMART OPERATIONS", 14.0f, 28.0f);
    const auto glyphs = context.getDrawings (RecordedDrawing::Kind::drawGlyph);
    ASSERT_EQ ((int) glyphs.size(), title.getNumGlyphs() - 1); // the space draws nothing

    for (const auto& glyph : glyphs)
        EXPECT_EQ (glyph.colour(), juce::Colours::white);

    // A glyph's transform carries its origin to its place on the baseline.
    const auto first = juce::Point<float>().transformedBy (glyphs[0].transform);
    EXPECT_NEAR (first.x, 14.0f, 1e-3f);
    EXPECT_NEAR (first.y, 28.0f, 1e-3f);
}

TEST (PanelSnapshots, AtEveryScale)
{
    PanelFixture f;
    f.previewOperation (0);

    for (const float scale : kzvtest::interfaceScales)
    {
        auto& panel = *f.panel;
        panel.setScale (scale);
        // Rounds to the nearest pixel with halves up: 383 * 1.5 = 574.5 gives 575.
        panel.setSize ((int) std::floor (383.0f * scale + 0.5f), (int) std::floor (700.0f * scale + 0.5f));
        panel.updateStatus();
        panel.resized();
        panel.updateStatus();

        const auto image = kzvtest::snapshotOf (panel);
        const auto file = kzvtest::writeSnapshot (image, "smart_operations_panel", scale);
        const auto read = kzvtest::readSnapshot (file);
        EXPECT_EQ (read.getWidth(), panel.getWidth());

        // The panel's own fill far from any text or control.
        EXPECT_EQ (read.getPixelAt ((int) (5 * scale), panel.getHeight() / 2 + (int) (60 * scale))
                       .withAlpha ((juce::uint8) 0xff),
                   juce::Colour (0xff272727));
    }
}

TEST (PanelSnapshots, ReadyToLearnAtEveryScale)
{
    // With false the fixture has no learned input yet, so the panel is drawn in its READY TO LEARN
    // state.
    PanelFixture f (false);

    for (const float scale : kzvtest::interfaceScales)
    {
        auto& panel = *f.panel;
        panel.setScale (scale);
        panel.setSize ((int) std::floor (383.0f * scale + 0.5f), (int) std::floor (700.0f * scale + 0.5f));
        panel.updateStatus();

        const auto file = kzvtest::writeSnapshot (kzvtest::snapshotOf (panel), "smart_operations_panel_ready", scale);
        EXPECT_EQ (kzvtest::readSnapshot (file).getHeight(), panel.getHeight());
    }
}
