#pragma once

#include "dsp/core/Frame.h"

// First-order recursive section: y = b0 x + b1 x1 + A1 y1. The feedback coefficient is stored
// negated (A1 = -a1 / a0), as in every section, so every term is added. Coefficients are
// scalars shared by all lanes of the frame; only the state is per lane. A new section passes
// its input through.
template <typename Frame>
struct FirstOrderSection
{
    double b0 = 1.0;
    double b1 = 0.0;
    double A1 = 0.0;

    Frame x1 {};
    Frame y1 {};

    Frame processSample (Frame x) noexcept { return processSample (*this, x); }

    // Runs this section's state with the coefficients of another section, read at each call.
    template <typename SourceFrame>
    Frame processSample (const FirstOrderSection<SourceFrame>& coefficients, Frame x) noexcept
    {
        const Frame y = coefficients.b0 * x + coefficients.b1 * x1 + coefficients.A1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    // source and destination may be the same buffer; a count of 0 or less does nothing.
    void processBlock (const Frame* source, Frame* destination, int count) noexcept
    {
        // Local copies: a mono destination could otherwise alias the coefficients.
        const double c0 = b0, c1 = b1, feedback = A1;
        Frame px = x1, py = y1;
        int i = 0;

        // Two frames per pass, so that the state moves by renaming instead of register copies.
        for (; i + 2 <= count; i += 2)
        {
            const Frame xa = source[i], xb = source[i + 1];
            const Frame ya = c0 * xa + c1 * px + feedback * py;
            py = c0 * xb + c1 * xa + feedback * ya;
            px = xb;
            destination[i] = ya;
            destination[i + 1] = py;
        }

        if (i < count)
        {
            const Frame x = source[i];
            py = c0 * x + c1 * px + feedback * py;
            px = x;
            destination[i] = py;
        }

        x1 = px;
        y1 = py;
    }

    template <typename SourceFrame>
    void copyCoefficientsFrom (const FirstOrderSection<SourceFrame>& other) noexcept
    {
        b0 = other.b0;
        b1 = other.b1;
        A1 = other.A1;
    }

    void reset() noexcept { x1 = y1 = Frame {}; }
};
