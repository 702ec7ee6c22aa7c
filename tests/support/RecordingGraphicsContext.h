#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A juce::LowLevelGraphicsContext that draws nothing and records every drawing call instead, so
// that tests can check the geometry, colours, pictures and text a paint routine produces
// without rasterising anything:
//
//     kzvtest::RecordingGraphicsContext context ({ 0, 0, 100, 100 });
//     juce::Graphics g (context);
//     drawSomething (g);
//     for (const auto& drawing : context.getDrawings()) ...
//
// Each record carries the fill (colour or gradient, its opacity inside), the context's
// transform (origins and added transforms in force), the operation's own transform and the
// clip. The clip is tracked as a bounding rectangle in device coordinates plus the list of
// paths clipped to, which is what JUCE's Graphics consults to skip drawing outside it; nothing
// is recorded while the clip is empty.
namespace kzvtest
{
struct RecordedDrawing
{
    enum class Kind
    {
        fillRect,  // rectangle (fillAll, fillRect, fillRectList)
        fillPath,  // path with transform (ellipses, rounded rectangles, strokes, paths)
        drawImage, // image with transform (a clipped image when a part of a picture was drawn)
        drawLine,  // line
        drawGlyph  // glyph with font and transform (text)
    };

    Kind kind = Kind::fillRect;
    juce::Rectangle<float> rectangle;
    juce::Path path;
    juce::Line<float> line;
    juce::Image image;
    int glyph = 0;
    juce::Font font;

    juce::AffineTransform transform;        // the operation's own (path, image, glyph)
    juce::AffineTransform contextTransform; // the context's at the time
    juce::FillType fill;                    // colour (with its alpha) or gradient (opacity inside)
    float layerOpacity = 1.0f;              // product of the open transparency layers
    bool replacesContents = false;          // fillRect (rect, true)

    juce::Rectangle<float> clipBounds; // device coordinates
    std::vector<juce::Path> clipPaths; // device coordinates, in the order clipped to

    // The colour of a plain colour fill. As in JUCE's FillType, setOpacity sets a colour's
    // alpha, and a new colour replaces the opacity.
    juce::Colour colour() const;

    // The opacity a gradient or picture is drawn with (for a colour fill, its alpha), kept by
    // JUCE as an 8-bit alpha: within 1/255 of the value set.
    float opacity() const { return fill.getOpacity() * layerOpacity; }

    // The whole transform from the operation's coordinates to the device.
    juce::AffineTransform deviceTransform() const { return transform.followedBy (contextTransform); }
};

class RecordingGraphicsContext : public juce::LowLevelGraphicsContext
{
public:
    // A context whose device covers the bounds (the initial clip).
    explicit RecordingGraphicsContext (juce::Rectangle<int> deviceBounds = { 0, 0, 4096, 4096 });

    const std::vector<RecordedDrawing>& getDrawings() const { return drawings; }
    std::vector<RecordedDrawing> getDrawings (RecordedDrawing::Kind kind) const;
    void clear() { drawings.clear(); }

    // Saved states not yet restored.
    int getSavedStateDepth() const { return (int) stack.size(); }

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override;

    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override;
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override;
    bool clipRegionIntersects (const juce::Rectangle<int>&) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;

    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;

    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;

    void setFont (const juce::Font&) override;
    const juce::Font& getFont() override;
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<float> clip;
        std::vector<juce::Path> clipPaths;
        juce::FillType fill { juce::Colours::black };
        juce::Font font;
        float layerOpacity = 1.0f;
    };

    RecordedDrawing* record (RecordedDrawing::Kind kind);
    void intersectClip (juce::Rectangle<float> deviceArea);

    State state;
    std::vector<State> stack;
    std::vector<RecordedDrawing> drawings;
};
} // namespace kzvtest
