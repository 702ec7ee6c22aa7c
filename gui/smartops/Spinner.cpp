/*
 * Turns elapsed time into one angle, and that angle into the place, size and rotation of two
 * squares. Painting keeps no state of its own, so the angle alone decides what the next paint
 * shows.
 */
#include "gui/smartops/Spinner.h"

namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float halfPi = 1.5707964f;
constexpr float pi = 3.1415927f;
} // namespace

void Spinner::advance (int milliseconds)
{
    if (! isVisible())
        return;

    // 40 ms add one step, so a full turn takes about 1333 ms.
    angle += step * (float) milliseconds / (float) periodMs;

    if (angle > twoPi)
        angle -= twoPi;

    if (angle < 0.0f)
        angle += twoPi;

    repaint();
}

void Spinner::paint (juce::Graphics& g)
{
    if (! isVisible())
        return;

    const float w = (float) getWidth();
    const float q = w / 4.0f;
    // d is w / 2, which is also the path's centre, q + d / 2: for w = 40, q is 10 and both are 20.
    const float d = w - 2.0f * q;
    const float a = angle;
    float t, x, y;

    // The centre runs clockwise round the square (q, q) - (q + d, q + d).
    if (a < halfPi)
    {
        t = a / halfPi;
        x = q + t * d;
        y = q;
    }
    else if (a < pi)
    {
        const float u = (a - halfPi) / halfPi;
        t = 1.0f - u;
        x = q + d;
        y = q + u * d;
    }
    else if (a < 3.0f * halfPi)
    {
        t = (a - pi) / halfPi;
        x = q + (1.0f - t) * d;
        y = q + d;
    }
    else
    {
        t = 1.0f - (a - 3.0f * halfPi) / halfPi;
        x = q;
        y = q + t * d;
    }

    // At angle pi / 4, t is 0.5 and k is 0.8.
    const float k = 0.6f + 0.4f * t;

    juce::Path square;
    // Centred on the origin, so that it turns and scales about its own middle before it is moved.
    square.addRectangle (-q / 2.0f, -q / 2.0f, q, q);
    square.applyTransform (juce::AffineTransform::rotation (-a).scaled (k).translated (x, y));

    g.setColour (colour);
    g.fillPath (square);

    // The point reflection through (d, d).
    square.applyTransform (juce::AffineTransform (-1.0f, 0.0f, 2.0f * d, 0.0f, -1.0f, 2.0f * d));
    g.fillPath (square);
}
