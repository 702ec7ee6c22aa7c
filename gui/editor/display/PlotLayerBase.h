#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One layer of a Plot: maps values (dB) to the layer's height and frequencies (Hz) on a
// logarithmic axis to its width. Buffered to an image. Subclasses hold and draw the data.
class PlotLayerBase : public juce::Component
{
public:
    PlotLayerBase();
    ~PlotLayerBase() override = default;

    // The value range over the height and the frequency range over the width, then a rebuild.
    // Ranges that cannot be mapped are ignored: equal or non-finite value ends, a frequency
    // range that is not positive and rising.
    virtual void setRange (float newYMin, float newYMax, float newXMin, float newXMax);

    // Recomputes what the layer draws from its data; nothing here.
    virtual void rebuild();

    // A rebuild, then a repaint of the whole layer when asked.
    virtual void update (bool repaintAll);

    // These store the setting; it takes effect with the next rebuild.
    virtual void setCentred (bool shouldBeCentred);
    virtual void setYOffset (float offset);
    virtual void setNegated (bool shouldBeNegated);
    virtual void setDimmed (bool shouldBeDimmed);

    // The x position of a frequency: its place between xMin and xMax on the logarithmic axis,
    // times the width. A frequency that is not a positive finite number gives 0.
    float frequencyToX (float hz) const;

    float getYMin() const noexcept { return yMin; }
    float getYMax() const noexcept { return yMax; }
    float getXMin() const noexcept { return xMin; }
    float getXMax() const noexcept { return xMax; }
    bool isCentred() const noexcept { return centred; }
    bool isNegated() const noexcept { return negated; }
    bool isDimmed() const noexcept { return dimmed; }

protected:
    float yMin = -12.0f;
    float yMax = 12.0f;
    float xMin = 9.0f;
    float xMax = 44000.0f;
    float logXMin;
    float logXMax;
    bool centred = true;
    bool negated = true;
    float yOffset = 0.0f;
    bool dimmed = false;

    // The opacity a dimmed layer is shown with.
    float dimmedOpacity = 1.0f;
};
