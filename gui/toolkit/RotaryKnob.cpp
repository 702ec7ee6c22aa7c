/*
 * Paints a rotary knob and a separate ring marker onto the graphics context, keeping no state of
 * its own between calls. The knob turns the slider's value into an angle, picks its proportions
 * from the size class and paints from back to front: shadows, discs, grooves, pointer, stars, cap
 * and grain. Grooves, pointer, stars and grain follow the angle, while shading and highlight stay
 * put. The marker covers the same sweep but is handed its proportion.
 */
#include "gui/toolkit/DrawingHelpers.h"

#include "BinaryData.h"

#include <algorithm>
#include <cmath>

namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Point;

constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Knobs come in four size classes, by width over scale.
struct KnobClass
{
    int grooves;
    int starPoints;
    float pointerHalfWidth; // radians
    float capRing;          // k1: inset of the cap ring over the diameter
    float cap;              // k2: inset of the cap
};

// Rows run from the smallest knob to the largest and knobClassFor picks them by index, so moving a
// row means changing the limits there. In each row cap exceeds capRing, which leaves the ring
// showing around the cap.
const KnobClass knobClasses[] = {
    { 43, 13, 0.042f, 0.25439408f, 0.26746574f },
    { 63, 17, 0.028f, 0.23913044f, 0.2514178f },
    { 71, 21, 0.028f, 0.22774328f, 0.23944552f },
    { 83, 17, 0.028f, 0.22774328f, 0.23944552f },
};

// Each limit belongs to the class above it: 67 already takes the second row. Dividing by the scale
// keeps a knob's class across interface scales: 105 pixels at 1.5 count as 70 and get 63 grooves.
const KnobClass& knobClassFor (float widthOverScale)
{
    if (widthOverScale < 67.0f)
        return knobClasses[0];

    if (widthOverScale < 77.0f)
        return knobClasses[1];

    return knobClasses[widthOverScale < 88.0f ? 2 : 3];
}

// An ellipse of no size draws nothing.
void fillCircle (juce::Graphics& g, float left, float top, float diameter)
{
    if (diameter > 0.0f)
        g.fillEllipse (left, top, diameter, diameter);
}

void fillGradient (juce::Graphics& g, Colour from, Point<float> start, Colour to, Point<float> end)
{
    g.setGradientFill (ColourGradient (from, start, to, end, false));
}

// The angle of a proportion of the sweep, clockwise from 12 o'clock.
float sweepAngle (float proportion)
{
    // 0 gives -132 degrees, 0.5 gives 0 and 1 gives 132, which leaves a gap of 96 degrees at the
    // bottom.
    return twoPi * (proportion * 264.0f - 132.0f) / 360.0f;
}
} // namespace

void drawRotaryKnob (juce::Graphics& g, int x, int y, int width, int height, int, juce::Slider& slider, float scale)
{
    drawRotaryKnob (g, x, y, width, height, slider, scale);
}

void drawRotaryKnob (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider, float scale)
{
    const float s = scale;

    // The value's place in the range, linear whatever the slider's skew.
    float p = (float) (slider.getValue() - slider.getMinimum()) / (float) (slider.getMaximum() - slider.getMinimum());

    // A range of zero length divides 0 by 0; the knob then rests at the start of the sweep.
    if (! std::isfinite (p))
        p = 0.0f;

    const float u = sweepAngle (p);
    const auto& knob = knobClassFor ((float) width / s);

    const int l = std::min (width, height);
    // Spare width is halved to centre the knob, rounding down: 3 extra pixels shift it by 1. Spare
    // height is not, so a tall area keeps the knob at its top.
    const int base = width > height ? x + (int) (((float) (width - height) + 0.5f) * 0.5f) : x;
    // e is a margin around the body. For l = 66 and s = 1 it is 5, D is 66 - 2 - 10 = 54 and L
    // lies 6 right of base, so the centre is 33 from base, the middle of the square.
    const float e = (float) l / 13.2f;
    const float D = std::max (std::max ((float) l - 2.0f * s, 0.0f) - 2.0f * e, 0.0f);
    const float L = (float) base + s + e;
    const float T = (float) y + s + e;
    const Point<float> centre (L + D * 0.5f, T + D * 0.5f);

    g.setColour (Colour (0x10000000));
    fillCircle (g, L - s, T - s, D + 2.0f * s);
    g.setColour (Colour (0x25000000));
    fillCircle (g, L + 3.0f * s, T + 3.0f * s, std::max (D - 2.0f * s, 0.0f));
    fillCircle (g, L + s, T + s, D + 2.0f * s);
    fillCircle (g, L + s, T + s, D);

    // A knob too small for a body keeps only its shadows.
    if (! (D > 0.0f))
        return;

    fillGradient (g, Colour (0xff080808), { L, T }, Colour (0xffa0a0a0), { L + 0.6f * D, T + 0.6f * D });
    fillCircle (g, L, T, D);
    fillGradient (g, Colour (0xff1e1e1e), { L, T }, Colour (0xffcacaca), { L + 0.5f * D, T + 0.5f * D });
    fillCircle (g, L + 0.5f * s, T + 0.5f * s, std::max (D - s, 0.0f));

    ColourGradient body (Colour (0xff262626), L, T, Colour (0xff7e7e7e), L + D, T + D, false);
    body.addColour (0.5, Colour (0xff262626));
    body.addColour (0.8, Colour (0xff060606));
    g.setGradientFill (body);
    fillCircle (g, L + 1.2f * s, T + 1.2f * s, std::max (D - 2.4f * s, 0.0f));

    // A clip can only shrink until its state is restored, so the small cap clip has to be gone
    // before the grain is clipped to the whole knob. Hence two pairs of save and restore.
    g.saveState();

    // The knurled rim: grooves that turn with the value.
    const float rimLeft = L + 1.5f * s;
    const float rimTop = T + 1.5f * s;
    const float J = std::max (D - 3.0f * s, 0.0f);
    const juce::Rectangle<float> rim (rimLeft, rimTop, J, J);
    const float pitch = twoPi / (float) knob.grooves;
    juce::Path grooves;

    // A groove fills 0.36 of its pitch: with 43 grooves, about 3 of 8.4 degrees. The wedges start
    // at 0.4 of the rim's radius; the stars painted later hide their inner ends.
    for (int i = 0; i < knob.grooves; ++i)
        grooves.addPieSegment (rim, u + ((float) i + 0.24f) * pitch, u + ((float) i + 0.6f) * pitch, 0.4f);

    fillGradient (g, Colour (0x84000000), { rimLeft, rimTop }, Colour (0x84101010), { rimLeft + J, rimTop + J });
    g.fillPath (grooves);

    juce::Path pointer;
    pointer.addPieSegment (rim, u - knob.pointerHalfWidth, u + knob.pointerHalfWidth, 0.4f);
    g.setColour (Colour (0xffffffff));
    g.fillPath (pointer);

    // The fluted cap: stars turned with the value about the centre; their gradients stay put.
    const float R = D * 0.5f;
    // The stars are built around the origin, so they must turn first and move to the centre
    // afterwards; the other order would swing them around the origin.
    const auto K = juce::AffineTransform::rotation (u).translated (centre);
    const Point<float> g0 (L + 0.189f * D, T + 0.189f * D);
    const float q = 0.622f * D;
    const Point<float> g1 = g0 + Point<float> (q, q);

    const auto star = [&knob] (float innerRadius, float outerRadius) {
        juce::Path path;
        path.addStar ({}, knob.starPoints, innerRadius, outerRadius, 0.0f);
        return path;
    };

    const auto outerStar = star (0.605f * R, 0.64f * R);
    g.setColour (Colour (0x25000000));
    // The offset comes after the turn, so the shadow falls to the lower right at every value.
    g.fillPath (outerStar, K.translated (s, s));
    g.fillPath (outerStar, K.translated (3.0f * s, 3.0f * s));

    fillGradient (g, Colour (0xff999999), g0, Colour (0xff101010), g1 * 0.8f);
    g.fillPath (outerStar, K);
    fillGradient (g, Colour (0xffffffff), g0, Colour (0x00ffffff), g1 * 0.5f);
    g.fillPath (outerStar, K);

    // From here each star's outer radius is below the inner radius of the one before, so a rim of
    // every layer stays visible: the outer radii are about 0.64, 0.60, 0.59 and 0.55 of R.
    fillGradient (g, Colour (0xffdddddd), g0, Colour (0xff222222), (g0 + Point<float> (q * 0.5f, q * 0.5f)) * 0.9f);
    g.fillPath (star (0.605f * R * 0.99f, 0.64f * R * 0.94f), K);

    fillGradient (g, Colour (0xff303030), g0 + Point<float> (0.45f * q, 0.45f * q), Colour (0xff292929), g1);
    g.fillPath (star (0.605f * R * 0.92f * 1.02f, 0.64f * R * 0.92f), K);

    fillGradient (g, Colour (0x99141414), g0 + Point<float> (0.6f * q, 0.65f * q), Colour (0x99ffffff), g1);
    g.fillPath (star (0.605f * R * 0.92f * 1.01f * 0.935f, 0.64f * R * 0.92f * 0.935f), K);

    // The cap ring and the cap.
    const float k1 = knob.capRing * D;
    const float k2 = knob.cap * D;
    const float C = std::max (D - 2.0f * k2, 0.0f);
    fillGradient (g, Colour (0xff000000), g0, Colour (0xffb3b3b3), g1);
    fillCircle (g, L + k1, T + k1, std::max (D - 2.0f * k1, 0.0f));
    g.setColour (Colour (0xff808080));
    fillCircle (g, L + k2, T + k2, C);

    // The highlight stays still while the knob turns.
    juce::Path cap;
    cap.addEllipse (L + k2, T + k2, C, C);
    g.reduceClipRegion (cap);
    const auto highlight =
        getEmbeddedImage (BinaryData::Knob_Metallic_Highlight_png, BinaryData::Knob_Metallic_Highlight_pngSize);
    // Cuts a square of C pixels around pixel 100 of the picture and draws it 3 s larger on each
    // side; the clip trims the overhang. C = 25.1 with s = 1 gives source 87 and destination 31.
    const int source = (int) ((200.0f - C) * 0.5f);
    const int destination = (int) (C + 6.0f * s);
    g.drawImage (highlight, (int) (L + k2 - 3.0f * s), (int) (T + k2 - 3.0f * s), destination, destination, source,
                 source, (int) C, (int) C);

    g.restoreState();
    g.saveState();

    // Grain turning with the knob, from a part of the cached texture that shares its pixels.
    juce::Path face;
    face.addEllipse (L, T, D, D);
    g.reduceClipRegion (face);
    g.setOpacity (0.14f);
    const auto noise = getEmbeddedImage (BinaryData::Knob_Noise_png, BinaryData::Knob_Noise_pngSize);
    const int n = (int) (10.0f * s + D);
    g.drawImageTransformed (noise.getClippedImage ({ 0, 0, n, n }),
                            juce::AffineTransform::rotation (u, centre.x, centre.y));

    g.restoreState();
}

void drawRingMarker (juce::Graphics& g, int width, int height, float proportion, float shadowOffset)
{
    const int m = std::min (width, height);
    const int left = width > height ? (int) (((float) (width - height) + 0.5f) * 0.5f) : 0;
    const juce::Rectangle<float> ring ((float) left, 0.0f, (float) m, (float) m);

    if (! std::isfinite (proportion))
        proportion = 0.0f;

    const double angle = juce::MathConstants<double>::twoPi * ((double) proportion * 264.0 - 132.0) / 360.0;

    // The notch is never narrower than 1.2 pixels: on small rings its angle widens.
    juce::Path notch;
    // A trial wedge at 12 o'clock, 0.3 of the normal angle, measures the ring. For m = 60 it is
    // about 0.86 wide, so halfWidth grows to 0.048 * 1.2 / 0.86, about 0.067; from m = 84 on it
    // stays 0.048.
    notch.addPieSegment (ring, -0.0144f, 0.0144f, 0.866f);
    const float narrowest = notch.getBounds().getWidth();

    if (! (narrowest > 0.0f))
        return;

    float halfWidth = 0.048f;

    if (narrowest < 1.2f)
        halfWidth = 0.048f * 1.2f / narrowest;

    // The trial wedge has to go, or it would be filled along with the real one.
    notch.clear();
    notch.addPieSegment (ring, (float) (angle - halfWidth), (float) (angle + halfWidth), 0.866f);

    g.setColour (Colour (0x25000000));
    g.fillPath (notch, juce::AffineTransform::translation (0.0f, shadowOffset));
    g.setColour (Colour (0xffffffff));
    g.fillPath (notch);
}
