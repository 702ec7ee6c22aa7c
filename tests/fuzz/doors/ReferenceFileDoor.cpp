#include "tests/fuzz/doors/DoorSupport.h"
#include "tests/fuzz/doors/Doors.h"

#include "product/KestruneVeskZQAudioProcessor.h"

// A reference curve file the user opens in the smart-operations panel.
void fuzzReferenceFile (const uint8_t* data, size_t size)
{
    auto& controller = doorSupport::productProcessor().getLearnController();
    const auto file = doorSupport::writeScratchFile ("reference.veskzqref", data, size);

    juce::String error;
    controller.loadReferenceFile (file, &error);
}
