/*
 * Checks which help regions the editor hands to the help overlay, and where they lie, as the
 * selection, the display size and the open panel change. A test brings the editor into a state,
 * collects the regions through a new overlay and looks them up by id. Band controls have plain ids
 * for a single band and the suffix "G" for a group, while the wide band's gain slider uses "W".
 * The totals are exact, so adding or removing a region in the editor means updating them.
 */
#include "tests/gui/editor/editor/EditorTestSupport.h"

#include "gui/shell/help/DynamicHelpOverlay.h"

#include <algorithm>

namespace
{
using editorTest::EditorFixture;
using K = BandControls::Kind;

struct HelpFixture : EditorFixture
{
    // The overlay lives only for this call, so each call collects the regions afresh for the
    // editor's current state.
    std::vector<HelpRegion> regions()
    {
        DynamicHelpOverlay overlay (fakes.messageBoxes, juce::File());
        editor->addHelpRegions (overlay);
        return overlay.getHelpRegions();
    }

    // Writes the selected flag of all six bands, so the given list replaces any earlier selection
    // and an empty list clears it. The tick afterwards lets the editor follow before regions are
    // read.
    void select (std::initializer_list<int> chosen)
    {
        for (int b = 0; b < 6; ++b)
            processor->setParameterFromEditor (BandControls::parameterIndex (b, K::selected),
                                               std::find (chosen.begin(), chosen.end(), b) != chosen.end() ? 1.0f
                                                                                                           : 0.0f);

        tick (1);
    }
};

// Compares the whole id and returns the first match, or nullptr if there is none. The pointer
// refers into the vector passed in, so it is valid only until that vector is changed or destroyed.
const HelpRegion* find (const std::vector<HelpRegion>& regions, const juce::String& id)
{
    for (auto& r : regions)
        if (r.helpId == id)
            return &r;

    return nullptr;
}

// Counts how many of the 16 band control ids occur with the suffix, each at most once. With "G" it
// looks for "qSliderG"; with an empty suffix only the plain ids match, so "gainSliderW" is not
// counted.
int countWithSuffix (const std::vector<HelpRegion>& regions, const juce::String& suffix)
{
    static const juce::StringArray bandIds { "qSlider",
                                             "freqSlider",
                                             "gainSlider",
                                             "thresholdSlider",
                                             "ratioSlider",
                                             "attackSlider",
                                             "releaseSlider",
                                             "shapeButtons",
                                             "bandDynButton",
                                             "bandWidebandButton",
                                             "bandDynDirectionButton",
                                             "bandSCModeButton",
                                             "releaseTypeButton",
                                             "lookaheadButton",
                                             "scQSlider",
                                             "scFreqSlider" };
    int n = 0;

    for (auto& id : bandIds)
        n += find (regions, id + suffix) != nullptr ? 1 : 0;

    return n;
}
} // namespace

TEST (EditorHelpRegions, OneBandGroupAndWideBandCarryTheirIds)
{
    HelpFixture f;

    f.select ({ 2 });
    auto one = f.regions();
    // 52 is the 16 band controls plus 36 other regions, the total that the last test expects when
    // no band regions are added.
    EXPECT_EQ (one.size(), 52u);
    EXPECT_EQ (countWithSuffix (one, ""), 16);
    EXPECT_EQ (find (one, "qSlider")->area, f.editor->getBand (2).qSlider.getBoundsInParent());

    f.select ({ 1, 4 });
    auto group = f.regions();
    EXPECT_EQ (group.size(), 52u);
    EXPECT_EQ (countWithSuffix (group, "G"), 16);
    // The group ids replace the plain ones rather than joining them.
    EXPECT_EQ (countWithSuffix (group, ""), 0);

    f.select ({});
    auto wide = f.regions();
    EXPECT_EQ (wide.size(), 45u);
    // Stops the test before the next line dereferences the result.
    ASSERT_NE (find (wide, "gainSliderW"), nullptr);
    EXPECT_EQ (find (wide, "gainSliderW")->area, f.editor->getWideBand().gainSlider.getBoundsInParent());
    EXPECT_EQ (countWithSuffix (wide, ""), 0);

    // Every region of this editor carries 0 as its second value; the list ends with the five
    // toolbar regions below their controls.
    const juce::StringArray closing { "learn", "qualityCombo", "channelsCombo", "displayModeCombo",
                                      "sidechainModeCombo" };

    for (int i = 0; i < 5; ++i)
    {
        // With 45 regions this reads indices 40 to 44, so the order of the closing regions is
        // checked as well as their presence.
        const auto& r = wide[wide.size() - 5 + (size_t) i];
        EXPECT_EQ (r.helpId, closing[i]);
        EXPECT_EQ (r.side, HelpRegion::below);
        EXPECT_EQ (r.tag, 0);
    }
}

TEST (EditorHelpRegions, TheDisplayRegionsKeepTheirWrittenOriginsAndNeverGoNegative)
{
    HelpFixture f;
    auto regions = f.regions();
    const auto d = f.editor->getDisplay().getBoundsInParent();

    // The origins of these two axis strips come partly from the display's size alone, without its
    // position. For a display at (10, 50) sized 800 by 400, displayVAxis starts at y 400 and
    // displayHAxisRight at x 770.
    EXPECT_EQ (find (regions, "displayVAxis")->area, juce::Rectangle<int> (d.getX(), d.getHeight(), d.getWidth(), 40));
    EXPECT_EQ (find (regions, "displayHAxisRight")->area,
               juce::Rectangle<int> (d.getWidth() - 30, d.getY(), 40, d.getHeight() - 40));
    EXPECT_EQ (find (regions, "display")->area,
               juce::Rectangle<int> (d.getX() + 40, d.getY(), d.getWidth() - 80, d.getHeight() - 40));
    EXPECT_EQ (find (regions, "resizeHandle")->area,
               juce::Rectangle<int> (f.editor->getWidth() - 20, f.editor->getHeight() - 20, 20, 20));

    // Smaller than the margins taken off: 30 - 40 and 60 - 80 are both negative, and the regions
    // must come out as 0 instead.
    f.editor->getDisplay().setBounds (d.getX(), d.getY(), 60, 30);
    regions = f.regions();

    for (const char* id : { "displayHAxisLeft", "displayHAxisRight", "display" })
        EXPECT_EQ (find (regions, id)->area.getHeight(), 0) << id;

    EXPECT_EQ (find (regions, "display")->area.getWidth(), 0);
}

TEST (EditorHelpRegions, TheOpenPanelLeavesOnlyItsRegionsAndTheClosingOnes)
{
    HelpFixture f;
    f.editor->setSmartOpsOpen (true);
    f.tick (1);
    auto regions = f.regions();

    EXPECT_NE (find (regions, "SOlockedArea"), nullptr);
    EXPECT_NE (find (regions, "SOMatchLoudness"), nullptr);
    EXPECT_NE (find (regions, "learn"), nullptr);
    // These three ids stand for the regions that must vanish while the panel is open: a button, a
    // wide band control and the display.
    EXPECT_EQ (find (regions, "bypassButton"), nullptr);
    EXPECT_EQ (find (regions, "gainSliderW"), nullptr);
    EXPECT_EQ (find (regions, "display"), nullptr);
    EXPECT_EQ (find (regions, "SOlockedArea")->area, f.editor->getDarknessLayer().getBoundsInParent());
}

TEST (EditorHelpRegions, AGroupWithoutAPrimaryBandAddsNoBandRegions)
{
    HelpFixture f;
    f.select ({});
    // Forces the group controls on while no band is selected, a state that select() alone does not
    // produce in these tests.
    f.editor->switchControlSet (ControlSets::groupSet, true);
    const auto regions = f.regions();
    EXPECT_EQ (countWithSuffix (regions, "G"), 0);
    // The group total of 52 less its 16 band regions.
    EXPECT_EQ (regions.size(), 36u);
}
