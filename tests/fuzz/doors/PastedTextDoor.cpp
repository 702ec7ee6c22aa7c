#include "tests/fuzz/doors/DoorSupport.h"
#include "tests/fuzz/doors/Doors.h"

#include "gui/shell/dialogs/NameRule.h"
#include "gui/shell/editor/StateText.h"
#include "product/KestruneVeskZQAudioProcessor.h"

// Text from the clipboard or a share code, as the editor's paste reads it: the state text is
// read, applied as one undo step and, when it names a preset, stored as a new user preset.
void fuzzPastedText (const uint8_t* data, size_t size)
{
    auto& controller = doorSupport::productProcessor().getStateController();
    doorSupport::freshDataFolder();

    auto element = StateText::read (doorSupport::textFromBytes (data, size));

    if (element == nullptr)
        return;

    const auto presetName = element->getStringAttribute (StateText::presetNameAttribute).trim();
    element->removeAttribute (StateText::presetNameAttribute);
    controller.applyPresetXmlWithUndo (*element);

    if (NameRule::isValidName (presetName))
        if (const int slot = controller.findFreeUserSlot(); slot >= 0)
            controller.storeUserPreset (slot, presetName);
}
