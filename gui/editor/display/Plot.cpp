/*
 * Keeps an ordered list of borrowed layers, ignoring null, and stretches each over the plot on
 * every resize.
 */
#include "gui/editor/display/Plot.h"

void Plot::addLayer (PlotLayer* layer)
{
    if (layer == nullptr)
        return;

    layers.push_back (layer);
    addChildComponent (layer);
}

void Plot::resized()
{
    for (auto* layer : layers)
        layer->setBounds (getLocalBounds());
}
