#pragma once

#include "gui/toolkit/lookandfeel/menu/LookAndFeelContextMenu.h"

#include <functional>

// The toolbar's preset box: a combo box whose list holds every preset slot (filled and kept
// current by the editor, which also receives the choice as its listener), with the state of
// the current preset that its right-click menu offers operations for, and the interface scale
// of that menu.
class PresetComboBox : public juce::ComboBox
{
public:
    // What the menu may offer; the editor's frame tick sets them every frame.
    struct MenuFlags
    {
        bool currentPresetModified = false;    // differs from its stored state
        bool userPresetSelected = false;       // the current slot is a user slot
        bool storedUserPresetSelected = false; // ... and holds a stored preset
        bool userPresetsExist = false;         // the product has user preset slots
        bool defaultPresetOverwritten = false; // slot 0 holds the user's own default
    };

    PresetComboBox();
    ~PresetComboBox() override;

    void setMenuFlags (const MenuFlags& newFlags) noexcept { menuFlags = newFlags; }
    const MenuFlags& getMenuFlags() const noexcept { return menuFlags; }

    // A new scale is stored and the box laid out again; the same scale does nothing.
    virtual void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    // The width in pixels the editor's toolbar gives the box; -1 for the toolbar's default.
    void setPreferredWidth (int width) noexcept { preferredWidth = width; }
    int getPreferredWidth() const noexcept { return preferredWidth; }

    LookAndFeelContextMenu& getContextMenuLookAndFeel() noexcept { return contextMenuLookAndFeel; }

    // The right-click menu for the flags as they are: resetting the preset, and with user
    // preset slots the user preset, default state and copy, paste and share entries.
    juce::PopupMenu buildMenu();

    // The id the user chose in the right-click menu (0: dismissed); called on the message
    // thread while the box exists.
    std::function<void (int id)> onMenuResult;

    void resized() override;

    // A right click on an enabled box opens the menu at the box.
    void mouseDown (const juce::MouseEvent& event) override;

private:
    static void menuFinished (int result, PresetComboBox* box);

    LookAndFeelContextMenu contextMenuLookAndFeel;
    float scale = 1.0f;
    MenuFlags menuFlags;
    int preferredWidth = -1;
};
