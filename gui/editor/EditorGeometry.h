#pragma once

#include <cmath>

// The product editor's sizes at one interface scale (1.0, 1.25 or 1.5): design values at 1.0
// turned into pixels by floor (v x scale + 0.5), the rounding of the whole editor.
struct EditorGeometry
{
    float scale = 1.0f;
    int toolbarHeight = 28;

    int r (int value) const noexcept { return (int) std::floor ((float) value * scale + 0.5f); }

    // Width and height (without the toolbar) of the default editor.
    int defaultWidth() const noexcept { return pick (830, 1038, 1245); }
    int defaultControlsHeight() const noexcept { return pick (570, 713, 855); }
    // Height without the toolbar while the display is hidden.
    int hiddenDisplayHeight() const noexcept { return pick (236, 294, 352); }
    int defaultHeight() const noexcept { return toolbarHeight + defaultControlsHeight(); }
    // Width of the smart-operations panel at the editor's left edge.
    int panelWidth() const noexcept { return r (383); }

    static constexpr int maximumSize = 4096;

private:
    int pick (int at100, int at125, int at150) const noexcept
    {
        return scale == 1.5f ? at150 : (scale == 1.25f ? at125 : at100);
    }
};
