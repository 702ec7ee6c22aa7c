#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <mutex>

// A text typeface whose small glyphs are fitted to the pixel rows by the font's own hinting.
//
// The framework draws its FreeType typefaces from unhinted outlines and only stretches them so
// that the x-height and the cap height land on whole pixels. At the heights of the editors' text
// at 100 % that leaves the dot of an "i" less than a pixel above its stem, where antialiasing and
// the toolbar's text shadow join the two ("Didud" reads "Dldud"). Here every glyph drawn upright
// at such a height comes from FreeType's light hinting instead, which moves outlines vertically
// only: widths, advances and kerning stay those of the framework's typeface, which lays the text
// out, so text keeps its size and place.
class HintedTypeface : public juce::Typeface
{
public:
    // Null when the framework cannot read the font data; the data is copied.
    static juce::Typeface::Ptr create (const void* fontData, size_t size);

    ~HintedTypeface() override;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override;

    // The glyph's hinted outline in pixels at the font height (the framework's height: ascent
    // plus descent), baseline at y = 0 and y growing downwards; false when the glyph has no
    // outline at that height.
    bool getHintedOutline (int glyphNumber, float fontHeight, juce::Path& path);

private:
    struct FreeTypeFace;

    HintedTypeface (juce::Typeface::Ptr layoutTypeface, std::unique_ptr<FreeTypeFace> face);

    juce::Typeface::Ptr layout;

    // FreeType lets one thread at a time use a face.
    std::mutex faceLock;
    std::unique_ptr<FreeTypeFace> face;
};
