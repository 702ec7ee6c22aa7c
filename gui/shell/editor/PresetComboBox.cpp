/*
 * Offers operations on the current preset through a right-click menu. The press builds the menu
 * from the flags last set, and the chosen id comes back later through menuFinished to
 * onMenuResult. A new scale reaches the menu's look and feel by way of resized.
 */
#include "gui/shell/editor/PresetComboBox.h"

#include "gui/shell/editor/EditorIds.h"

PresetComboBox::PresetComboBox() : juce::ComboBox (juce::String())
{
    setRepaintsOnMouseActivity (false);
    // Unclipped painting saves work but leaves the drawing to stay within the box's bounds by
    // itself.
    setPaintingIsUnclipped (true);
}

PresetComboBox::~PresetComboBox() = default;

void PresetComboBox::setScale (float newScale)
{
    if (newScale == scale)
        return;

    // Stored before the layout, as resized copies it to the menu's look and feel.
    scale = newScale;
    resized();
}

void PresetComboBox::resized()
{
    juce::ComboBox::resized();
    contextMenuLookAndFeel.scale = scale;
}

juce::PopupMenu PresetComboBox::buildMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&contextMenuLookAndFeel);
    menu.addItem (EditorMenuId::revertPreset, "Reset to Original State", menuFlags.currentPresetModified);

    if (! menuFlags.userPresetsExist)
        return menu;

    menu.addSeparator();
    menu.addItem (EditorMenuId::createUserPreset, "Save As New Global User Preset...");
    // Only a stored user preset can be overwritten: a factory slot has no place in the file.
    menu.addItem (EditorMenuId::overwriteUserPreset, "Overwrite/Rename Selected User Preset...",
                  menuFlags.storedUserPresetSelected);
    menu.addItem (EditorMenuId::deleteUserPreset, "Delete Selected User Preset", menuFlags.storedUserPresetSelected);
    menu.addSeparator();
    menu.addItem (EditorMenuId::overwriteDefaultPreset, "Save As Default State");
    menu.addItem (EditorMenuId::revertDefaultPreset, "Revert Default State To Factory Setting",
                  menuFlags.defaultPresetOverwritten);
    menu.addSeparator();
    menu.addItem (EditorMenuId::copyState, "Copy State (Ctrl+C)");
    menu.addItem (EditorMenuId::pasteState, "Paste State (Ctrl+V)");
    menu.addItem (EditorMenuId::shareState, "Share State...");
    return menu;
}

void PresetComboBox::mouseDown (const juce::MouseEvent& event)
{
    // The base class opens the preset list on a plain press only, so a right click does not bring
    // up both menus.
    juce::ComboBox::mouseDown (event);

    // isEnabled also asks the parents.
    if (! isEnabled() || ! event.mods.isPopupMenu())
        return;

    // Returns before a choice is made: the entries keep the flags of the press, even if
    // setMenuFlags runs meanwhile.
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                               juce::ModalCallbackFunction::forComponent (menuFinished, this));
}

// A dismissed menu's 0 is passed on like a choice.
void PresetComboBox::menuFinished (int result, PresetComboBox* box)
{
    // The framework passes null once the box is gone.
    if (box != nullptr && box->onMenuResult != nullptr)
        box->onMenuResult (result);
}
