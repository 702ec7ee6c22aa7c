#pragma once

#include "gui/editor/widgets/ScalableComp.h"

class StateController;

// A small diagram of the signal's way through the equaliser: one row per band (I to VI) with
// its dynamics mark, the wide band's row below, the rails that join them and the summing node.
// Switched-off bands are drawn dark; the whole diagram fades while the plug-in is bypassed.
class RoutingGraph : public ScalableComp
{
public:
    RoutingGraph();

    // The parameters drawn; without a controller every band is drawn switched off.
    void setStateController (StateController* controller) { state = controller; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

    // Written by the editor's frame tick.
    bool hostBypassed = false;

private:
    StateController* state = nullptr;
};
