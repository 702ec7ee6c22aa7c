/*
 * Gives the defaulted constructor and destructor one home outside the header.
 */
#include "gui/toolkit/ScalableLookAndFeel.h"

namespace juce
{
ScalableLookAndFeel::ScalableLookAndFeel() = default;

ScalableLookAndFeel::~ScalableLookAndFeel() = default;
} // namespace juce
