#pragma once

#include "gui/editor/widgets/ScalableButton.h"

// The release-type button: a small round button showing the Greek letter alpha, lit when on.
class AlphaButton : public ScalableButton
{
public:
    AlphaButton();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // The glyph's outline as embedded, in its own coordinates.
    const juce::Path& getGlyph() const noexcept { return glyph; }

private:
    juce::Path glyph;
};
