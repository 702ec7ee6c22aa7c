#include "tests/fuzz/doors/DoorSupport.h"
#include "tests/fuzz/doors/Doors.h"

#include "gui/shell/help/DynamicHelpOverlay.h"

// The user's help file, read when help mode is switched on; then a few texts are looked up.
// Help mode opens a window for its tip: the process needs the GUI framework and a display.
void fuzzHelpJson (const uint8_t* data, size_t size)
{
    doorSupport::freshDataFolder();
    const auto file = DynamicHelpOverlay::getDefaultUserHelpFile();
    doorSupport::writeDataFile (file.getFileName(), data, size);

    {
        DynamicHelpOverlay overlay (nullptr, file);

        for (const auto* id : { "settings", "undoRedo", "help", "" })
            overlay.findHelpText (id);
    }

    doorSupport::dispatchPendingMessages();
}
