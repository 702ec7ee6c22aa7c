#pragma once

#include "dsp/filters/BiquadSection.h"

// A section's coefficients and state held in locals for one pass over a block, so that the
// recursion stays in registers; the arithmetic is BiquadSection's, in the same order (y1 enters
// last). store() writes the state back into the section it was taken from.
//
// Baseline code only: a file built for wider vectors keeps its own copy with internal linkage,
// so that the linker can never pick its instructions for this inline template.
template <typename Frame>
struct RunningBiquad
{
    double b0, b1, b2, A1, A2;
    Frame x1, x2, y1, y2;
    BiquadSection<Frame>* section;

    explicit RunningBiquad (BiquadSection<Frame>& s) noexcept
        : b0 (s.b0),
          b1 (s.b1),
          b2 (s.b2),
          A1 (s.A1),
          A2 (s.A2),
          x1 (s.x1),
          x2 (s.x2),
          y1 (s.y1),
          y2 (s.y2),
          section (&s)
    {
    }

    Frame process (Frame x) noexcept
    {
        const Frame y = b0 * x + b1 * x1 + b2 * x2 + A2 * y2 + A1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void store() const noexcept
    {
        section->x1 = x1;
        section->x2 = x2;
        section->y1 = y1;
        section->y2 = y2;
    }
};
