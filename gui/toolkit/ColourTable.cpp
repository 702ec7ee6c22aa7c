/*
 * Copies colour rows into a look-and-feel; of rows sharing an id, the last wins.
 */
#include "gui/toolkit/ColourTable.h"

void applyColourTable (juce::LookAndFeel& lookAndFeel, const ColourRow* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        lookAndFeel.setColour ((int) rows[i].id, juce::Colour (rows[i].argb));
}
