/*
 * Finds embedded resources by name in a table built at compile time, whose rows tie a name and its
 * hash to bytes and a size held by BinaryData. A lookup hashes the requested name, scans the rows
 * for that hash and then compares the full text, so the hash saves string comparisons but never
 * decides a hit. A compile-time check that the row hashes differ lets the scan stop at its first
 * hash match. The table is constant, so the functions can be called in any order.
 */
#include "resources/NamedResources.h"

#include "BinaryData.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace
{
// Runs at compile time for the rows and at run time for the lookup, so both sides always agree on
// the formula. "ab" gives 97, then 31 * 97 + 98 = 3105; an empty name gives 0. The name must be
// non-null and zero-terminated, as nothing here checks it.
constexpr int hashOf (const char* name)
{
    std::uint32_t h = 0;

    // Unsigned arithmetic makes overflow wrap; signed overflow would be undefined and would be
    // rejected in a constant expression. The step through signed char gives the same hash whether
    // plain char is signed or not: byte 0xE9 counts as -23 either way.
    for (; *name != 0; ++name)
        h = 31u * h + (std::uint32_t) (std::int32_t) (signed char) *name;

    return (int) h;
}

struct NamedResource
{
    const char* name;
    int hash;
    // The address of BinaryData's pointer variable is a constant expression even where the
    // pointer's value is not, and a constexpr row needs constants.
    const char* const* data; // BinaryData's pointer, read at lookup time
    int size;
};

// Builds a row from one identifier: help_xml yields the name "help_xml", the address of
// BinaryData::help_xml and the size BinaryData::help_xmlSize. A misspelt identifier therefore
// fails to compile. A resource whose lookup name differs from its BinaryData name needs a row
// written out in full.
#define KZV_NAMED_RESOURCE(id)                                  \
    NamedResource                                               \
    {                                                           \
#id, hashOf(#id), &BinaryData::id, BinaryData::id##Size \
    }

// The factory presets' source file keeps the name its generator writes; the plug-in knows the
// document as "presets_xml".
constexpr std::array<NamedResource, 97> namedResources { {
    KZV_NAMED_RESOURCE (Knob_Metallic_Highlight_png),
    KZV_NAMED_RESOURCE (Knob_Noise_png),
    KZV_NAMED_RESOURCE (LineShader_shader),
    KZV_NAMED_RESOURCE (RulerShader_shader),
    KZV_NAMED_RESOURCE (background_100_png),
    KZV_NAMED_RESOURCE (background_125_png),
    KZV_NAMED_RESOURCE (background_150_png),
    KZV_NAMED_RESOURCE (band_handles_bell_100_png),
    KZV_NAMED_RESOURCE (band_handles_bell_125_png),
    KZV_NAMED_RESOURCE (band_handles_bell_150_png),
    KZV_NAMED_RESOURCE (band_handles_hs_100_png),
    KZV_NAMED_RESOURCE (band_handles_hs_125_png),
    KZV_NAMED_RESOURCE (band_handles_hs_150_png),
    KZV_NAMED_RESOURCE (band_handles_ls_100_png),
    KZV_NAMED_RESOURCE (band_handles_ls_125_png),
    KZV_NAMED_RESOURCE (band_handles_ls_150_png),
    KZV_NAMED_RESOURCE (bell_down_100_png),
    KZV_NAMED_RESOURCE (bell_down_125_png),
    KZV_NAMED_RESOURCE (bell_down_150_png),
    KZV_NAMED_RESOURCE (bell_up_100_png),
    KZV_NAMED_RESOURCE (bell_up_125_png),
    KZV_NAMED_RESOURCE (bell_up_150_png),
    KZV_NAMED_RESOURCE (button2_down_blue_100_png),
    KZV_NAMED_RESOURCE (button2_down_blue_125_png),
    KZV_NAMED_RESOURCE (button2_down_blue_150_png),
    KZV_NAMED_RESOURCE (button2_down_yellow_100_png),
    KZV_NAMED_RESOURCE (button2_down_yellow_125_png),
    KZV_NAMED_RESOURCE (button2_down_yellow_150_png),
    KZV_NAMED_RESOURCE (button2_up_100_png),
    KZV_NAMED_RESOURCE (button2_up_125_png),
    KZV_NAMED_RESOURCE (button2_up_150_png),
    KZV_NAMED_RESOURCE (button_down_blue_100_png),
    KZV_NAMED_RESOURCE (button_down_blue_125_png),
    KZV_NAMED_RESOURCE (button_down_blue_150_png),
    KZV_NAMED_RESOURCE (button_down_yellow_100_png),
    KZV_NAMED_RESOURCE (button_down_yellow_125_png),
    KZV_NAMED_RESOURCE (button_down_yellow_150_png),
    KZV_NAMED_RESOURCE (button_small_down_blue_100_png),
    KZV_NAMED_RESOURCE (button_small_down_blue_125_png),
    KZV_NAMED_RESOURCE (button_small_down_blue_150_png),
    KZV_NAMED_RESOURCE (button_small_down_yellow_100_png),
    KZV_NAMED_RESOURCE (button_small_down_yellow_125_png),
    KZV_NAMED_RESOURCE (button_small_down_yellow_150_png),
    KZV_NAMED_RESOURCE (button_small_up_100_png),
    KZV_NAMED_RESOURCE (button_small_up_125_png),
    KZV_NAMED_RESOURCE (button_small_up_150_png),
    KZV_NAMED_RESOURCE (button_up_100_png),
    KZV_NAMED_RESOURCE (button_up_125_png),
    KZV_NAMED_RESOURCE (button_up_150_png),
    KZV_NAMED_RESOURCE (controlarea_100_png),
    KZV_NAMED_RESOURCE (controlarea_125_png),
    KZV_NAMED_RESOURCE (controlarea_150_png),
    KZV_NAMED_RESOURCE (defaultHelp_xml),
    KZV_NAMED_RESOURCE (help_xml),
    KZV_NAMED_RESOURCE (highshelf_down_100_png),
    KZV_NAMED_RESOURCE (highshelf_down_125_png),
    KZV_NAMED_RESOURCE (highshelf_down_150_png),
    KZV_NAMED_RESOURCE (highshelf_up_100_png),
    KZV_NAMED_RESOURCE (highshelf_up_125_png),
    KZV_NAMED_RESOURCE (highshelf_up_150_png),
    KZV_NAMED_RESOURCE (large_button_down_blue_100_png),
    KZV_NAMED_RESOURCE (large_button_down_blue_125_png),
    KZV_NAMED_RESOURCE (large_button_down_blue_150_png),
    KZV_NAMED_RESOURCE (large_button_up_100_png),
    KZV_NAMED_RESOURCE (large_button_up_125_png),
    KZV_NAMED_RESOURCE (large_button_up_150_png),
    KZV_NAMED_RESOURCE (lowshelf_down_100_png),
    KZV_NAMED_RESOURCE (lowshelf_down_125_png),
    KZV_NAMED_RESOURCE (lowshelf_down_150_png),
    KZV_NAMED_RESOURCE (lowshelf_up_100_png),
    KZV_NAMED_RESOURCE (lowshelf_up_125_png),
    KZV_NAMED_RESOURCE (lowshelf_up_150_png),
    KZV_NAMED_RESOURCE (med_button_down_blue_100_png),
    KZV_NAMED_RESOURCE (med_button_down_blue_125_png),
    KZV_NAMED_RESOURCE (med_button_down_blue_150_png),
    KZV_NAMED_RESOURCE (med_button_down_yellow_100_png),
    KZV_NAMED_RESOURCE (med_button_down_yellow_125_png),
    KZV_NAMED_RESOURCE (med_button_down_yellow_150_png),
    KZV_NAMED_RESOURCE (med_button_up_100_png),
    KZV_NAMED_RESOURCE (med_button_up_125_png),
    KZV_NAMED_RESOURCE (med_button_up_150_png),
    KZV_NAMED_RESOURCE (opensansregularwebfont_ttf),
    KZV_NAMED_RESOURCE (opensanssemiboldwebfont_ttf),
    NamedResource { "presets_xml", hashOf ("presets_xml"), &BinaryData::FactoryPresets_xml,
                    BinaryData::FactoryPresets_xmlSize },
    KZV_NAMED_RESOURCE (smartActionDisplay_100_png),
    KZV_NAMED_RESOURCE (smartActionDisplay_125_png),
    KZV_NAMED_RESOURCE (smartActionDisplay_150_png),
    KZV_NAMED_RESOURCE (softMask_png),
    KZV_NAMED_RESOURCE (touch_display_background_125_png),
    KZV_NAMED_RESOURCE (touch_display_background_150_png),
    KZV_NAMED_RESOURCE (touch_display_background_png),
    KZV_NAMED_RESOURCE (wband_left_100_png),
    KZV_NAMED_RESOURCE (wband_left_125_png),
    KZV_NAMED_RESOURCE (wband_left_150_png),
    KZV_NAMED_RESOURCE (wband_left_active_100_png),
    KZV_NAMED_RESOURCE (wband_left_active_125_png),
    KZV_NAMED_RESOURCE (wband_left_active_150_png),
} };

#undef KZV_NAMED_RESOURCE

// The hash narrows the search to one row; only the full name decides. No two names share a
// hash, so each name has exactly one candidate.
constexpr bool hashesAreDistinct()
{
    // Starting j at i + 1 tests each pair once and never a row against itself: 97 * 96 / 2 = 4656
    // comparisons, evaluated by the compiler.
    for (size_t i = 0; i < namedResources.size(); ++i)
        for (size_t j = i + 1; j < namedResources.size(); ++j)
            if (namedResources[i].hash == namedResources[j].hash)
                return false;

    return true;
}

// getNamedResource gives up when the first row with a matching hash has another name, which is
// correct only while this holds. Adding a name that collides with an existing one stops the build
// here.
static_assert (hashesAreDistinct());
} // namespace

// A null name gives 0, the same value as an empty one, so the result does not tell the two apart.
int getNamedResourceHash (const char* name)
{
    return name == nullptr ? 0 : hashOf (name);
}

const char* getNamedResource (const char* name, int& outSize)
{
    // Cleared before any test, so each null return below leaves 0 whatever the caller's variable
    // held.
    outSize = 0;

    if (name == nullptr || *name == 0)
        return nullptr;

    const int hash = hashOf (name);

    for (const auto& resource : namedResources)
    {
        // Rows are skipped on an integer comparison, so strcmp runs at most once per lookup.
        if (resource.hash != hash)
            continue;

        // A hash match alone is no hit: "help_xnM" shares the hash of "help_xml".
        if (std::strcmp (resource.name, name) != 0)
            return nullptr;

        outSize = resource.size;
        // Reads BinaryData's pointer through the stored address. The bytes stay BinaryData's, so
        // the caller must not free them.
        return *resource.data;
    }

    return nullptr;
}

int getNumNamedResources()
{
    return (int) namedResources.size();
}

// Valid indexes run from 0 to 96, in table order; a negative index or one past the end gives null.
// The range test comes before the cast, so a negative index never turns into a huge size_t.
const char* getNamedResourceName (int index)
{
    return index >= 0 && index < (int) namedResources.size() ? namedResources[(size_t) index].name : nullptr;
}
