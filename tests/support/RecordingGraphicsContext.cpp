/*
 * Stands in for a renderer by keeping one current state (transform, clip, fill, font, layer
 * opacity) and copying it into a record at each drawing call. The setters and clip calls change
 * only that state; saving pushes a copy of it, and restoring brings the copy back. The drawing
 * calls go through one shared function that refuses to record under an empty clip, then add the
 * details of their own operation.
 */
#include "tests/support/RecordingGraphicsContext.h"

#include <cmath>

namespace kzvtest
{
juce::Colour RecordedDrawing::colour() const
{
    // The layers' opacity is folded into the alpha: opaque white under a 0.5 layer comes out half
    // transparent.
    return layerOpacity < 1.0f ? fill.colour.withMultipliedAlpha (layerOpacity) : fill.colour;
}

RecordingGraphicsContext::RecordingGraphicsContext (juce::Rectangle<int> deviceBounds)
{
    state.clip = deviceBounds.toFloat();
}

std::vector<RecordedDrawing> RecordingGraphicsContext::getDrawings (RecordedDrawing::Kind kind) const
{
    std::vector<RecordedDrawing> found;

    for (const auto& drawing : drawings)
        if (drawing.kind == kind)
            found.push_back (drawing);

    return found;
}

void RecordingGraphicsContext::setOrigin (juce::Point<int> origin)
{
    // The new offset applies before what is already in force, so it is measured in current units:
    // under a scale of 2, an origin of (10, 20) moves drawing by (20, 40) device pixels.
    state.transform = juce::AffineTransform::translation (origin.toFloat()).followedBy (state.transform);
}

void RecordingGraphicsContext::addTransform (const juce::AffineTransform& transform)
{
    state.transform = transform.followedBy (state.transform);
}

float RecordingGraphicsContext::getPhysicalPixelScaleFactor()
{
    // The determinant is the factor by which areas grow, so its root is the mean length scale: 2
    // for a uniform scale of 2, about 2.45 for 2 by 3. The absolute value keeps mirrored
    // transforms from giving a negative root.
    return std::sqrt (std::abs (state.transform.getDeterminant()));
}

void RecordingGraphicsContext::intersectClip (juce::Rectangle<float> deviceArea)
{
    state.clip = state.clip.getIntersection (deviceArea);
}

bool RecordingGraphicsContext::clipToRectangle (const juce::Rectangle<int>& area)
{
    intersectClip (area.toFloat().transformedBy (state.transform));
    return ! isClipEmpty();
}

bool RecordingGraphicsContext::clipToRectangleList (const juce::RectangleList<int>& areas)
{
    // Only the bounds of the list narrow the clip, so gaps between its rectangles still count as
    // inside.
    intersectClip (areas.getBounds().toFloat().transformedBy (state.transform));
    return ! isClipEmpty();
}

void RecordingGraphicsContext::excludeClipRectangle (const juce::Rectangle<int>&)
{
    // The bounds of what is left may stay as large as before.
}

void RecordingGraphicsContext::clipToPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    // The copy is moved to device coordinates at once, so later origins and transforms leave it
    // where it was clipped. The clip rectangle shrinks only to the path's bounds; the exact shape
    // survives in the list.
    juce::Path device (path);
    device.applyTransform (transform.followedBy (state.transform));
    state.clipPaths.push_back (device);
    intersectClip (device.getBounds());
}

void RecordingGraphicsContext::clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& transform)
{
    intersectClip (image.getBounds().toFloat().transformedBy (transform.followedBy (state.transform)));
}

bool RecordingGraphicsContext::clipRegionIntersects (const juce::Rectangle<int>& area)
{
    return state.clip.intersects (area.toFloat().transformedBy (state.transform));
}

juce::Rectangle<int> RecordingGraphicsContext::getClipBounds() const
{
    // Callers expect their own coordinates, hence the inverse, rounded outwards: a device clip 25
    // wide under a scale of 2 is 12.5 wide here and is reported as 13.
    return state.clip.transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
}

bool RecordingGraphicsContext::isClipEmpty() const
{
    return state.clip.isEmpty();
}

void RecordingGraphicsContext::saveState()
{
    stack.push_back (state);
}

void RecordingGraphicsContext::restoreState()
{
    // A restore without a matching save leaves the state as it is.
    if (stack.empty())
        return;

    state = stack.back();
    stack.pop_back();
}

void RecordingGraphicsContext::beginTransparencyLayer (float opacity)
{
    // Ending the layer pops this copy, which also undoes fill, font, clip and transform changes
    // made inside it. Nested layers multiply: 0.5 within 0.5 gives 0.25.
    saveState();
    state.layerOpacity *= opacity;
}

void RecordingGraphicsContext::endTransparencyLayer()
{
    restoreState();
}

void RecordingGraphicsContext::setFill (const juce::FillType& fill)
{
    state.fill = fill;
}

void RecordingGraphicsContext::setOpacity (float opacity)
{
    // As JUCE's renderers do: the opacity belongs to the fill, so the next setFill replaces it.
    state.fill.setOpacity (opacity);
}

// The pointer leads into the vector of drawings, so it holds only until the next record or clear;
// callers fill in their fields straight away and must check for null.
RecordedDrawing* RecordingGraphicsContext::record (RecordedDrawing::Kind kind)
{
    // A renderer draws nothing through an empty clip.
    if (isClipEmpty())
        return nullptr;

    auto& drawing = drawings.emplace_back();
    drawing.kind = kind;
    drawing.contextTransform = state.transform;
    drawing.fill = state.fill;
    drawing.layerOpacity = state.layerOpacity;
    drawing.font = state.font;
    drawing.clipBounds = state.clip;
    drawing.clipPaths = state.clipPaths;
    return &drawing;
}

void RecordingGraphicsContext::fillRect (const juce::Rectangle<int>& area, bool replaceExistingContents)
{
    if (auto* drawing = record (RecordedDrawing::Kind::fillRect))
    {
        drawing->rectangle = area.toFloat();
        drawing->replacesContents = replaceExistingContents;
    }
}

void RecordingGraphicsContext::fillRect (const juce::Rectangle<float>& area)
{
    if (auto* drawing = record (RecordedDrawing::Kind::fillRect))
        drawing->rectangle = area;
}

void RecordingGraphicsContext::fillRectList (const juce::RectangleList<float>& areas)
{
    // Each rectangle becomes a record of its own: a list of three gives three fillRect drawings.
    for (const auto& area : areas)
        fillRect (area);
}

void RecordingGraphicsContext::fillPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    if (auto* drawing = record (RecordedDrawing::Kind::fillPath))
    {
        drawing->path = path;
        drawing->transform = transform;
    }
}

void RecordingGraphicsContext::drawImage (const juce::Image& image, const juce::AffineTransform& transform)
{
    if (auto* drawing = record (RecordedDrawing::Kind::drawImage))
    {
        drawing->image = image;
        drawing->transform = transform;
    }
}

void RecordingGraphicsContext::drawLine (const juce::Line<float>& line)
{
    if (auto* drawing = record (RecordedDrawing::Kind::drawLine))
        drawing->line = line;
}

void RecordingGraphicsContext::setFont (const juce::Font& font)
{
    state.font = font;
}

const juce::Font& RecordingGraphicsContext::getFont()
{
    return state.font;
}

void RecordingGraphicsContext::drawGlyph (int glyphNumber, const juce::AffineTransform& transform)
{
    if (auto* drawing = record (RecordedDrawing::Kind::drawGlyph))
    {
        drawing->glyph = glyphNumber;
        drawing->transform = transform;
    }
}
} // namespace kzvtest
