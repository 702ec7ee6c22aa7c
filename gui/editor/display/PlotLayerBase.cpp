/*
 * Keeps a layer's value and frequency ranges and places frequencies on its width. setRange stores
 * a usable range together with the logarithms of its ends and then calls the virtual rebuild; the
 * other setters only store, so their callers must rebuild afterwards.
 */
#include "gui/editor/display/PlotLayerBase.h"

#include <cmath>

PlotLayerBase::PlotLayerBase() : logXMin (std::log (9.0f)), logXMax (std::log (44000.0f))
{
    setBufferedToImage (true);
}

void PlotLayerBase::setRange (float newYMin, float newYMax, float newXMin, float newXMax)
{
    const bool finite =
        std::isfinite (newYMin) && std::isfinite (newYMax) && std::isfinite (newXMin) && std::isfinite (newXMax);

    if (! finite || newYMax == newYMin || ! (newXMin > 0.0f) || ! (newXMax > newXMin))
        return;

    yMin = newYMin;
    yMax = newYMax;
    xMin = newXMin;
    xMax = newXMax;
    logXMin = std::log (xMin);
    logXMax = std::log (xMax);
    rebuild();
}

void PlotLayerBase::rebuild() {}

void PlotLayerBase::update (bool repaintAll)
{
    rebuild();

    if (repaintAll)
        repaint();
}

void PlotLayerBase::setCentred (bool shouldBeCentred)
{
    centred = shouldBeCentred;
}

void PlotLayerBase::setYOffset (float offset)
{
    yOffset = offset;
}

void PlotLayerBase::setNegated (bool shouldBeNegated)
{
    negated = shouldBeNegated;
}

void PlotLayerBase::setDimmed (bool shouldBeDimmed)
{
    dimmed = shouldBeDimmed;
    dimmedOpacity = dimmed ? 0.3f : 1.0f;
}

float PlotLayerBase::frequencyToX (float hz) const
{
    if (! (hz > 0.0f) || ! std::isfinite (hz))
        return 0.0f;

    // Linear in the logarithm, whose base cancels out: 9 Hz on the default range gives 0 and 44000
    // Hz the full width. A frequency outside the range gives an x outside the layer.
    return (std::log10 (hz) - std::log10 (xMin)) / (std::log10 (xMax) - std::log10 (xMin)) * (float) getWidth();
}
