#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>

// A look-and-feel's colours as constant data: rows of (JUCE colour id, ARGB), applied in
// order with setColour by the class's constructor. The ids are the raw numbers, not JUCE's
// enumerators: the names are in the comments, as several enumerators have moved between JUCE
// versions (0x1005006 names another colour in JUCE 7).
struct ColourRow
{
    std::uint32_t id;
    std::uint32_t argb;
};

// Sets every row's colour on the look-and-feel, in row order.
void applyColourTable (juce::LookAndFeel& lookAndFeel, const ColourRow* rows, std::size_t count);

template <std::size_t N>
void applyColourTable (juce::LookAndFeel& lookAndFeel, const std::array<ColourRow, N>& rows)
{
    applyColourTable (lookAndFeel, rows.data(), N);
}

// A copy of the table in which each given row replaces the row of the same id (ids that the
// table lacks are ignored), for styles whose colours differ from their base's in a few rows.
template <std::size_t N, std::size_t M>
constexpr std::array<ColourRow, N> withColourRows (std::array<ColourRow, N> table, const ColourRow (&changes)[M])
{
    for (const auto& change : changes)
        for (auto& row : table)
            if (row.id == change.id)
                row.argb = change.argb;

    return table;
}
