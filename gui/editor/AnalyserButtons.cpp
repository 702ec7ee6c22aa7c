/*
 * Gives four toggle buttons one shared look, hands them to a parent and stacks them at a spacing
 * that depends on the panel height. layout() only sets bounds, so it can be repeated for each new
 * size.
 */
#include "gui/editor/AnalyserButtons.h"

void AnalyserButtons::build (ControlSetup& setup, EditorLookAndFeels& lf)
{
    const auto offColour = juce::Colour (0xff0084f2).withSaturation (0.6f);
    const auto textOff = offColour.withBrightness (offColour.getBrightness() * 0.6f);

    // Only the first entry spells out its type; the list takes its element type from that one.
    for (auto [button, text] : { std::pair<juce::ToggleButton*, const char*> { &offButton, "OFF" },
                                 { &inButton, "IN" },
                                 { &outButton, "OUT" },
                                 { &scButton, "SC" } })
    {
        setup.button (*button, text, &lf.nakedButton);
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffbbeeff));
        button->setColour (juce::TextButton::textColourOffId, textOff);
    }
}

void AnalyserButtons::addTo (juce::Component& parent)
{
    for (auto* button : { &offButton, &inButton, &outButton, &scButton })
        parent.addAndMakeVisible (button);
}

// The buttons are r (16) high, so steps of 11 and 15 make neighbours overlap and 18 leaves a gap.
// With a default height of 500, heights of 390, 420 and 480 give 11, 15 and 18 units.
int AnalyserButtons::step (const EditorGeometry& g, int h)
{
    const double defaultHeight = g.defaultHeight();

    if (h < defaultHeight * 0.79)
        return g.r (11);

    if (h < defaultHeight * 0.87)
        return g.r (15);

    return g.r (18);
}

void AnalyserButtons::layout (const EditorGeometry& g, int w, int h)
{
    const int gap = step (g, h);
    const juce::Rectangle<int> first (w - g.r (47), g.toolbarHeight + g.r (17), g.r (32), g.r (16));

    inButton.setBounds (first);
    outButton.setBounds (first.translated (0, gap));
    scButton.setBounds (first.translated (0, 2 * gap));
    offButton.setBounds (first.translated (0, 3 * gap));
}
