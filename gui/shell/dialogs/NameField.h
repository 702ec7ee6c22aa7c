#pragma once

#include "gui/toolkit/widgets/BetterTextEditor.h"

// The one-line field in which the user types a name (of a preset, of the instance, in a share
// code): it takes at most 32 characters, each a letter, a digit, a space or one of "()-+,";
// other characters are dropped as they are typed or pasted, and text beyond 32 characters is
// cut off.
class NameField : public BetterTextEditor
{
public:
    explicit NameField (const juce::String& nameOfComponent = {});
};
