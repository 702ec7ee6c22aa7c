#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/filters/FrequencyGrid.h"
#include "dsp/filters/ThirdOrderSection.h"

#include <cmath>
#include <vector>

// Complex frequency responses of sections, evaluated directly from their coefficients at
// z^-1 = exp (-j 2 pi x). Only coefficients are read, never state, so the mono and stereo forms
// of a section give the same response. responseAt takes a normalised frequency x without
// clamping it; responseOver evaluates a FrequencyGrid, resizing out to the grid's size.

// Evaluations at one phasor z (the value of z^-1).
template <typename Frame>
Complex responseAtPhasor (const FirstOrderSection<Frame>& s, Complex z) noexcept
{
    return divideComplex (s.b0 + s.b1 * z, 1.0 - s.A1 * z);
}

template <typename Frame>
Complex responseAtPhasor (const ThirdOrderSection<Frame>& s, Complex z) noexcept
{
    const Complex numerator = s.b0 + z * (s.b1 + z * (s.b2 + z * s.b3));
    const Complex denominator = 1.0 - z * (s.A1 + z * (s.A2 + z * s.A3));
    return divideComplex (numerator, denominator);
}

// Where the denominator nearly vanishes, the quotient of the derivatives with respect to z
// takes over, so a pole-zero cancellation on the unit circle gives its limit, not a huge value.
template <typename Frame>
Complex responseAtPhasor (const BiquadSection<Frame>& s, Complex z) noexcept
{
    const Complex denominator = 1.0 - z * (s.A1 + z * s.A2);

    if (std::abs (denominator) > 1.0e-9)
        return divideComplex (s.b0 + z * (s.b1 + z * s.b2), denominator);

    return divideComplex (s.b1 + 2.0 * s.b2 * z, -s.A1 - 2.0 * s.A2 * z);
}

// A cascade of count sections in order; 1 when it has none.
template <typename Frame>
Complex responseAtPhasor (const BiquadSection<Frame>* sections, int count, Complex z) noexcept
{
    Complex product { 1.0, 0.0 };

    for (int i = 0; i < count; ++i)
        product *= responseAtPhasor (sections[i], z);

    return product;
}

// A first-order section followed by a second-order one.
template <typename Frame>
Complex responseAtPhasor (const FirstOrderSection<Frame>& first, const BiquadSection<Frame>& second, Complex z) noexcept
{
    return responseAtPhasor (first, z) * responseAtPhasor (second, z);
}

template <typename Frame>
Complex responseAt (const FirstOrderSection<Frame>& s, double x) noexcept
{
    return responseAtPhasor (s, phasorAt (x));
}

template <typename Frame>
Complex responseAt (const ThirdOrderSection<Frame>& s, double x) noexcept
{
    return responseAtPhasor (s, phasorAt (x));
}

template <typename Frame>
Complex responseAt (const BiquadSection<Frame>& s, double x) noexcept
{
    return responseAtPhasor (s, phasorAt (x));
}

template <typename Frame>
Complex responseAt (const BiquadSection<Frame>* sections, int count, double x) noexcept
{
    return responseAtPhasor (sections, count, phasorAt (x));
}

template <typename Frame>
Complex responseAt (const FirstOrderSection<Frame>& first, const BiquadSection<Frame>& second, double x) noexcept
{
    return responseAtPhasor (first, second, phasorAt (x));
}

namespace detail
{
template <typename Evaluate>
void evaluateOverGrid (const FrequencyGrid& grid, std::vector<Complex>& out, Evaluate evaluate)
{
    out.resize ((size_t) grid.size());

    for (int k = 0; k < grid.size(); ++k)
        out[(size_t) k] = evaluate (grid[k]);
}
} // namespace detail

template <typename Frame>
void responseOver (const FirstOrderSection<Frame>& s, const FrequencyGrid& grid, std::vector<Complex>& out)
{
    detail::evaluateOverGrid (grid, out, [&] (Complex z) { return responseAtPhasor (s, z); });
}

template <typename Frame>
void responseOver (const ThirdOrderSection<Frame>& s, const FrequencyGrid& grid, std::vector<Complex>& out)
{
    detail::evaluateOverGrid (grid, out, [&] (Complex z) { return responseAtPhasor (s, z); });
}

// An identity section is exactly 1 + 0j everywhere without further work.
template <typename Frame>
void responseOver (const BiquadSection<Frame>& s, const FrequencyGrid& grid, std::vector<Complex>& out)
{
    if (s.isIdentity())
    {
        out.assign ((size_t) grid.size(), Complex { 1.0, 0.0 });
        return;
    }

    detail::evaluateOverGrid (grid, out, [&] (Complex z) { return responseAtPhasor (s, z); });
}

template <typename Frame>
void responseOver (const BiquadSection<Frame>* sections, int count, const FrequencyGrid& grid,
                   std::vector<Complex>& out)
{
    out.assign ((size_t) grid.size(), Complex { 1.0, 0.0 });

    for (int i = 0; i < count; ++i)
        if (! sections[i].isIdentity())
            for (int k = 0; k < grid.size(); ++k)
                out[(size_t) k] *= responseAtPhasor (sections[i], grid[k]);
}

template <typename Frame>
void responseOver (const FirstOrderSection<Frame>& first, const BiquadSection<Frame>& second, const FrequencyGrid& grid,
                   std::vector<Complex>& out)
{
    detail::evaluateOverGrid (grid, out, [&] (Complex z) { return responseAtPhasor (first, second, z); });
}
