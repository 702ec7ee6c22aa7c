#pragma once

#include "dsp/core/Frame.h"

// Third-order recursive section, state first, then coefficients:
//   y = b0 x + b1 x1 + b2 x2 + b3 x3 + A1 y1 + A2 y2 + A3 y3
// with the feedback coefficients stored negated; a0 is always 1 and never read. A new section
// has all coefficients 0 (its output is 0) until a design is copied in.
template <typename Frame>
struct ThirdOrderSection
{
    Frame x1 {}, x2 {}, x3 {};
    Frame y1 {}, y2 {}, y3 {};

    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double b3 = 0.0;
    double a0 = 1.0;
    double A1 = 0.0;
    double A2 = 0.0;
    double A3 = 0.0;

    Frame processSample (Frame x) noexcept
    {
        const Frame y = output (x, x1, x2, x3, y1, y2, y3);
        x3 = x2;
        x2 = x1;
        x1 = x;
        y3 = y2;
        y2 = y1;
        y1 = y;
        return y;
    }

    // source and destination may be the same buffer; a count of 0 or less does nothing.
    void processBlock (const Frame* source, Frame* destination, int count) noexcept
    {
        // A local copy: a mono destination could otherwise alias the coefficients.
        const ThirdOrderSection coefficients = *this;
        Frame px1 = x1, px2 = x2, px3 = x3, py1 = y1, py2 = y2, py3 = y3;
        int i = 0;

        // Two frames per pass, so that the state moves by renaming instead of register copies.
        for (; i + 2 <= count; i += 2)
        {
            const Frame xa = source[i], xb = source[i + 1];
            const Frame ya = coefficients.output (xa, px1, px2, px3, py1, py2, py3);
            const Frame yb = coefficients.output (xb, xa, px1, px2, ya, py1, py2);
            px3 = px1;
            px2 = xa;
            px1 = xb;
            py3 = py1;
            py2 = ya;
            py1 = yb;
            destination[i] = ya;
            destination[i + 1] = yb;
        }

        if (i < count)
        {
            const Frame x = source[i];
            const Frame y = coefficients.output (x, px1, px2, px3, py1, py2, py3);
            px3 = px2;
            px2 = px1;
            px1 = x;
            py3 = py2;
            py2 = py1;
            py1 = y;
            destination[i] = y;
        }

        x1 = px1;
        x2 = px2;
        x3 = px3;
        y1 = py1;
        y2 = py2;
        y3 = py3;
    }

    template <typename SourceFrame>
    void copyCoefficientsFrom (const ThirdOrderSection<SourceFrame>& other) noexcept
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        b3 = other.b3;
        a0 = other.a0;
        A1 = other.A1;
        A2 = other.A2;
        A3 = other.A3;
    }

    void reset() noexcept { x1 = x2 = x3 = y1 = y2 = y3 = Frame {}; }

private:
    // y1 enters last to keep the recursion's critical path short.
    Frame output (Frame x, Frame px1, Frame px2, Frame px3, Frame py1, Frame py2, Frame py3) const noexcept
    {
        return b0 * x + b1 * px1 + b2 * px2 + b3 * px3 + A3 * py3 + A2 * py2 + A1 * py1;
    }
};
