#include "tests/fuzz/doors/DoorSupport.h"
#include "tests/fuzz/doors/Doors.h"

#include "product/KestruneVeskZQAudioProcessor.h"

// The user presets in the product's settings file, through every preset operation of the
// editor that reads the file: finding a free slot, overwriting, reverting and reloading the
// "Default" preset, storing a new user preset and deleting it. Each starts from the input.
void fuzzPresetFile (const uint8_t* data, size_t size)
{
    auto& controller = doorSupport::productProcessor().getStateController();
    const juce::String fileName (KestruneAudioProcessor::settingsFileName);
    doorSupport::freshDataFolder();

    // Each operation starts from the input, and leaves it or a whole document.
    const auto file = doorSupport::writeDataFile (fileName, data, size);
    const auto input = [&] { doorSupport::writeDataFile (fileName, data, size); };
    const auto check = [&] { doorSupport::requireWholeFile (file, data, size); };

    const int slot = controller.findFreeUserSlot();
    check();

    input();
    controller.overwriteDefaultPreset();
    check();

    input();
    controller.revertCurrentPreset();
    check();

    input();
    controller.revertDefaultPreset();
    check();

    if (slot >= 0)
    {
        input();
        const bool stored = controller.storeUserPreset (slot, "Fuzz");
        check();

        if (stored)
        {
            input();
            controller.revertCurrentPreset();
            check();

            input();
            controller.deleteCurrentUserPreset();
            check();
        }
    }
}
