/*
 * Builds one of each dialog panel on the state and processor of an editor fixture, without opening
 * a dialog, and lists them with picture names so that a test can go through them all. The
 * constructor does the filling, so the preset has to be in the state before this object is made.
 */
#pragma once

#include "gui/shell/dialogs/AddUserPresetOverlay.h"
#include "gui/shell/dialogs/CannotCreatePresetOverlay.h"
#include "gui/shell/dialogs/DeleteUserPresetOverlay.h"
#include "gui/shell/dialogs/EditInstanceNameOverlay.h"
#include "gui/shell/dialogs/OverwriteDefaultPresetOverlay.h"
#include "gui/shell/dialogs/OverwriteUserPresetOverlay.h"
#include "gui/shell/dialogs/RevertDefaultPresetOverlay.h"
#include "gui/shell/dialogs/SharePresetOverlay.h"
#include "gui/shell/editor/StateText.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/gui/shell/dialogs/OverlayTestSupport.h"

#include <array>
#include <utility>

namespace overlayTest
{
// Every panel of the dialog, filled in as a user leaves it: a name typed, the preset named, the
// state to share written out. The state must hold a user preset "Warm Pad".
struct FilledPanels
{
    // The ports come separately from the fixture: the share panel gets its clipboard and links
    // from them, while the text it shows is written from the fixture's state.
    FilledPanels (shellTest::EditorFixture& fixture, kzvtest::FakeShellPorts& fakes)
        : add ("CREATE USER PRESET", fixture.state()),
          overwrite ("OVERWRITE USER PRESET", fixture.state()),
          rename ("RENAME INSTANCE", fixture.processor()),
          share ("SHARE PRESET", fakes.clipboard, fakes.links)
    {
        type (add.getNameEditor(), "Lead Synth");
        overwrite.setPresetName ("Warm Pad");
        deletePreset.setPreset ("Warm Pad");
        // The text is written once, here; a later change of the state does not reach the panel.
        share.setStateText (StateText::write (fixture.state()));
        type (share.getNameEditor(), "Warm Pad");
    }

    AddUserPresetOverlay add;
    OverwriteUserPresetOverlay overwrite;
    EditInstanceNameOverlay rename;
    // These four need nothing but a title, so they are set up here and not in the constructor's
    // list.
    OverwriteDefaultPresetOverlay overwriteDefault { "OVERWRITE DEFAULT PRESET" };
    RevertDefaultPresetOverlay revert { "REVERT DEFAULT PRESET" };
    DeleteUserPresetOverlay deletePreset { "DELETE USER PRESET" };
    CannotCreatePresetOverlay cannotCreate { "ALL USER PRESET SLOTS IN USE" };
    SharePresetOverlay share;

    // Each panel with the name of its picture.
    const std::array<std::pair<WindowOverlay*, const char*>, 8> named {
        { { &add, "overlay_add_user_preset" },
          { &overwrite, "overlay_overwrite_user_preset" },
          { &rename, "overlay_rename_instance" },
          { &overwriteDefault, "overlay_overwrite_default" },
          { &revert, "overlay_revert_default" },
          { &deletePreset, "overlay_delete_user_preset" },
          { &cannotCreate, "overlay_cannot_create_preset" },
          { &share, "overlay_share" } }
    };
};
} // namespace overlayTest
