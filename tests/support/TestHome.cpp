#include "tests/support/TestHome.h"

#include <cstdlib>

ScopedTestHome::ScopedTestHome() : root (juce::File::createTempFile ("kzv-test-home"))
{
    root.createDirectory();
    const auto config = root.getChildFile (".config");
    config.createDirectory();

    ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
}

ScopedTestHome::~ScopedTestHome() { root.deleteRecursively(); }
