#pragma once

// The factory presets in slot order, with the names users see: one list written out apart from
// the product's tables, which tests of the embedded document and of what hosts list compare with.
namespace factoryPresets
{
constexpr int count = 25;

inline const char* const names[count] = {
    "Default",
    "Minimum",
    "Wideband Dyn",
    "1 Band Dyn",
    "2 Band Dyn",
    "3 Band Dyn",
    "4 Band Dyn",
    "5 Band Dyn",
    "6 Band Dyn",
    "LF Density",
    "Mid Focus",
    "HF Density",
    "De-ess (split)",
    "De-ess (linked)",
    "HF Transient Expansion",
    "LF to HF Expansion",
    "Old School Wideband Limiter",
    "Wideband Upward Compressor",
    "6 Band Upward Compressor",
    "Upward Enhancement",
    "Drum Gate",
    "Vocals I (Orvadel)",
    "Vocals II (Orvadel)",
    "Vocals III (Orvadel)",
    "Dynamic Widener",
};
} // namespace factoryPresets
