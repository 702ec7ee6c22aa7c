#pragma once

#include <juce_core/juce_core.h>

// Points HOME and XDG_CONFIG_HOME at a fresh, empty temporary folder for the life of the
// object, so no test can read or write the user's real data folder; deletes the folder after.
// Each test program's main holds one.
class ScopedTestHome
{
public:
    ScopedTestHome();
    ~ScopedTestHome();

    ScopedTestHome (const ScopedTestHome&) = delete;
    ScopedTestHome& operator= (const ScopedTestHome&) = delete;

    const juce::File& getFolder() const { return root; }

private:
    juce::File root;
};
