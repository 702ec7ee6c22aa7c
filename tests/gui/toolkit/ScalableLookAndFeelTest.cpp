/*
 * Checks a look-and-feel that carries a scale and takes its colours from a table of id and ARGB
 * rows. ReferenceStyle lays the reference table over the colours of its base class, and the tests
 * read them back through findColour. Ids in the table are compared with the hand-written
 * expectedRows, ids outside it with a plain LookAndFeel_V4. The last test derives a second table
 * from the first and counts how many rows read differently. Each test builds its own objects, so
 * nothing carries over from one test to the next.
 */
#include "gui/toolkit/ScalableLookAndFeel.h"
#include "gui/toolkit/ColourTable.h"
#include "gui/toolkit/ReferenceColourTable.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// A look-and-feel built by the construction scheme every style follows: the base first, then
// its own colour table.
struct ReferenceStyle : juce::ScalableLookAndFeel
{
    // The base constructor has finished when this body runs, so the rows overwrite the colours it
    // set. Applied in the other order, the base would win. Ids without a row keep the base value.
    ReferenceStyle() { applyColourTable (*this, referenceColourTable); }
};

// Written out separately from referenceColourTable on purpose of comparison: a changed value there
// shows up as a mismatch here instead of altering both sides at once. A deliberate colour change
// therefore has to be made in both places.
struct ExpectedRow
{
    // Unsigned like the ids in ColourRow; the tests cast it to int because findColour takes an
    // int.
    std::uint32_t id;
    // Alpha is the top byte: 0x38000000 is black at alpha 0x38, 56 of 255, and 0x00000000 is fully
    // transparent. The comparison covers alpha as well as the colour.
    std::uint32_t argb;
    // Printed when a row fails and otherwise unused. It isn't checked against the id, so keep the
    // two in step by hand.
    const char* name;
};

// The reference rows as the design lists them, grouped by component.
const ExpectedRow expectedRows[] = {
    { 0x1000100, 0xffffffff, "TextButton::buttonColourId" },
    { 0x1000101, 0xffffffff, "TextButton::buttonOnColourId" },
    { 0x1000103, 0xffffffff, "TextButton::textColourOnId" },
    { 0x1000102, 0xffffffff, "TextButton::textColourOffId" },
    { 0x1006501, 0xffffffff, "ToggleButton::textColourId" },
    { 0x1000200, 0xffe0e0e0, "TextEditor::backgroundColourId" },
    { 0x1000201, 0xff000000, "TextEditor::textColourId" },
    { 0x1000202, 0xffaaaaaa, "TextEditor::highlightColourId" },
    { 0x1000203, 0xff000000, "TextEditor::highlightedTextColourId" },
    { 0x1000205, 0x00000000, "TextEditor::outlineColourId" },
    { 0x1000206, 0x00000000, "TextEditor::focusedOutlineColourId" },
    { 0x1000207, 0x38000000, "TextEditor::shadowColourId" },
    { 0x1000204, 0xff000000, "CaretComponent::caretColourId" },
    { 0x1000280, 0x00000000, "Label::backgroundColourId" },
    { 0x1000281, 0xffffffff, "Label::textColourId" },
    { 0x1000282, 0x00000000, "Label::outlineColourId" },
    { 0x1000284, 0xff000000, "Label::textWhenEditingColourId" },
    { 0x1000300, 0x00000000, "ScrollBar::backgroundColourId" },
    { 0x1000400, 0xffffffff, "ScrollBar::thumbColourId" },
    { 0x1000501, 0x4c000000, "TreeView::linesColourId" },
    { 0x1000500, 0x00000000, "TreeView::backgroundColourId" },
    { 0x1000502, 0x80ff0000, "TreeView::dragAndDropIndicatorColourId" },
    { 0x1000700, 0xff151515, "PopupMenu::backgroundColourId" },
    { 0x1000600, 0xffffffff, "PopupMenu::textColourId" },
    { 0x1000601, 0x66ffffff, "PopupMenu::headerTextColourId" },
    { 0x1000800, 0xffffffff, "PopupMenu::highlightedTextColourId" },
    { 0x1000900, 0xff323232, "PopupMenu::highlightedBackgroundColourId" },
    { 0x1000d00, 0xffbbbbff, "ComboBox::buttonColourId" },
    { 0x1000c00, 0xb2808080, "ComboBox::outlineColourId" },
    { 0x1000a00, 0xffffffff, "ComboBox::textColourId" },
    { 0x1000b00, 0xff000000, "ComboBox::backgroundColourId" },
    { 0x1000e00, 0x99000000, "ComboBox::arrowColourId" },
    { 0x100e401, 0xffffffff, "TextPropertyComponent::backgroundColourId" },
    { 0x100e402, 0xff000000, "TextPropertyComponent::textColourId" },
    { 0x100e403, 0xb2808080, "TextPropertyComponent::outlineColourId" },
    { 0x1002800, 0xffffffff, "ListBox::backgroundColourId" },
    { 0x1002810, 0xb2808080, "ListBox::outlineColourId" },
    { 0x1002820, 0xff000000, "ListBox::textColourId" },
    { 0x1001200, 0x00000000, "Slider::backgroundColourId" },
    { 0x1001300, 0xffffffff, "Slider::thumbColourId" },
    { 0x1001310, 0x7fffffff, "Slider::trackColourId" },
    { 0x1001311, 0x7f0000ff, "Slider::rotarySliderFillColourId" },
    { 0x1001312, 0x66000000, "Slider::rotarySliderOutlineColourId" },
    { 0x1001400, 0xff000000, "Slider::textBoxTextColourId" },
    { 0x1001500, 0xffffffff, "Slider::textBoxBackgroundColourId" },
    { 0x1001600, 0xffaaaaaa, "Slider::textBoxHighlightColourId" },
    { 0x1001700, 0xb2808080, "Slider::textBoxOutlineColourId" },
    { 0x1005700, 0xff777777, "ResizableWindow::backgroundColourId" },
    { 0x1001800, 0xffededed, "AlertWindow::backgroundColourId" },
    { 0x1001810, 0xff000000, "AlertWindow::textColourId" },
    { 0x1001820, 0xff666666, "AlertWindow::outlineColourId" },
    { 0x1001900, 0xffeeeeee, "ProgressBar::backgroundColourId" },
    { 0x1001a00, 0xffaaaaee, "ProgressBar::foregroundColourId" },
    { 0x1001b00, 0xffffffff, "TooltipWindow::backgroundColourId" },
    { 0x1001c00, 0xff000000, "TooltipWindow::textColourId" },
    { 0x1001c10, 0x4c000000, "TooltipWindow::outlineColourId" },
    { 0x1005800, 0x00000000, "TabbedComponent::backgroundColourId" },
    { 0x1005801, 0xff777777, "TabbedComponent::outlineColourId" },
    { 0x1005812, 0x80000000, "TabbedButtonBar::tabOutlineColourId" },
    { 0x1005814, 0x90000000, "TabbedButtonBar::frontOutlineColourId" },
    { 0x1003200, 0xfff6f8f9, "Toolbar::backgroundColourId" },
    { 0x1003210, 0x4c000000, "Toolbar::separatorColourId" },
    { 0x1003220, 0x4c0000ff, "Toolbar::buttonMouseOverBackgroundColourId" },
    { 0x1003230, 0x800000ff, "Toolbar::buttonMouseDownBackgroundColourId" },
    { 0x1003240, 0xff000000, "Toolbar::labelTextColourId" },
    { 0x1003250, 0xffff0000, "Toolbar::editingModeOutlineColourId" },
    { 0x1004010, 0xff000000, "DrawableButton::textColourId" },
    { 0x1004013, 0xff000000, "DrawableButton::textColourOnId" },
    { 0x1004011, 0x00000000, "DrawableButton::backgroundColourId" },
    { 0x1004012, 0xaabbbbff, "DrawableButton::backgroundOnColourId" },
    { 0x1001f00, 0xcc1111ee, "HyperlinkButton::textColourId" },
    { 0x1005400, 0x66000000, "GroupComponent::outlineColourId" },
    { 0x1005410, 0xff000000, "GroupComponent::textColourId" },
    { 0x1000af0, 0xeeeeeebb, "BubbleComponent::backgroundColourId" },
    { 0x1000af1, 0x77000000, "BubbleComponent::outlineColourId" },
    { 0x1000540, 0xffaaaaaa, "DirectoryContentsDisplayComponent::highlightColourId" },
    { 0x1000541, 0xff000000, "DirectoryContentsDisplayComponent::textColourId" },
    { 0x1000440, 0x66dddddd, "LassoComponent::lassoFillColourId" },
    { 0x1000441, 0x99111111, "LassoComponent::lassoOutlineColourId" },
    { 0x1005000, 0xffffffff, "MidiKeyboardComponent::whiteNoteColourId" },
    { 0x1005001, 0xff000000, "MidiKeyboardComponent::blackNoteColourId" },
    { 0x1005002, 0x66000000, "MidiKeyboardComponent::keySeparatorLineColourId" },
    { 0x1005003, 0x80ffff00, "MidiKeyboardComponent::mouseOverKeyOverlayColourId" },
    { 0x1005004, 0xffb6b600, "MidiKeyboardComponent::keyDownOverlayColourId" },
    { 0x1005005, 0xff000000, "MidiKeyboardComponent::textLabelColourId" },
    { 0x1005006, 0xffd3d3d3, "MidiKeyboardComponent::upDownButtonBackgroundColourId" },
    { 0x1005007, 0xff000000, "MidiKeyboardComponent::upDownButtonArrowColourId" },
    { 0x1004500, 0xffffffff, "CodeEditorComponent::backgroundColourId" },
    { 0x1004502, 0xffaaaaaa, "CodeEditorComponent::highlightColourId" },
    { 0x1004503, 0xff000000, "CodeEditorComponent::defaultTextColourId" },
    { 0x1004504, 0x44999999, "CodeEditorComponent::lineNumberBackgroundId" },
    { 0x1004505, 0x44000000, "CodeEditorComponent::lineNumberTextId" },
    { 0x1007000, 0xffe5e5e5, "ColourSelector::backgroundColourId" },
    { 0x1007001, 0xffffffff, "ColourSelector::labelTextColourId" },
    { 0x100ad00, 0x00000000, "KeyMappingEditorComponent::backgroundColourId" },
    { 0x100ad01, 0xff000000, "KeyMappingEditorComponent::textColourId" },
    { 0x1004100, 0xffffffff, "FileSearchPathListComponent::backgroundColourId" },
    { 0x1000850, 0xff000000, "FileChooserDialogBox::titleTextColourId" },
};

TEST (ScalableLookAndFeel, StartsAtScaleOneOnTheV4Colours)
{
    // No table is applied here, so this object shows what the base class gives before a style adds
    // its rows.
    const juce::ScalableLookAndFeel lookAndFeel;
    const juce::LookAndFeel_V4 plain;

    EXPECT_EQ (lookAndFeel.scale, 1.0f);
    // Compared with a live LookAndFeel_V4 instead of a literal, so the expectation follows the
    // JUCE version that is linked.
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), plain.findColour (juce::Label::textColourId));
    // Applying a colour table must leave the scale alone.
    EXPECT_EQ (ReferenceStyle().scale, 1.0f);
}

TEST (ScalableLookAndFeel, TheScaleIsAPlainMemberTheOwnerWrites)
{
    ReferenceStyle lookAndFeel;
    lookAndFeel.scale = 1.25f;
    // An exact comparison is fine: 1.25 has an exact binary form and no arithmetic touches it
    // between the write and the read.
    EXPECT_EQ (lookAndFeel.scale, 1.25f);
}

TEST (ScalableLookAndFeel, TheReferenceTableReadsBackRowByRow)
{
    // Fails at compile time when a row is added or dropped above without changing the count here.
    static_assert (std::size (expectedRows) == 98);
    // The loop below visits only expectedRows, so a row added to referenceColourTable alone would
    // escape it. Comparing both sizes with 98 catches that.
    ASSERT_EQ (referenceColourTable.size(), 98u);

    const ReferenceStyle lookAndFeel;

    // Lookup is by id, so the two tables may list their rows in different orders.
    for (const auto& row : expectedRows)
        EXPECT_EQ (lookAndFeel.findColour ((int) row.id).getARGB(), row.argb) << row.name;

    // A set keeps one copy of each id, so a single repeated id would leave 97 entries. The size
    // check above can't see this, because a table with a repeat still has 98 rows.
    std::set<std::uint32_t> ids;

    for (const auto& row : referenceColourTable)
        ids.insert (row.id);

    EXPECT_EQ (ids.size(), 98u) << "an id repeats";
}

TEST (ScalableLookAndFeel, ColoursOutsideTheTableKeepTheV4Values)
{
    const ReferenceStyle lookAndFeel;
    const juce::LookAndFeel_V4 plain;

    // None of these four ids appears in expectedRows. The casts give the list one element type, as
    // the ids come from enums of different classes.
    for (const int id : { (int) juce::ToggleButton::tickColourId, (int) juce::ToggleButton::tickDisabledColourId,
                          (int) juce::DocumentWindow::textColourId, (int) juce::ScrollBar::trackColourId })
        EXPECT_EQ (lookAndFeel.findColour (id), plain.findColour (id)) << juce::String::toHexString (id);

    // Two ids that do have rows, read from the same object, so the test also looks at the table's
    // side and not just at the untouched ids.
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff151515u);
}

TEST (ScalableLookAndFeel, AStyleDifferingInAFewRowsChangesOnlyThose)
{
    // The first two ids have reference rows, 0xffffffff and 0xff151515, and get new values. The
    // third has none, which probes what happens to a change that matches no row.
    constexpr ColourRow changes[] = { { 0x1000100, 0xff424242 }, { 0x1000700, 0xff323232 }, { 0x7777777, 0xff00ff00 } };
    constexpr auto table = withColourRows (referenceColourTable, changes);

    struct Variant : juce::ScalableLookAndFeel
    {
        // The parameter type fixes the length at 98, so this compiles only if withColourRows
        // returns a table as long as the reference and adds no row for the unknown id.
        explicit Variant (const std::array<ColourRow, 98>& rows) { applyColourTable (*this, rows); }
    };

    const Variant variant (table);
    const ReferenceStyle reference;
    int differing = 0;

    // Compares the two styles with each other, not with literals, so a row altered by accident
    // raises the count above the two intended changes.
    for (const auto& row : expectedRows)
        if (variant.findColour ((int) row.id) != reference.findColour ((int) row.id))
            ++differing;

    EXPECT_EQ (differing, 2);
    EXPECT_EQ (variant.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff424242u);
    EXPECT_EQ (variant.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff323232u);
    // The unmatched change is dropped rather than applied. isColourSpecified is asked because
    // findColour can't tell: for an id nobody set it asserts in debug builds and returns black.
    EXPECT_FALSE (variant.isColourSpecified (0x7777777));
}
} // namespace
