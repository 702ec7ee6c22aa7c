#include "tests/support/AllottedDisplay.h"
#include "tests/support/ForegroundWindow.h"
#include "tests/support/TestHome.h"
#include "tests/support/XDisplayGuard.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The main of the GUI test programs: a fresh home and configuration folder, the X display CTest
// lent this process alone, made safe for real windows (the tests run under Xvfb without a
// window manager), one JUCE GUI initialisation for the whole program, on this thread, which
// becomes the message thread, and the keyboard focus held from the start.
int main (int argc, char** argv)
{
    kzvtest::useAllottedDisplay();
    testing::InitGoogleTest (&argc, argv);
    const ScopedTestHome home;
    const kzvtest::XDisplayGuard display;
    const juce::ScopedJuceInitialiser_GUI framework;
    const kzvtest::ForegroundWindow foreground;
    return RUN_ALL_TESTS();
}
