#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

// The main of the test programs without a GUI. Every test process gets a fresh, empty home and
// configuration folder.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const ScopedTestHome home;
    return RUN_ALL_TESTS();
}
