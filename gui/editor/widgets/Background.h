#pragma once

#include "gui/editor/widgets/ScalableComp.h"

// The editor's backdrop: the stretched background picture, the control-area plate anchored to
// the bottom, and the resize grip in the bottom-right corner, lit while hovered or dragged.
class Background : public ScalableComp
{
public:
    Background() = default;

    // Each repaints the grip's corner when its value changes.
    void setGripHovered (bool hovered);
    void setGripDragged (bool dragged);

    // Stores only: the next paint shows it.
    void setGripHidden (bool hidden);

    void paint (juce::Graphics& g) override;

    bool isGripHovered() const noexcept { return gripHovered; }
    bool isGripDragged() const noexcept { return gripDragged; }
    bool isGripHidden() const noexcept { return gripHidden; }

private:
    void repaintGrip();

    bool gripHovered = false;
    bool gripDragged = false;
    bool gripHidden = false;
};
