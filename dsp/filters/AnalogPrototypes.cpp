/*
 * Designs steep cut filters as lists of analog second-order sections and maps each one to digital
 * coefficients. A prototype is built as a low-pass, optionally turned into a high-pass, and only
 * then given its frequency by bilinearTransform. No function keeps state, so one prototype can be
 * transformed again at another frequency.
 */
#include "dsp/filters/AnalogPrototypes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;

double bilinearK (double f) noexcept
{
    // f = 0.25 gives K = 1. Past 0.5 the tangent turns negative, so K is held at 0 there, which
    // leaves num0 / den0 as the only terms; a NaN f fails the test and also gives 0.
    return f < 0.5 ? 1.0 / std::tan (pi * f) : 0.0;
}
} // namespace

AnalogBiquad butterworthSection (int k, int n) noexcept
{
    // k from 1 to n / 2 keeps theta between pi / 2 and pi, so the s term is positive and the poles
    // are stable: k = 1, n = 2 gives 3 pi / 4 and a term of 1.414.
    const double theta = (2.0 * k + n - 1.0) * pi / (2.0 * n);
    return { 0.0, 0.0, 1.0, 1.0, -2.0 * std::cos (theta), 1.0 };
}

std::vector<AnalogBiquad> butterworthLowPass (int count)
{
    std::vector<AnalogBiquad> sections ((size_t) std::max (count, 0));

    for (int k = 1; k <= count; ++k)
        sections[(size_t) k - 1] = butterworthSection (k, 2 * count);

    return sections;
}

AnalogBiquad inverseChebyshevSection (int k, int n, double attenuationDb) noexcept
{
    const double e = std::sqrt (std::pow (10.0, attenuationDb / 10.0) - 1.0);
    const double v = std::asinh (e) / n;
    const double theta = (2.0 * k - 1.0) * pi / (2.0 * n);
    // Ratio of the stopband edge to the 3 dB frequency; dividing s by it below moves the 3 dB
    // point to 1. acosh needs e >= 1, so attenuationDb must be at least about 3.01.
    const double H = std::cosh (std::acosh (e) / n);

    // Pole p = 1 / (-sin(theta) sinh(v) + j cos(theta) cosh(v)).
    const double re = -std::sin (theta) * std::sinh (v);
    const double im = std::cos (theta) * std::cosh (v);
    const double magnitudeSquared = 1.0 / (re * re + im * im);
    const double poleReal = re * magnitudeSquared;

    // Zeros at s = +-j / cos(theta).
    const double cosTheta = std::cos (theta);

    return { cosTheta * cosTheta / (H * H),
             0.0,
             1.0,
             1.0 / (magnitudeSquared * H * H),
             -2.0 * poleReal / (magnitudeSquared * H),
             1.0 };
}

std::vector<AnalogBiquad> inverseChebyshevLowPass (int count, double attenuationDb)
{
    std::vector<AnalogBiquad> sections ((size_t) std::max (count, 0));

    for (int k = 1; k <= count; ++k)
        sections[(size_t) k - 1] = inverseChebyshevSection (k, 2 * count, attenuationDb);

    return sections;
}

AnalogBiquad lowPassSectionToHighPass (const AnalogBiquad& p) noexcept
{
    // Multiplying top and bottom by s^2 after s -> 1 / s just reverses the coefficient order.
    return { p.num0, p.num1, p.num2, p.den0, p.den1, p.den2 };
}

std::vector<AnalogBiquad> lowPassToHighPass (const std::vector<AnalogBiquad>& prototypes)
{
    std::vector<AnalogBiquad> mapped;
    mapped.reserve (prototypes.size());

    for (const auto& p : prototypes)
        mapped.push_back (lowPassSectionToHighPass (p));

    return mapped;
}

BiquadSection<MonoFrame> bilinearTransform (const AnalogBiquad& p, double f) noexcept
{
    const double K = bilinearK (f);
    const double K2 = K * K;
    const double D = p.den2 * K2 + p.den1 * K + p.den0;

    BiquadSection<MonoFrame> s;
    s.b0 = (p.num2 * K2 + p.num1 * K + p.num0) / D;
    s.b1 = 2.0 * (p.num0 - p.num2 * K2) / D;
    s.b2 = (p.num2 * K2 - p.num1 * K + p.num0) / D;
    // The feedback terms carry a minus sign because BiquadSection adds them.
    s.A1 = -2.0 * (p.den0 - p.den2 * K2) / D;
    s.A2 = -(p.den2 * K2 - p.den1 * K + p.den0) / D;
    return s;
}

FirstOrderSection<MonoFrame> bilinearTransform (const AnalogFirstOrder& p, double f) noexcept
{
    const double K = bilinearK (f);
    const double E = p.den0 + K * p.den1;

    FirstOrderSection<MonoFrame> s;
    s.b0 = (p.num0 + K * p.num1) / E;
    s.b1 = (p.num0 - K * p.num1) / E;
    s.A1 = -(p.den0 - K * p.den1) / E;
    return s;
}
