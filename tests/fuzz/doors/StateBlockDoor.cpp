#include "tests/fuzz/doors/DoorSupport.h"
#include "tests/fuzz/doors/Doors.h"

#include "product/KestruneVeskZQAudioProcessor.h"

#include <algorithm>
#include <climits>

// A session's state block, as a host hands it to the plug-in when it loads the session. Whatever
// the block restored, the state saved next must read back as itself: restoring it and saving
// again gives the same bytes.
void fuzzStateBlock (const uint8_t* data, size_t size)
{
    auto& processor = doorSupport::productProcessor();
    processor.setStateInformation (data, (int) std::min<size_t> (size, INT_MAX));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    juce::MemoryBlock savedAgain;
    processor.getStateInformation (savedAgain);
    doorSupport::require (saved == savedAgain, "a saved state reads back as itself");
}
