#include "BinaryData.h"
#include "gui/toolkit/SharedFonts.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The brightest pixel of every row of an "i" drawn white on black with its baseline at y = 30 and
// its origin at x (pixels, fractions included).
std::vector<int> rowInk (const juce::Font& font, float x)
{
    juce::Image image (juce::Image::RGB, 24, 40, true, juce::SoftwareImageType());

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "i", 4.0f + x, 30.0f);
        glyphs.draw (g);
    }

    std::vector<int> ink;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        int brightest = 0;

        for (int column = 0; column < image.getWidth(); ++column)
            brightest = std::max (brightest, (int) image.getPixelAt (column, y).getGreen());

        ink.push_back (brightest);
    }

    return ink;
}

// Rows from the top: the dot, then a row less than 60 % as bright as the dot and as the stem (the
// gap), then the stem; dot and stem at least half as bright as the brightest row.
bool dotStandsApart (const std::vector<int>& ink)
{
    const int peak = *std::max_element (ink.begin(), ink.end());

    for (size_t gap = 1; gap + 1 < ink.size(); ++gap)
    {
        const int dot = *std::max_element (ink.begin(), ink.begin() + (std::ptrdiff_t) gap);
        const int stem = *std::max_element (ink.begin() + (std::ptrdiff_t) gap + 1, ink.end());

        if (2 * dot >= peak && 2 * stem >= peak && 5 * ink[gap] < 3 * std::min (dot, stem))
            return true;
    }

    return false;
}

juce::String profile (const std::vector<int>& ink)
{
    juce::StringArray rows;

    for (const int v : ink)
        rows.add (juce::String (v));

    return rows.joinIntoString (" ");
}

struct FaceCase
{
    const char* name;
    juce::Font (*font) (float);
};

const FaceCase faces[] = { { "regular", &SharedFonts::getRegularFont }, { "semibold", &SharedFonts::getSemiboldFont } };

// Every text height the editors and panels draw at 100 %.
constexpr float heights[] = { 11.0f, 11.5f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f };

TEST (HintedTypeface, TheDotOfAnIStandsApartFromItsStemAtEverySmallHeight)
{
    for (const auto& face : faces)
    {
        for (const float height : heights)
        {
            for (const float x : { 0.0f, 0.25f, 0.5f, 0.75f })
            {
                const auto ink = rowInk (face.font (height), x);
                EXPECT_TRUE (dotStandsApart (ink))
                    << face.name << " at " << height << " px, x + " << x << ": " << profile (ink);
            }
        }
    }
}

TEST (HintedTypeface, TextKeepsTheWidthsOfTheUnhintedFace)
{
    const auto plain = juce::Typeface::createSystemTypefaceFor (BinaryData::opensansregularwebfont_ttf,
                                                                (size_t) BinaryData::opensansregularwebfont_ttfSize);
    const auto hinted = SharedFonts::getRegularTypeface();

    for (const auto* text : { "Didud Era", "Display: On", "Quality", "A > B" })
        EXPECT_EQ (hinted->getStringWidth (text), plain->getStringWidth (text)) << text;
}

TEST (HintedTypeface, WritesTheToolbarTextsAt100Percent)
{
    const auto picture = kzvtest::paintSnapshot (240, 60, [] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        g.setFont (SharedFonts::getRegularFont (14.0f));
        g.drawText ("Didud Era  Display: On  Quality", 4, 4, 232, 22, juce::Justification::centredLeft, false);
        g.setFont (SharedFonts::getSemiboldFont (13.0f));
        g.drawText ("Didud Era  Display: On  Lookahead", 4, 32, 232, 22, juce::Justification::centredLeft, false);
    });

    EXPECT_TRUE (kzvtest::writeSnapshot (picture, "hinted_text", 1.0f).existsAsFile());
}
} // namespace
