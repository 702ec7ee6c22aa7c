#include "gui/toolkit/HintedTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <vector>

namespace
{
// The heights (pixels, ascent plus descent) at which glyphs are hinted: the editors' text at 100 %.
// From 17 pixels on the framework's own fitting leaves room enough between a glyph's parts, and
// the hinting would close some of it again (the dot of an i at 19 pixels).
constexpr float smallestHintedHeight = 4.0f;
constexpr float largestHintedHeight = 16.0f;

// FreeType's 26.6 fixed-point pixels as pixels, y growing downwards.
juce::Point<float> toPixels (const FT_Vector* point)
{
    return { (float) point->x / 64.0f, (float) -point->y / 64.0f };
}

struct PathWriter
{
    static int moveTo (const FT_Vector* to, void* user)
    {
        auto& path = *static_cast<juce::Path*> (user);
        path.closeSubPath();
        path.startNewSubPath (toPixels (to));
        return 0;
    }

    static int lineTo (const FT_Vector* to, void* user)
    {
        static_cast<juce::Path*> (user)->lineTo (toPixels (to));
        return 0;
    }

    static int conicTo (const FT_Vector* control, const FT_Vector* to, void* user)
    {
        static_cast<juce::Path*> (user)->quadraticTo (toPixels (control), toPixels (to));
        return 0;
    }

    static int cubicTo (const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
    {
        static_cast<juce::Path*> (user)->cubicTo (toPixels (control1), toPixels (control2), toPixels (to));
        return 0;
    }
};
} // namespace

// A FreeType library of its own with one face over a copy of the font data, so that no other
// user of FreeType in the process shares anything with it.
struct HintedTypeface::FreeTypeFace
{
    ~FreeTypeFace()
    {
        if (face != nullptr)
            FT_Done_Face (face);

        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    bool open()
    {
        return FT_Init_FreeType (&library) == 0
               && FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (data.data()), (FT_Long) data.size(), 0,
                                      &face)
                      == 0
               && FT_IS_SCALABLE (face) && face->ascender > face->descender;
    }

    std::vector<char> data;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float sizeInPixels = 0.0f;
};

juce::Typeface::Ptr HintedTypeface::create (const void* fontData, size_t size)
{
    auto layout = juce::Typeface::createSystemTypefaceFor (fontData, size);

    if (layout == nullptr)
        return nullptr;

    auto face = std::make_unique<FreeTypeFace>();
    face->data.assign (static_cast<const char*> (fontData), static_cast<const char*> (fontData) + size);

    if (! face->open())
        return layout;

    return new HintedTypeface (layout, std::move (face));
}

HintedTypeface::HintedTypeface (juce::Typeface::Ptr layoutTypeface, std::unique_ptr<FreeTypeFace> faceToUse)
    : juce::Typeface (layoutTypeface->getName(), layoutTypeface->getStyle()),
      layout (std::move (layoutTypeface)),
      face (std::move (faceToUse))
{
}

HintedTypeface::~HintedTypeface() = default;

float HintedTypeface::getAscent() const
{
    return layout->getAscent();
}

float HintedTypeface::getDescent() const
{
    return layout->getDescent();
}

float HintedTypeface::getHeightToPointsFactor() const
{
    return layout->getHeightToPointsFactor();
}

float HintedTypeface::getStringWidth (const juce::String& text)
{
    return layout->getStringWidth (text);
}

void HintedTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                        juce::Array<float>& xOffsets)
{
    layout->getGlyphPositions (text, glyphs, xOffsets);
}

bool HintedTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    return layout->getOutlineForGlyph (glyphNumber, path);
}

bool HintedTypeface::getHintedOutline (int glyphNumber, float fontHeight, juce::Path& path)
{
    // The framework's typeface numbers its glyphs by their characters.
    const std::lock_guard<std::mutex> lock (faceLock);
    auto* ft = face->face;
    const auto sizeInPixels = fontHeight * (float) ft->units_per_EM / (float) (ft->ascender - ft->descender);

    if (sizeInPixels != face->sizeInPixels)
    {
        if (FT_Set_Char_Size (ft, (FT_F26Dot6) std::lround (sizeInPixels * 64.0f), 0, 72, 72) != 0)
            return false;

        face->sizeInPixels = sizeInPixels;
    }

    const auto index = FT_Get_Char_Index (ft, (FT_ULong) glyphNumber);

    if (index == 0 || FT_Load_Glyph (ft, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0
        || ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    static const FT_Outline_Funcs writer {
        &PathWriter::moveTo, &PathWriter::lineTo, &PathWriter::conicTo, &PathWriter::cubicTo, 0, 0
    };
    path.clear();

    if (FT_Outline_Decompose (&ft->glyph->outline, &writer, &path) != 0)
        return false;

    path.closeSubPath();
    return ! path.isEmpty();
}

juce::EdgeTable* HintedTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                       float fontHeight)
{
    // Only upright glyphs at their own height (no squeezing, no turning) sit on the pixel rows the
    // hinting fitted them to.
    const bool upright = transform.mat01 == 0.0f && transform.mat10 == 0.0f && transform.mat02 == 0.0f
                         && transform.mat12 == 0.0f && transform.mat11 == fontHeight && transform.mat00 == fontHeight;

    juce::Path path;

    if (! upright || fontHeight < smallestHintedHeight || fontHeight > largestHintedHeight
        || ! getHintedOutline (glyphNumber, fontHeight, path))
        return layout->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    return new juce::EdgeTable (path.getBounds().getSmallestIntegerContainer().expanded (1, 0), path,
                                juce::AffineTransform());
}
