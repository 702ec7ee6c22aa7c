/*
 * Computes section coefficients in closed form from a normalised frequency, with the bilinear
 * transform's tangent warping built in. Each design divides through by its leading denominator
 * term and stores the feedback terms negated, ready for sections that only add. The guards are
 * written so that a NaN frequency also takes the fallback; designLowPass1 alone has no guard, and
 * designHighPass1 supplies one before calling it.
 */
#include "dsp/filters/FilterDesigns.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;

// 1.7556723686812092 is the frequency at which 15 / (s^3 + 6 s^2 + 15 s + 15) is 3 dB down.
constexpr double besselThirdOrderCorner = 1.7556723686812092;

BiquadSection<MonoFrame> silentBiquad() noexcept
{
    BiquadSection<MonoFrame> s;
    s.b0 = 0.0;
    return s;
}
} // namespace

BiquadSection<MonoFrame> designHighPass (double f, double q) noexcept
{
    if (! (f <= 0.5))
        return silentBiquad();

    const double w = 2.0 * pi * f;
    const double alpha = std::sin (w) / (2.0 * q);
    const double c = std::cos (w);
    const double a0 = 1.0 + alpha;

    BiquadSection<MonoFrame> s;
    // At f = 0.25 and q = 1, alpha is 0.5 and a0 is 1.5, so b0, b1, b2 are 1/3, -2/3, 1/3. They
    // sum to 0, which blocks DC.
    s.b0 = (1.0 + c) / 2.0 / a0;
    s.b1 = -(1.0 + c) / a0;
    s.b2 = s.b0;
    s.A1 = 2.0 * c / a0;
    s.A2 = -(1.0 - alpha) / a0;
    return s;
}

BiquadSection<MonoFrame> designHighShelf (double f, double q, double g) noexcept
{
    BiquadSection<MonoFrame> s;

    if (! (f < 0.5))
        return s;

    const double w = 2.0 * pi * f;
    // A is the square root of the gain because the formulas below reach A * A at the Nyquist
    // frequency and 1 at DC. g must not be negative.
    const double A = std::sqrt (g);
    const double c = std::cos (w);
    const double beta = 2.0 * std::sqrt (A) * std::sin (w) / (2.0 * q);
    const double a0 = (A + 1.0) - (A - 1.0) * c + beta;

    s.b0 = A * ((A + 1.0) + (A - 1.0) * c + beta) / a0;
    s.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0;
    s.b2 = A * ((A + 1.0) + (A - 1.0) * c - beta) / a0;
    s.A1 = -2.0 * ((A - 1.0) - (A + 1.0) * c) / a0;
    s.A2 = -((A + 1.0) - (A - 1.0) * c - beta) / a0;
    return s;
}

BiquadSection<MonoFrame> designLowPass2 (double f, double q) noexcept
{
    BiquadSection<MonoFrame> s;

    if (! (f < 0.5))
        return s;

    // f must be above 0, since a zero tangent makes K infinite and A1 NaN. At f = 0.25 and q = 1,
    // K is 1 and D is 3, so b0, b1, b2 are 1/3, 2/3, 1/3 and A2 is -1/3.
    const double K = 1.0 / std::tan (pi * f);
    const double K2 = K * K;
    const double D = K2 + K / q + 1.0;

    s.b0 = 1.0 / D;
    s.b1 = 2.0 / D;
    s.b2 = 1.0 / D;
    s.A1 = -2.0 * (1.0 - K2) / D;
    s.A2 = -(K2 - K / q + 1.0) / D;
    return s;
}

BiquadSection<MonoFrame> designBesselLowPass2 (double f) noexcept
{
    BiquadSection<MonoFrame> s;

    if (! (f < 0.5))
        return s;

    const double w = 2.0 * pi * f;
    const double c = std::cos (w);
    const double sn = std::sin (w);
    // Sine and cosine replace the tangent here. At f = 0.25, D is 7 and b0 is 3/7. The gain at f
    // is 3 / sqrt (13), about 0.83, so a caller wanting 3 dB down there must lower f first.
    const double D = 4.0 - 2.0 * c + 3.0 * sn;

    s.b0 = 3.0 * (1.0 - c) / D;
    s.b1 = 2.0 * s.b0;
    s.b2 = s.b0;
    s.A1 = -(4.0 - 8.0 * c) / D;
    s.A2 = -(4.0 - 2.0 * c - 3.0 * sn) / D;
    return s;
}

ThirdOrderSection<MonoFrame> designBesselLowPass3 (double f) noexcept
{
    ThirdOrderSection<MonoFrame> s;

    if (! (f < 0.5))
    {
        s.b0 = 1.0;
        return s;
    }

    const double K = besselThirdOrderCorner / std::tan (pi * f);
    const double K2 = K * K;
    const double K3 = K2 * K;
    const double D = K3 + 6.0 * K2 + 15.0 * K + 15.0;

    s.b0 = 15.0 / D;
    s.b1 = 45.0 / D;
    s.b2 = 45.0 / D;
    s.b3 = 15.0 / D;
    s.A1 = (3.0 * K3 + 6.0 * K2 - 15.0 * K - 45.0) / D;
    s.A2 = (-3.0 * K3 + 6.0 * K2 + 15.0 * K - 45.0) / D;
    s.A3 = (K3 - 6.0 * K2 + 15.0 * K - 15.0) / D;
    return s;
}

FirstOrderSection<MonoFrame> designLowPass1 (double f) noexcept
{
    const double K = 1.0 / std::tan (pi * f);

    // At f = 0.25, K is 1, so b0 = b1 = 0.5 and A1 = 0: the mean of two neighbouring samples.
    FirstOrderSection<MonoFrame> s;
    s.b0 = 1.0 / (K + 1.0);
    s.b1 = s.b0;
    s.A1 = (K - 1.0) / (K + 1.0);
    return s;
}

FirstOrderSection<MonoFrame> designHighPass1 (double f) noexcept
{
    FirstOrderSection<MonoFrame> s;

    if (f < 0.5)
        s = designLowPass1 (f);

    // The complement 1 - H: above the Nyquist frequency the pass-through turns into silence.
    s.b1 = -s.b1 - s.A1;
    // A1 is kept because the complement shares the low-pass's pole. At f = 0.25 the result is b0 =
    // 0.5, b1 = -0.5.
    s.b0 = 1.0 - s.b0;
    return s;
}
