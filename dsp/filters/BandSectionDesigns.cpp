/*
 * Computes coefficients for the shelf and bell bands as difference sections, and for a low-pass
 * built from a high shelf. Both shelf designs reduce to a few shared terms that shelfSection
 * divides by the common denominator m, while the bell has its own closed form matched to the
 * analog gain at half the rate.
 */
#include "dsp/filters/BandSectionDesigns.h"

#include "dsp/filters/FilterDesigns.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double piSquared = 9.869604401089358;

// (r - 1) / (G - 1) with r = sqrt (G), in the form that needs no limit at G = 1.
double shelfBlend (double gain) noexcept
{
    return 1.0 / (std::sqrt (gain) + 1.0);
}

BiquadSection<MonoFrame> shelfSection (double b0, double b1, double b2, double K, double q, double l, double m) noexcept
{
    BiquadSection<MonoFrame> s;
    s.b0 = b0 / m;
    s.b1 = b1 / m;
    s.b2 = b2 / m;
    s.A1 = -2.0 * q * (1.0 - K * K) / m;
    s.A2 = -(l - K) / m;
    return s;
}

double awayFromUnity (double gain) noexcept
{
    const double offset = gain - 1.0;

    // A NaN gain fails this comparison and the one below, so it ends up at 1 + bellGainGuard.
    if (std::abs (offset) >= bellGainGuard)
        return gain;

    return offset < 0.0 ? 1.0 - bellGainGuard : 1.0 + bellGainGuard;
}

double quarterRateShelfC (double x) noexcept
{
    // Simplifies to 1 / (4 x), so C is the squared magnitude at a quarter of the rate of a
    // first-order low-pass with cutoff x. For x = 0.125 the ratio is 2 and C is 0.2.
    const double ratio = pi / 2.0 / (2.0 * pi * x);
    return 1.0 / (1.0 + ratio * ratio);
}
} // namespace

BiquadSection<MonoFrame> designHighShelfBand (double v, double q, double gain) noexcept
{
    const double h = shelfBlend (gain);
    // The fourth root shifts the poles so that the gain at v is sqrt (gain): a gain of 16 doubles
    // the warped pole frequency and leaves a gain of 4 at v. The low shelf shifts them the
    // opposite way.
    const double K = 1.0 / (std::tan (pi * v) * std::pow (gain, 0.25));
    const double l = (K * K + 1.0) * q;
    const double m = l + K;

    return shelfSection ((K * q + h) * K, -2.0 * q * K * K, (K * q - h) * K, K, q, l, m);
}

BiquadSection<MonoFrame> designLowShelfBand (double v, double q, double gain) noexcept
{
    const double h = shelfBlend (gain);
    const double K = std::pow (gain, 0.25) / std::tan (pi * v);
    const double l = (K * K + 1.0) * q;
    const double m = l + K;

    return shelfSection (h * K + q, 2.0 * q, q - h * K, K, q, l, m);
}

BiquadSection<MonoFrame> designBellBand (double v, double q, double gain) noexcept
{
    const double G = awayFromUnity (gain);

    // The analog prototype's gain at half the rate, squared (H1) and plain (g1).
    const double w0 = 2.0 * pi * v;
    const double w02 = w0 * w0;
    const double E = G * G;
    const double qq = q * q * G;
    const double spread = (piSquared - w02) * (piSquared - w02) * qq;
    // With v = 0.25, q = 1 and G = 2 this is 2.125 / 1.375, about 1.545, so g1 is about 1.243.
    const double H1 = (E * piSquared * w02 + spread) / (piSquared * w02 + spread);
    const double g1 = std::sqrt (H1);

    // H1 lies between 1 and E for boosts and cuts alike, which keeps this ratio between 0 and 1.
    const double r = std::sqrt ((E - H1) / (E - 1.0));
    const double t = qq / 4.0;
    const double o = (E - 1.0) * qq;
    const double u = std::sqrt (((1.0 - 2.0 * qq) * E - H1 + (7.0 * H1 + 1.0) * t) / o + 2.0 * r);
    const double s = std::sqrt ((E * E - ((H1 + 7.0) * t + H1) * E + 2.0 * H1 * qq) / o + 2.0 * g1 * r);

    const double A = 1.0 / std::tan (w0 / 2.0);
    const double B = ((A + u) * A + r) * (G - 1.0);

    BiquadSection<MonoFrame> section;
    // b0 + b1 + b2 cancels to 0, which keeps 0 Hz untouched. At half the rate the section gives
    // (g1 - 1) / (G - 1), so the band's gain there is g1.
    section.b0 = ((g1 - 1.0) * A + s - u) * A / B;
    section.b1 = -2.0 * A * A * (g1 - 1.0) / B;
    section.b2 = ((g1 - 1.0) * A + u - s) * A / B;
    section.A1 = -2.0 * (r - A * A) * (G - 1.0) / B;
    section.A2 = -((A - u) * A + r) * (G - 1.0) / B;
    return section;
}

double quarterRateShelfGain (double x) noexcept
{
    const double C = quarterRateShelfC (x);
    return C * C;
}

double quarterRateShelfQ (double x) noexcept
{
    const double w = 2.0 * pi * x;
    const double c = std::cos (w);
    const double b = c - 1.0;
    const double C = quarterRateShelfC (x);

    return std::sqrt (C * b * (c + 1.0) * (4.0 * C * C - 1.0)
                      / ((3.0 * C * (c + 1.0) + 2.0 * C * C * b + b) * (C * (c + 1.0) + 2.0 * C * C * b - b)));
}

BiquadSection<MonoFrame> designQuarterRateShelf (double x) noexcept
{
    // The shelf frequency stays at a quarter of the rate; x acts only through the quality and the
    // gain, which share the same C.
    return designHighShelf (0.25, quarterRateShelfQ (x), quarterRateShelfGain (x));
}
