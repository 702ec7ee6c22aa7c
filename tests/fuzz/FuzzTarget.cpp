#include "tests/fuzz/doors/Doors.h"
#include "tests/support/TestHome.h"
#include "tests/support/XDisplayGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

// The libFuzzer entry of one door, the one KZV_FUZZ_DOOR names. The process gets a temporary
// home and data folder, an X display made safe for the help mode's window (when DISPLAY is set)
// and the GUI framework on this thread. The framework is never shut down: at exit its static
// objects go in an order its shutdown does not expect.
namespace
{
const FuzzDoor* door = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static const ScopedTestHome home;
    static const kzvtest::XDisplayGuard display;
    juce::initialiseJuce_GUI();

    door = findFuzzDoor (KZV_FUZZ_DOOR);

    if (door == nullptr)
    {
        std::fprintf (stderr, "No door named %s\n", KZV_FUZZ_DOOR);
        std::exit (2);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    door->enter (data, size);
    return 0;
}
