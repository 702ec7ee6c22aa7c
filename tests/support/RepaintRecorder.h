#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Records the areas a component asks to repaint, in its own coordinates. It takes the place of
// the component's cached image, where juce::Component::repaint reports every area (clipped to
// the component, and only while the component is visible):
//
//     auto* recorder = new kzvtest::RepaintRecorder();
//     component.setCachedComponentImage (recorder); // the component owns it
//     recorder->reset();                             // installing it repaints everything
//     ... recorder->areas, recorder->wholeRepaints
//
// The recorded component paints nothing while the recorder is in place.
namespace kzvtest
{
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}

    bool invalidateAll() override
    {
        ++wholeRepaints;
        return false;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }

    void releaseResources() override {}

    // Everything recorded, as one region (whole repaints count as the given bounds).
    juce::RectangleList<int> region (juce::Rectangle<int> wholeBounds) const
    {
        juce::RectangleList<int> list;

        for (const auto& area : areas)
            list.add (area);

        if (wholeRepaints > 0)
            list.add (wholeBounds);

        return list;
    }

    bool nothingRecorded() const { return areas.empty() && wholeRepaints == 0; }

    void reset()
    {
        areas.clear();
        wholeRepaints = 0;
    }

    std::vector<juce::Rectangle<int>> areas;
    int wholeRepaints = 0;
};
} // namespace kzvtest
