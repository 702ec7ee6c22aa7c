#pragma once

#include "gui/editor/display/PlotLayer.h"

#include <vector>

// A stack of plot layers of the plot's own size, drawn in the order they were added. The
// layers belong to the owner; the plot draws nothing itself.
class Plot : public juce::Component
{
public:
    Plot() = default;
    ~Plot() override = default;

    // Adds the layer on top, as a hidden child: a layer shows itself when data comes.
    void addLayer (PlotLayer* layer);

    void resized() override;

    int getNumLayers() const noexcept { return (int) layers.size(); }
    PlotLayer* getLayer (int index) const { return layers[(size_t) index]; }

private:
    std::vector<PlotLayer*> layers;
};
