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

    const auto input = [&] { doorSupport::writeDataFile (fileName, data, size); };

    input();
    const int slot = controller.findFreeUserSlot();

    input();
    controller.overwriteDefaultPreset();

    input();
    controller.revertCurrentPreset();

    input();
    controller.revertDefaultPreset();

    if (slot >= 0)
    {
        input();

        if (controller.storeUserPreset (slot, "Fuzz"))
        {
            input();
            controller.revertCurrentPreset();

            input();
            controller.deleteCurrentUserPreset();
        }
    }
}
