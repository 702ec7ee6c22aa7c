#pragma once

// The results of the editor's menus (the context menu and the preset box's menu), handled by
// KestruneEditor::handleMenuResult. 0 is a menu dismissed; product editors use ids above 1000.
namespace EditorMenuId
{
constexpr int dismissed = 0;
constexpr int revertPreset = 1;
constexpr int createUserPreset = 2;
constexpr int overwriteUserPreset = 3;
constexpr int deleteUserPreset = 4;
constexpr int copyState = 5;
constexpr int pasteState = 6;
constexpr int shareState = 7;
constexpr int overwriteDefaultPreset = 8;
constexpr int revertDefaultPreset = 9;
constexpr int scale100 = 20;
constexpr int scale125 = 21;
constexpr int scale150 = 22;
constexpr int renameInstance = 99;
} // namespace EditorMenuId

// Action messages the editor's overlays and banners send it: the sender and its request
// joined by an underscore.
namespace EditorAction
{
constexpr const char* downloadUpdate = "updateNotificationBanner_download";
constexpr const char* addUserPreset = "addUserPresetOverlay_add";
constexpr const char* overwriteUserPreset = "overwriteUserPresetOverlay_add";
constexpr const char* deleteUserPreset = "deleteUserPresetOverlay_delete";
constexpr const char* overwriteDefaultPreset = "overwriteDefaultPresetOverlay_overwrite";
constexpr const char* revertDefaultPreset = "revertDefaultPresetOverlay_revert";
constexpr const char* renameInstance = "editInstanceNamerOverlay_rename";
} // namespace EditorAction
