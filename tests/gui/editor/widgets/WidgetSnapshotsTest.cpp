/*
 * Sets one shared parameter state, then for each interface scale builds the widgets anew on an
 * opaque root component, renders it, writes the picture to disk and reads it back. The size and
 * brightness checks use the picture read back, so they cover the write and the read as well as the
 * drawing.
 */
#include "gui/editor/widgets/AlphaButton.h"
#include "gui/editor/widgets/Background.h"
#include "gui/editor/widgets/ControlLabel.h"
#include "gui/editor/widgets/DarknessLayer.h"
#include "gui/editor/widgets/RoutingGraph.h"
#include "gui/editor/widgets/ScaledSize.h"
#include "params/state/StateController.h"
#include "processor/ProductParameterIndex.h"
#include "product/ProductParameters.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

// Pictures of the editor's widgets at the three interface scales, for people to look at.
namespace
{
TEST (WidgetSnapshots, BackdropGraphButtonsAndVignette)
{
    StateController state (ProductParameters::createParameters(), "KZV Vesk ZQ.conf");
    // Takes plain values and converts them to the normalised range that the state expects from an
    // editor.
    const auto set = [&state] (int index, double value) {
        state.setNormalisedFromEditor (index, state.getManager().getParameter (index).convertToNormalised (value));
    };

    using namespace ProductParam;
    // The three arrays hold one entry per band, so each needs at least bandCount entries. Band 1
    // has everything on, while band 4 has dynamics on although the band itself is inactive.
    const double dynamics[] = { 1, 1, 0, 2, 1, 0 };
    const bool split[] = { false, true, false, false, false, false };
    const bool active[] = { true, true, true, true, false, false };

    for (int i = 0; i < bandCount; ++i)
    {
        set (bandIndex (i, bandActive), active[i] ? 1.0 : 0.0);
        set (bandIndex (i, bandDynActive), dynamics[i]);
        set (bandIndex (i, bandDynSplit), split[i] ? 1.0 : 0.0);
    }

    set (wideDynActive, 1.0);

    for (const float s : kzvtest::interfaceScales)
    {
        const auto R = [s] (float v) { return scaledSize (v, s); };
        const int width = R (830.0f), height = R (570.0f);

        // Declared before its children: addAndMakeVisible() takes no ownership, and the children
        // must be destroyed while their parent still exists.
        juce::Component root;
        root.setBounds (0, 0, width, height);
        root.setOpaque (true);

        Background background;
        background.setScale (s);
        background.setGripHovered (true);
        root.addAndMakeVisible (background);
        background.setBounds (root.getLocalBounds());

        RoutingGraph graph;
        graph.setStateController (&state);
        graph.setScale (s);
        root.addAndMakeVisible (graph);
        graph.setBounds (R (680.0f), R (440.0f), R (130.0f), R (110.0f));

        AlphaButton off, on;
        on.setToggleState (true, juce::dontSendNotification);

        for (auto* button : { &off, &on })
        {
            button->setScale (s);
            root.addAndMakeVisible (button);
        }

        off.setBounds (R (60.0f), R (470.0f), R (26.0f), R (26.0f));
        on.setBounds (R (100.0f), R (470.0f), R (26.0f), R (26.0f));

        juce::Slider knob;
        knob.setName ("Threshold");
        root.addAndMakeVisible (knob);
        knob.setBounds (R (200.0f), R (470.0f), R (66.0f), R (66.0f));
        ControlLabel caption (knob);
        caption.setScale (s);
        caption.setFont (juce::Font (12.0f * s));
        caption.setJustificationType (juce::Justification::centredTop);
        root.addAndMakeVisible (caption);
        // Called last, once the knob has its bounds and the label its scale and font.
        caption.updateBounds();

        DarknessLayer vignette;
        vignette.setScale (s);
        // Added after the other widgets, so it is painted over them.
        root.addAndMakeVisible (vignette);
        vignette.setBounds (0, 0, width, R (300.0f));

        const auto picture = kzvtest::snapshotOf (root);
        const auto file = kzvtest::writeSnapshot (picture, "editor_widgets", s);
        const auto stored = kzvtest::readSnapshot (file);
        ASSERT_TRUE (stored.isValid());
        EXPECT_EQ (stored.getBounds(), juce::Rectangle<int> (width, height));

        // The vignette darkens the top edge more than the middle of its area.
        const auto edge = stored.getPixelAt (width / 2, 1);
        // Row 150 at scale 1 is halfway down the vignette, which is 300 high.
        const auto inside = stored.getPixelAt (width / 2, R (150.0f));
        EXPECT_LT (edge.getBrightness(), inside.getBrightness() + 0.01f) << s;
    }
}
} // namespace
