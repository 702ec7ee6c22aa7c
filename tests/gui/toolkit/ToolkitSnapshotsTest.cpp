/*
 * Paints the toolkit's pictures, knobs, icons and font into image files and reads them back.
 * measureGallery works out the gallery's size and two probe points, and paintGallery places
 * everything with the same rounded steps. The two must change together, or the probes land on the
 * wrong spot. The second test gathers the embedded PNG pictures on one sheet, fixing all positions
 * first because the sheet's height depends on them.
 */
#include "BinaryData.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/SharedFonts.h"
#include "resources/NamedResources.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <cmath>

// Pictures of the toolkit's drawing at the three interface scales, for people to look at in
// test-artefacts/. Only their sizes and a few pixels away from any text are checked.
namespace
{
// Halves go up: 66 at scale 1.25 is 82.5 and becomes 83.
int rounded (float value, float scale)
{
    return (int) std::floor (value * scale + 0.5f);
}

// Exact comparison works because 1.25 and 1.5 have exact binary forms. Every other scale gets the
// 100 percent pictures.
const char* scaleSuffix (float scale)
{
    return scale == 1.5f ? "_150_png" : (scale == 1.25f ? "_125_png" : "_100_png");
}

// Pointer and byte count of an embedded file. Nothing here frees the data.
struct Resource
{
    const char* data = nullptr;
    int size = 0;
};

Resource named (const juce::String& name)
{
    Resource resource;
    // The size comes back through the second argument.
    resource.data = getNamedResource (name.toRawUTF8(), resource.size);
    return resource;
}

// For example, "background" at 1.25 looks up "background_125_png".
Resource scaled (const juce::String& family, float scale)
{
    return named (family + scaleSuffix (scale));
}

// Equals 10 scaled and rounded: 12.5 becomes 13 at scale 1.25.
int borderFor (float scale)
{
    return scale == 1.5f ? 15 : (scale == 1.25f ? 13 : 10);
}

struct Gallery
{
    int width;
    int height;
    // Middle of the first knob. At scale 1 the control area starts at 560 - 150 = 410, so the
    // centre is (40 + 33, 410 + 30 + 33) = (73, 473).
    juce::Point<int> firstKnobCentre;
    // Middle of the second button horizontally, 8 units below its top: (133, 338) at scale 1. The
    // terms are rounded one by one, as paintGallery does when it steps along the row. At 1.25 they
    // add up to 25 + 88 + 10 + 44 = 167, while rounding the sum would give 166.
    juce::Point<int> blueButtonBody;
};

Gallery measureGallery (float s)
{
    Gallery gallery { rounded (900.0f, s), rounded (560.0f, s), {}, {} };
    const int knobSize = rounded (66.0f, s);
    const int controlTop = gallery.height - rounded (150.0f, s);
    gallery.firstKnobCentre = { rounded (40.0f, s) + knobSize / 2, controlTop + rounded (30.0f, s) + knobSize / 2 };
    // The second button of the first row is the pressed blue one.
    gallery.blueButtonBody = { rounded (20.0f, s) + rounded (70.0f, s) + rounded (8.0f, s) + rounded (35.0f, s),
                               rounded (330.0f, s) + rounded (8.0f, s) };
    return gallery;
}

void paintGallery (juce::Graphics& g, float s)
{
    const auto gallery = measureGallery (s);
    const int controlTop = gallery.height - rounded (150.0f, s);
    const int buttonTop = rounded (330.0f, s);

    const auto background = scaled ("background", s);
    // Covers the whole gallery, so it has to be drawn before everything else.
    drawNinePatchImage (g, background.data, background.size, { 0, 0, gallery.width, gallery.height },
                        { rounded (300.0f, s), rounded (80.0f, s), rounded (300.0f, s), rounded (320.0f, s) });

    const auto plate = scaled ("controlarea", s);
    const auto plateImage = getEmbeddedImage (plate.data, plate.size);
    // Centred and set on the bottom edge by the picture's own size, so no scaled width is assumed.
    g.drawImageAt (plateImage, (gallery.width - plateImage.getWidth()) / 2, gallery.height - plateImage.getHeight());

    const auto screen = scaled ("smartActionDisplay", s);
    g.drawImageAt (getEmbeddedImage (screen.data, screen.size), rounded (500.0f, s), rounded (20.0f, s));

    // Knobs of the four size classes at several values, each with a level ring and its notch.
    const float values[] = { 0.0f, 0.3f, 0.5f, 1.0f };
    // Paired by index with values: the 66 wide knob shows 0, the 92 wide one shows 1.
    const int widths[] = { 66, 70, 80, 92 };
    int x = rounded (40.0f, s);

    for (int i = 0; i < 4; ++i)
    {
        // Never shown; it only carries the value to drawRotaryKnob. With a range of 0 to 1 the
        // value is also the fraction of the range, so the ring can use the same number.
        juce::Slider slider;
        slider.setRange (0.0, 1.0);
        slider.setValue (values[i], juce::dontSendNotification);
        const int size = rounded ((float) widths[i], s);
        const int y = controlTop + rounded (30.0f, s);

        juce::Graphics::ScopedSaveState state (g);
        // setOrigin is relative, so the call with -x and -y below undoes this one. The ellipse and
        // ring are drawn from (0, 0), whereas drawRotaryKnob is given x and y itself and would be
        // shifted twice otherwise.
        g.setOrigin (x, y);
        g.setColour (juce::Colour (0xff0f0f0f));
        g.drawEllipse (juce::Rectangle<float> ((float) size, (float) size).reduced (1.0f), 2.0f * s);
        drawRingMarker (g, size, size, values[i], 1.0f);
        g.setOrigin (-x, -y);
        drawRotaryKnob (g, x, y, size, size, slider, s);
        // At scale 1 the knobs start at x 40, 126, 216 and 316.
        x += size + rounded (20.0f, s);
    }

    // The button families, up and down.
    struct ButtonRow
    {
        const char* family;
        bool centreColumn;
        int width;
    };

    // The order matters to the test: blueButtonBody expects button_down_blue in second place,
    // after a button 70 wide.
    const ButtonRow rows[] = { { "button_up", false, 70 },          { "button_down_blue", false, 70 },
                               { "button_down_yellow", false, 70 }, { "button2_up", false, 90 },
                               { "button2_down_blue", false, 90 },  { "button2_down_yellow", false, 90 },
                               { "med_button_up", false, 60 },      { "med_button_down_blue", false, 60 },
                               { "large_button_up", false, 48 },    { "large_button_down_blue", false, 48 },
                               { "button_small_up", true, 26 },     { "button_small_down_blue", true, 26 } };

    x = rounded (20.0f, s);
    int y = buttonTop;

    for (const auto& row : rows)
    {
        const auto picture = scaled (row.family, s);
        const int width = rounded ((float) row.width, s);
        const int border = borderFor (s);
        drawEmbeddedImage (g, picture.data, picture.size, { x, y, width, 0 }, { border, 0, border, 0 },
                           row.centreColumn);
        x += width + rounded (8.0f, s);

        // Wraps once the next start is too far right. At scale 1 the limit is 780; the tenth
        // button moves x from 740 to 796, so the two small ones begin a new row at y 400.
        if (x > gallery.width - rounded (120.0f, s))
        {
            x = rounded (20.0f, s);
            y += rounded (70.0f, s);
        }
    }

    x = rounded (20.0f, s);

    for (const char* shape :
         { "lowshelf_up", "bell_up", "highshelf_up", "lowshelf_down", "bell_down", "highshelf_down" })
    {
        const auto picture = scaled (shape, s);
        const auto image = getEmbeddedImage (picture.data, picture.size);
        g.drawImageAt (image, x, rounded (20.0f, s));
        x += image.getWidth() + rounded (6.0f, s);
    }

    // Band handles from the sprite sheets: dynamics rows, selected and not, and a cut filter.
    const int cell = rounded (40.0f, s);
    const auto sheet = scaled ("band_handles_bell", s);
    const auto sheetImage = getEmbeddedImage (sheet.data, sheet.size);
    // Column and row of each cell in the sheet. At scale 1, { 6, 5 } is cut out at (240, 200).
    const std::pair<int, int> cells[] = { { 6, 5 }, { 7, 5 }, { 0, 8 }, { 1, 2 }, { 2, 0 }, { 3, 0 } };
    x = rounded (20.0f, s);

    for (const auto& [column, row] : cells)
    {
        // Source and target have the same size, so the handles are copied without stretching.
        g.drawImage (sheetImage, x, rounded (70.0f, s), cell, cell, column * cell, row * cell, cell, cell);
        x += cell;
    }

    const auto tab = scaled ("wband_left_active", s);
    // x is still where the handles ended, 260 at scale 1, which puts the tab at 268.
    g.drawImageAt (getEmbeddedImage (tab.data, tab.size), x + rounded (8.0f, s), rounded (78.0f, s));

    // The icons the editors use, in white.
    g.setColour (juce::Colours::white);
    const juce::juce_wchar icons[] = { IconGlyph::ok,         IconGlyph::exclamation, IconGlyph::arrowLeft,
                                       IconGlyph::arrowRight, IconGlyph::question,    IconGlyph::cog,
                                       IconGlyph::unlockAlt,  IconGlyph::caretUp,     IconGlyph::caretDown,
                                       IconGlyph::remove,     IconGlyph::folderOpen,  IconGlyph::globe,
                                       IconGlyph::trash,      IconGlyph::cogs,        IconGlyph::save };
    x = rounded (20.0f, s);

    for (const auto icon : icons)
    {
        drawIconGlyph (g, icon, 14.0f * s,
                       juce::Rectangle<float> ((float) x, (float) rounded (130.0f, s), 22.0f * s, 22.0f * s));
        // A step of 24 against boxes of 22 leaves a gap of 2 units between icons.
        x += rounded (24.0f, s);
    }

    g.setFont (SharedFonts::getSemiboldFont (13.0f * s));
    g.drawText ("Open Sans Semibold 13", rounded (20.0f, s), rounded (165.0f, s), rounded (300.0f, s),
                rounded (20.0f, s), juce::Justification::centredLeft);
}

TEST (ToolkitSnapshots, TheGalleryAtEachScale)
{
    for (const float s : kzvtest::interfaceScales)
    {
        const auto layout = measureGallery (s);
        const auto picture =
            kzvtest::paintSnapshot (layout.width, layout.height, [s] (juce::Graphics& g) { paintGallery (g, s); });
        const auto file = kzvtest::writeSnapshot (picture, "toolkit_gallery", s);
        // The checks use the file as read back, so they cover writing and loading as well as
        // painting.
        const auto stored = kzvtest::readSnapshot (file);

        // Stops here if the file can't be read, since the bounds and pixels below would mean
        // nothing.
        ASSERT_TRUE (stored.isValid()) << file.getFullPathName();
        EXPECT_EQ (stored.getBounds(), juce::Rectangle<int> (layout.width, layout.height));

        // The knob's cap is lit metal, brighter than the dark panel around it.
        const auto cap = stored.getPixelAt (layout.firstKnobCentre.x, layout.firstKnobCentre.y);
        // 45 units above the centre clears the knob: at scale 1 that is y 428, while the knob
        // begins at 440 and the control area at 410.
        const auto panel = stored.getPixelAt (layout.firstKnobCentre.x, layout.firstKnobCentre.y - rounded (45.0f, s));
        EXPECT_GT (cap.getBrightness(), panel.getBrightness() + 0.15f) << s;

        // The pressed blue button is blue.
        const auto body = stored.getPixelAt (layout.blueButtonBody.x, layout.blueButtonBody.y);
        // The margin of 30 keeps a grey or nearly grey pixel from passing as blue.
        EXPECT_GT (body.getBlue(), body.getRed() + 30) << s;
    }
}

TEST (ToolkitSnapshots, EveryEmbeddedPictureOnOneSheet)
{
    constexpr int sheetWidth = 1500;
    constexpr int gap = 8;
    // Pictures with their positions, kept until the loop has found the height needed to create the
    // sheet.
    std::vector<std::pair<juce::Image, juce::Point<int>>> placed;
    int x = gap, y = gap, rowHeight = 0;

    for (int i = 0; i < getNumNamedResources(); ++i)
    {
        const juce::String name (getNamedResourceName (i));

        // Embedded resources whose names don't end this way are left off the sheet.
        if (! name.endsWith ("_png"))
            continue;

        const auto resource = named (name);
        const auto image = getEmbeddedImage (resource.data, resource.size);
        ASSERT_TRUE (image.isValid()) << name;

        // The right-hand gap isn't counted, so a picture may touch the edge: at x 1400 a width of
        // 100 still fits, and 101 starts a new row.
        if (x + image.getWidth() > sheetWidth)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }

        placed.emplace_back (image, juce::Point<int> (x, y));
        x += image.getWidth() + gap;
        // The tallest picture so far sets where the next row begins, which keeps rows from
        // overlapping.
        rowHeight = std::max (rowHeight, image.getHeight());
    }

    // Pins the number of embedded PNG pictures; adding or removing one means updating it.
    EXPECT_EQ (placed.size(), 90u);
    // y is still the top of the last row, so that row's height and a closing gap are added.
    const int height = y + rowHeight + gap;
    const auto sheet = kzvtest::paintSnapshot (
        sheetWidth, height,
        [&] (juce::Graphics& g) {
            for (const auto& [image, at] : placed)
                g.drawImageAt (image, at.x, at.y);
        },
        juce::Colour (0xff5a5a5a));
    const auto file = kzvtest::writeSnapshot (sheet, "embedded_pictures", 1.0f);
    EXPECT_EQ (kzvtest::readSnapshot (file).getBounds(), juce::Rectangle<int> (sheetWidth, height));
}
} // namespace
