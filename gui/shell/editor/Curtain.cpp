/*
 * Paints its whole bounds solid black; fading needs the component's alpha.
 */
#include "gui/shell/editor/Curtain.h"

void Curtain::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}
