#include "tests/support/TestHome.h"
#include "tests/support/XDisplayGuard.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The main of the GUI test programs: a fresh home and configuration folder, an X display made
// safe for real windows (the tests run under Xvfb without a window manager), and one JUCE GUI
// initialisation for the whole program, on this thread, which becomes the message thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const ScopedTestHome home;
    const kzvtest::XDisplayGuard display;
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
