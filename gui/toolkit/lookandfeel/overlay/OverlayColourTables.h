#pragma once

#include "gui/toolkit/ReferenceColourTable.h"

// The colour tables of the overlay styles, as the rows in which they differ from the reference
// table.

// The overlay look-and-feel's 98 rows.
inline constexpr ColourRow overlayRows[] = {
    { 0x1000100, 0xff111111 }, // TextButton::buttonColourId
    { 0x1000101, 0xff111111 }, // TextButton::buttonOnColourId
    { 0x1000103, 0xff111111 }, // TextButton::textColourOnId
    { 0x1000102, 0xff111111 }, // TextButton::textColourOffId
    { 0x1006501, 0xff000000 }, // ToggleButton::textColourId
    { 0x1000200, 0xfff2f2f2 }, // TextEditor::backgroundColourId
    { 0x1000201, 0xff222222 }, // TextEditor::textColourId
    { 0x1000202, 0x20000000 }, // TextEditor::highlightColourId
    { 0x1000207, 0x30000000 }, // TextEditor::shadowColourId
    { 0x1000281, 0xff000000 }, // Label::textColourId
    { 0x1000400, 0xaa222222 }, // ScrollBar::thumbColourId
    { 0x1000700, 0xff383838 }, // PopupMenu::backgroundColourId
    { 0x1000900, 0x99222222 }, // PopupMenu::highlightedBackgroundColourId
    { 0x1000c00, 0x00000000 }, // ComboBox::outlineColourId
    { 0x100e403, 0x00000000 }, // TextPropertyComponent::outlineColourId
    { 0x1002810, 0x00000000 }, // ListBox::outlineColourId
    { 0x1001300, 0x00000000 }, // Slider::thumbColourId
    { 0x1001310, 0x00ffffff }, // Slider::trackColourId
    { 0x1001312, 0x00000000 }, // Slider::rotarySliderOutlineColourId
    { 0x1001600, 0x00000000 }, // Slider::textBoxHighlightColourId
    { 0x1001700, 0x00000000 }, // Slider::textBoxOutlineColourId
    { 0x1001810, 0xff111111 }, // AlertWindow::textColourId
    { 0x1001820, 0xffffffff }, // AlertWindow::outlineColourId
    { 0x1000540, 0x20000000 }, // DirectoryContentsDisplayComponent::highlightColourId
    { 0x1004502, 0x20000000 }, // CodeEditorComponent::highlightColourId
};

inline constexpr auto overlayColourTable = withColourRows (referenceColourTable, overlayRows);

// The file chooser's colours, which the tables above leave at the framework's dark scheme (white
// text for dark boxes). As the process-wide default look-and-feel, the overlay style draws the
// framework's own chooser window, whose path box and file-name field it paints light like every
// other box: their text is the overlay's dark field text, and so is a chosen file's name on the
// light highlight of the file list.
inline constexpr ColourRow fileChooserRows[] = {
    { 0x1000640, 0xfff2f2f2 }, // FileBrowserComponent::currentPathBoxBackgroundColourId
    { 0x1000641, 0xff222222 }, // FileBrowserComponent::currentPathBoxTextColourId
    { 0x1000642, 0xff222222 }, // FileBrowserComponent::currentPathBoxArrowColourId
    { 0x1000643, 0xfff2f2f2 }, // FileBrowserComponent::filenameBoxBackgroundColourId
    { 0x1000644, 0xff222222 }, // FileBrowserComponent::filenameBoxTextColourId
    { 0x1000542, 0xff000000 }, // DirectoryContentsDisplayComponent::highlightedTextColourId
};

// The rows of the text-field and check-box styles, applied over the overlay's: they bring back
// the reference button, slider and alert colours and darken the text colours.
inline constexpr ColourRow overlayControlRows[] = {
    { 0x1000103, 0xff111111 }, // TextButton::textColourOnId
    { 0x1000102, 0xff111111 }, // TextButton::textColourOffId
    { 0x1006501, 0xff000000 }, // ToggleButton::textColourId
    { 0x1000200, 0xffe3e3e3 }, // TextEditor::backgroundColourId
    { 0x1000201, 0xff111111 }, // TextEditor::textColourId
    { 0x1000202, 0x20000000 }, // TextEditor::highlightColourId
    { 0x1000203, 0xff111111 }, // TextEditor::highlightedTextColourId
    { 0x1000207, 0x50000000 }, // TextEditor::shadowColourId
    { 0x1000204, 0xff111111 }, // CaretComponent::caretColourId
    { 0x1000281, 0xff111111 }, // Label::textColourId
    { 0x1000400, 0xaa222222 }, // ScrollBar::thumbColourId
    { 0x1000700, 0xff383838 }, // PopupMenu::backgroundColourId
    { 0x1000900, 0x99222222 }, // PopupMenu::highlightedBackgroundColourId
    { 0x1000c00, 0x00000000 }, // ComboBox::outlineColourId
    { 0x100e403, 0x00000000 }, // TextPropertyComponent::outlineColourId
    { 0x1002810, 0x00000000 }, // ListBox::outlineColourId
    { 0x1001600, 0x20000000 }, // Slider::textBoxHighlightColourId
    { 0x1001700, 0x00000000 }, // Slider::textBoxOutlineColourId
    { 0x1000540, 0x20000000 }, // DirectoryContentsDisplayComponent::highlightColourId
    { 0x1004502, 0x20000000 }, // CodeEditorComponent::highlightColourId
};

// The bubble field's rows: as the control rows, with plain black text.
inline constexpr ColourRow bubbleTextRows[] = {
    { 0x1000201, 0xff000000 }, // TextEditor::textColourId
    { 0x1000281, 0xff000000 }, // Label::textColourId
};

// The ids the 79-row tables leave out (those keep the overlay's values): the lasso, the MIDI
// keyboard, the code editor, the colour selector and the key-mapping editor.
inline constexpr std::uint32_t rowsLeftOutOfShortTables[] = {
    0x1000440, 0x1000441, 0x1005000, 0x1005001, 0x1005002, 0x1005003, 0x1005004, 0x1005005, 0x1005006, 0x1005007,
    0x1004500, 0x1004502, 0x1004503, 0x1004504, 0x1004505, 0x1007000, 0x1007001, 0x100ad00, 0x100ad01,
};

// The table without the left-out rows, in the same order.
constexpr std::array<ColourRow, 79> shortColourTable (const std::array<ColourRow, 98>& table)
{
    std::array<ColourRow, 79> rows {};
    std::size_t count = 0;

    for (const auto& row : table)
    {
        bool leftOut = false;

        for (const auto id : rowsLeftOutOfShortTables)
            leftOut = leftOut || row.id == id;

        if (! leftOut && count < rows.size())
            rows[count++] = row;
    }

    return rows;
}

inline constexpr auto overlayControlColourTable = withColourRows (referenceColourTable, overlayControlRows);
inline constexpr auto overlayControlShortColourTable = shortColourTable (overlayControlColourTable);
inline constexpr auto bubbleTextShortColourTable =
    shortColourTable (withColourRows (overlayControlColourTable, bubbleTextRows));
