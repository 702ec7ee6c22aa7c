/*
 * Checks the lookup of embedded data by name: the hash, the hits and misses, the complete list of
 * names, and the content behind them. The retyped name list drives the tests of completeness and
 * of pictures, and the size table is keyed by the same strings, so a new picture needs an entry in
 * both and new totals in the counts. Lookups hand back a pointer and write the byte count through
 * their second argument; the tests read the data with that count. The last test compares a
 * separately embedded path with the outline from the text typeface.
 */
#include "resources/NamedResources.h"
#include "BinaryData.h"
#include "gui/toolkit/SharedFonts.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace
{
// The names the plug-in's code may look up, retyped from the design, in alphabetical order.
const char* const allNames[] = {
    "Knob_Metallic_Highlight_png",
    "Knob_Noise_png",
    "LineShader_shader",
    "RulerShader_shader",
    "background_100_png",
    "background_125_png",
    "background_150_png",
    "band_handles_bell_100_png",
    "band_handles_bell_125_png",
    "band_handles_bell_150_png",
    "band_handles_hs_100_png",
    "band_handles_hs_125_png",
    "band_handles_hs_150_png",
    "band_handles_ls_100_png",
    "band_handles_ls_125_png",
    "band_handles_ls_150_png",
    "bell_down_100_png",
    "bell_down_125_png",
    "bell_down_150_png",
    "bell_up_100_png",
    "bell_up_125_png",
    "bell_up_150_png",
    "button2_down_blue_100_png",
    "button2_down_blue_125_png",
    "button2_down_blue_150_png",
    "button2_down_yellow_100_png",
    "button2_down_yellow_125_png",
    "button2_down_yellow_150_png",
    "button2_up_100_png",
    "button2_up_125_png",
    "button2_up_150_png",
    "button_down_blue_100_png",
    "button_down_blue_125_png",
    "button_down_blue_150_png",
    "button_down_yellow_100_png",
    "button_down_yellow_125_png",
    "button_down_yellow_150_png",
    "button_small_down_blue_100_png",
    "button_small_down_blue_125_png",
    "button_small_down_blue_150_png",
    "button_small_down_yellow_100_png",
    "button_small_down_yellow_125_png",
    "button_small_down_yellow_150_png",
    "button_small_up_100_png",
    "button_small_up_125_png",
    "button_small_up_150_png",
    "button_up_100_png",
    "button_up_125_png",
    "button_up_150_png",
    "controlarea_100_png",
    "controlarea_125_png",
    "controlarea_150_png",
    "defaultHelp_xml",
    "help_xml",
    "highshelf_down_100_png",
    "highshelf_down_125_png",
    "highshelf_down_150_png",
    "highshelf_up_100_png",
    "highshelf_up_125_png",
    "highshelf_up_150_png",
    "large_button_down_blue_100_png",
    "large_button_down_blue_125_png",
    "large_button_down_blue_150_png",
    "large_button_up_100_png",
    "large_button_up_125_png",
    "large_button_up_150_png",
    "lowshelf_down_100_png",
    "lowshelf_down_125_png",
    "lowshelf_down_150_png",
    "lowshelf_up_100_png",
    "lowshelf_up_125_png",
    "lowshelf_up_150_png",
    "med_button_down_blue_100_png",
    "med_button_down_blue_125_png",
    "med_button_down_blue_150_png",
    "med_button_down_yellow_100_png",
    "med_button_down_yellow_125_png",
    "med_button_down_yellow_150_png",
    "med_button_up_100_png",
    "med_button_up_125_png",
    "med_button_up_150_png",
    "opensansregularwebfont_ttf",
    "opensanssemiboldwebfont_ttf",
    "presets_xml",
    "smartActionDisplay_100_png",
    "smartActionDisplay_125_png",
    "smartActionDisplay_150_png",
    "softMask_png",
    "touch_display_background_125_png",
    "touch_display_background_150_png",
    "touch_display_background_png",
    "wband_left_100_png",
    "wband_left_125_png",
    "wband_left_150_png",
    "wband_left_active_100_png",
    "wband_left_active_125_png",
    "wband_left_active_150_png",
};

// Picture sizes per name, from the designs of the controls that draw them.
std::map<std::string, std::pair<int, int>> pictureSizes()
{
    std::map<std::string, std::pair<int, int>> sizes;
    const char* suffixes[] = { "_100_png", "_125_png", "_150_png" };

    // Enters one size under each of the three suffixes: "bell" + "_up" with { 42, 26 }, { 53, 33
    // }, { 63, 39 } fills bell_up_100_png, bell_up_125_png and bell_up_150_png, in that order.
    const auto family = [&] (const std::string& name, std::pair<int, int> a, std::pair<int, int> b,
                             std::pair<int, int> c) {
        const std::pair<int, int> each[] = { a, b, c };

        for (int i = 0; i < 3; ++i)
            sizes[name + suffixes[i]] = each[i];
    };

    for (const char* state : { "_up", "_down_blue", "_down_yellow" })
    {
        family (std::string ("button2") + state, { 76, 26 }, { 95, 33 }, { 114, 39 });
        family (std::string ("button") + state, { 55, 21 }, { 69, 26 }, { 83, 32 });
        family (std::string ("button_small") + state, { 26, 26 }, { 33, 33 }, { 39, 39 });
        family (std::string ("med_button") + state, { 55, 40 }, { 69, 50 }, { 83, 60 });
    }

    for (const char* state : { "_up", "_down_blue" })
        family (std::string ("large_button") + state, { 48, 64 }, { 60, 80 }, { 72, 96 });

    for (const char* shape : { "lowshelf", "bell", "highshelf" })
        for (const char* state : { "_up", "_down" })
            family (std::string (shape) + state, { 42, 26 }, { 53, 33 }, { 63, 39 });

    for (const char* sheet : { "band_handles_ls", "band_handles_bell", "band_handles_hs" })
        family (sheet, { 320, 440 }, { 400, 550 }, { 480, 660 });

    family ("wband_left", { 23, 25 }, { 29, 32 }, { 35, 38 });
    family ("wband_left_active", { 23, 25 }, { 29, 32 }, { 35, 38 });
    // The larger sizes are listed, not calculated, because they aren't exact multiples: 532 x 1.25
    // is 665 and 532 x 1.5 is 798, yet the pictures are 666 and 801 wide.
    family ("controlarea", { 532, 150 }, { 666, 186 }, { 801, 223 });
    family ("background", { 830, 570 }, { 1038, 713 }, { 1245, 855 });
    family ("smartActionDisplay", { 368, 178 }, { 460, 223 }, { 552, 267 });

    // The smallest picture of this set has no _100 in its name, so family() can't form its key and
    // the three are entered by hand.
    sizes["touch_display_background_png"] = { 55, 21 };
    sizes["touch_display_background_125_png"] = { 68, 26 };
    sizes["touch_display_background_150_png"] = { 82, 31 };
    sizes["Knob_Metallic_Highlight_png"] = { 200, 200 };
    sizes["Knob_Noise_png"] = { 800, 800 };
    sizes["softMask_png"] = { 64, 64 };
    return sizes;
}

TEST (NamedResources, TheHashIsTheDesignsWrappingSum)
{
    // The hash starts at 0 and takes h = 31 * h + byte for each byte, keeping 32 bits. For
    // "help_xml" the full sum is 2954148070937; its low 32 bits are 3505538585, which read as a
    // signed number give -789428711.
    EXPECT_EQ (getNamedResourceHash ("help_xml"), -789428711);
    EXPECT_EQ (getNamedResourceHash ("presets_xml"), -1053647156);
    EXPECT_EQ (getNamedResourceHash ("softMask_png"), -1669259104);
    // A collision made on purpose: 'n' is one above 'm', which adds 31 after the multiplication,
    // and 'M' is 31 below 'l', which takes it away again.
    EXPECT_EQ (getNamedResourceHash ("help_xnM"), getNamedResourceHash ("help_xml"));

    // Bytes above 0x7f count as negative values.
    EXPECT_EQ (getNamedResourceHash ("\xc3\xa9"), 31 * (0xc3 - 256) + (0xa9 - 256));
}

TEST (NamedResources, TheWorkedNamesReturnTheirData)
{
    int size = -1;
    const char* help = getNamedResource ("help_xml", size);
    ASSERT_NE (help, nullptr);
    EXPECT_GT (size, 0);
    EXPECT_TRUE (juce::String::fromUTF8 (help, size).contains ("<helpResources>"));

    const char* presets = getNamedResource ("presets_xml", size);
    ASSERT_NE (presets, nullptr);
    EXPECT_TRUE (juce::String::fromUTF8 (presets, size).contains ("<presets"));

    const char* mask = getNamedResource ("softMask_png", size);
    ASSERT_NE (mask, nullptr);
    ASSERT_GT (size, 8);
    // The first four bytes of the PNG signature. The escape ends after 89 because 'P' is not a
    // hexadecimal digit.
    EXPECT_EQ (std::memcmp (mask, "\x89PNG", 4), 0);
}

TEST (NamedResources, OtherNamesMissWithSizeZero)
{
    // "help_xnM" has the hash of "help_xml": only the full name may decide.
    for (const char* name : { "help_json", "defaultHelp_json", "Help_xml", "", "help_xnM", "help_xml ",
                              "FactoryPresets_xml", "FontAwesome_otf", "alphaGlyph_path", "help" })
    {
        // Starts at a value no miss may leave behind, so the check for 0 proves that the lookup
        // wrote to size even though it found nothing.
        int size = 123;
        EXPECT_EQ (getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    int size = 123;
    // A null name has to count as a plain miss, with the same null result and zero size as an
    // unknown name.
    EXPECT_EQ (getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (NamedResources, ExactlyTheDesignsNinetySevenNamesHit)
{
    ASSERT_EQ (getNumNamedResources(), 97);
    std::set<std::string> listed;

    // The loop must stay below the count: past the end the name is null, as checked below, and a
    // std::string can't be built from null.
    for (int i = 0; i < getNumNamedResources(); ++i)
        listed.insert (getNamedResourceName (i));

    // Sets ignore order, so the table behind getNamedResourceName may be sorted differently from
    // the list above. They also drop duplicates, which is why the count of 97 is asserted
    // separately.
    std::set<std::string> expected (std::begin (allNames), std::end (allNames));
    EXPECT_EQ (listed, expected);
    EXPECT_EQ (getNamedResourceName (97), nullptr);

    // Holds addresses, not contents: 97 different pointers show that no two names lead to the same
    // data, and also that the list above has no name twice.
    std::set<const char*> distinctData;

    for (const char* name : allNames)
    {
        int size = 0;
        const char* data = getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_GT (size, 0) << name;
        distinctData.insert (data);
    }

    EXPECT_EQ (distinctData.size(), 97u);
}

TEST (NamedResources, EveryPictureDecodesToItsSize)
{
    const auto sizes = pictureSizes();
    int pictures = 0;

    for (const char* name : allNames)
    {
        if (! juce::String (name).endsWith ("_png"))
            continue;

        ++pictures;
        int size = 0;
        const char* data = getNamedResource (name, size);
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        // A picture name without an entry in the size table ends the test here, before the
        // iterator is read.
        const auto expected = sizes.find (name);

        ASSERT_NE (expected, sizes.end()) << name;
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), expected->second.first) << name;
        EXPECT_EQ (image.getHeight(), expected->second.second) << name;
        EXPECT_TRUE (image.hasAlphaChannel()) << name;
    }

    // The 97 names less two shaders, two typefaces and three XML files. The count fails if the
    // suffix filter above starts to skip pictures.
    EXPECT_EQ (pictures, 90);
}

TEST (NamedResources, TheTypefacesAndShadersAreWhatTheyClaim)
{
    int size = 0;

    for (const char* font : { "opensansregularwebfont_ttf", "opensanssemiboldwebfont_ttf" })
    {
        const char* data = getNamedResource (font, size);
        // A missed name sets size to 0, so this assertion also stops the test before memcmp could
        // read through a null pointer.
        ASSERT_GT (size, 4);
        // Compared with memcmp because the tag begins with a zero byte, at which a string
        // comparison would stop.
        EXPECT_EQ (std::memcmp (data, "\0\1\0\0", 4), 0) << font; // a TrueType file
    }

    for (const char* shader : { "LineShader_shader", "RulerShader_shader" })
    {
        const char* data = getNamedResource (shader, size);
        ASSERT_NE (data, nullptr);
        // GLSL wants the version directive ahead of any other code, so the text is checked from
        // its very first character.
        EXPECT_TRUE (juce::String::fromUTF8 (data, size).startsWith ("#version 330")) << shader;
    }
}
} // namespace

namespace
{
// The release-type button's glyph is embedded apart from the named set: the outline of the
// Greek alpha of the regular text face, as a path stream.
TEST (NamedResources, TheAlphaGlyphIsTheTextFacesAlpha)
{
    juce::Path glyph;
    glyph.loadPathFromData (BinaryData::alphaGlyph_path, (size_t) BinaryData::alphaGlyph_pathSize);
    ASSERT_FALSE (glyph.isEmpty());

    const auto typeface = SharedFonts::getRegularTypeface();
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // Outlines are fetched by glyph number, not by character, so the character has to be mapped to
    // its number first.
    typeface->getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0x03b1), glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);

    juce::Path alpha;
    ASSERT_TRUE (typeface->getOutlineForGlyph (glyphs[0], alpha));
    // The tolerance leaves room for rounding in the stored coordinates while still requiring the
    // same outline.
    EXPECT_TRUE (kzvtest::samePath (alpha, glyph, 1.0e-5f));
}
} // namespace
