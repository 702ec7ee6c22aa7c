#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Natural logarithm, exponential and power for per-sample code, with a relative error below
// 1e-12 wherever the result is a normal number: about 4e-16 for fastLog and fastExp, and
// 2.2e-16 x (2 + |y|) for fastPow with y = p ln x (below 2.5e-14 for the curves' |y| < 100).
//
// The cores take only arguments in their plain range and are written without branches or
// tables, so that a loop over a block runs them on the vector lanes (powBlock). The scalar
// functions send every other argument to the library, so that zeros, subnormal and negative
// arguments, infinities, NaNs, overflow and subnormal results come out exactly as std::log,
// std::exp and std::pow give them.
//
// Logarithm: x = 2^e m with m in [sqrt(1/2), sqrt(2)) taken apart bit-wise, ln m = 2 atanh t with
// t = (m - 1) / (m + 1), |t| < 0.1716, from its Taylor series to t^19 (the rest below 3e-17 of
// ln m), and ln x = e ln 2 + ln m with ln 2 split so that e ln2High is exact.
// Exponential: y = k ln 2 + r with k whole and |r| <= ln 2 / 2, e^r from its Taylor series to
// r^12 / 12! (the rest below 2.5e-16), and 2^k put into the exponent bits.
namespace fastMath
{
namespace detail
{
// ln 2 in two parts: the high one has 21 trailing zero bits, so k ln2High is exact for
// |k| < 2^21.
constexpr double ln2High = 0.693147180369123816490;
constexpr double ln2Low = 1.90821492927058770002e-10;
constexpr double inverseLn2 = 1.44269504088896338700;
constexpr std::uint64_t sqrtTwoMantissa = 0x6a09e667f3bcdull; // of 1.4142135623730951

// Adding and subtracting 1.5 x 2^52 rounds a double of magnitude below 2^51 to a whole
// number, which the low bits of the sum then hold in two's complement.
constexpr double roundingShift = 6755399441055744.0;

// 2^52 + 1023: the exponent field, read as the low bits of 2^52, gives e + 1023.
constexpr double exponentShift = 4503599627371519.0;
constexpr std::uint64_t bitsOf2To52 = std::uint64_t (0x433) << 52;

constexpr std::uint64_t mantissaMask = (std::uint64_t (1) << 52) - 1;
constexpr std::uint64_t exponentOfOne = std::uint64_t (1023) << 52;

inline std::uint64_t bitsOf (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline double fromBits (std::uint64_t bits) noexcept
{
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

inline bool isPositiveNormal (double x) noexcept
{
    return x >= std::numeric_limits<double>::min() && x <= std::numeric_limits<double>::max();
}
} // namespace detail

// ln x for a positive, finite, normal x.
inline double logOfNormal (double x) noexcept
{
    using namespace detail;

    // m in [sqrt(1/2), sqrt(2)), where m - 1 is exact: the mantissa m1 in [1, 2) is halved and
    // the exponent raised when m1 >= sqrt(2), which the carry into bit 52 of mantissa + (2^52 -
    // mantissa of sqrt(2)) tells. Integer operations only, so that the compiler need not branch.
    const std::uint64_t bits = bitsOf (x);
    const std::uint64_t mantissa = bits & mantissaMask;
    const std::uint64_t high = (mantissa + ((std::uint64_t (1) << 52) - sqrtTwoMantissa)) >> 52;
    const double m = fromBits (mantissa | ((1023 - high) << 52));
    const double e = fromBits (((bits >> 52) + high) | bitsOf2To52) - exponentShift;

    const double t = (m - 1.0) / (m + 1.0);
    // 1/3 + s/5 + ... + s^8/19, in pairs (Estrin's scheme) for shorter dependency chains.
    const double s = t * t;
    const double s2 = s * s;
    const double s4 = s2 * s2;
    const double p01 = 1.0 / 3.0 + s * (1.0 / 5.0);
    const double p23 = 1.0 / 7.0 + s * (1.0 / 9.0);
    const double p45 = 1.0 / 11.0 + s * (1.0 / 13.0);
    const double p67 = 1.0 / 15.0 + s * (1.0 / 17.0);
    const double sum = (p01 + s2 * p23) + s4 * ((p45 + s2 * p67) + s4 * (1.0 / 19.0));
    const double t2 = t + t;
    return e * ln2High + ((t2 + t2 * s * sum) + e * ln2Low);
}

// e^y for |y| <= 708 (the result then a normal number).
inline double expInRange (double y) noexcept
{
    using namespace detail;

    const double shifted = y * inverseLn2 + roundingShift;
    const double k = shifted - roundingShift;
    const double r = (y - k * ln2High) - k * ln2Low;

    // 1/2 + r/6 + ... + r^10/12!, in pairs (Estrin's scheme) for shorter dependency chains.
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double r8 = r4 * r4;
    const double p01 = 0.5 + r * (1.0 / 6.0);
    const double p23 = 1.0 / 24.0 + r * (1.0 / 120.0);
    const double p45 = 1.0 / 720.0 + r * (1.0 / 5040.0);
    const double p67 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
    const double p89 = 1.0 / 3628800.0 + r * (1.0 / 39916800.0);
    const double sum = ((p01 + r2 * p23) + r4 * (p45 + r2 * p67)) + r8 * (p89 + r2 * (1.0 / 479001600.0));

    // 2^k: k + 1023 shifted into the exponent field (k's high bits shift out).
    const double scale = fromBits ((bitsOf (shifted) + 1023) << 52);
    return (1.0 + (r + r2 * sum)) * scale;
}

inline double fastLog (double x) noexcept
{
    // Normal, positive and finite only (a NaN fails the test too).
    return detail::isPositiveNormal (x) ? logOfNormal (x) : std::log (x);
}

inline double fastExp (double y) noexcept
{
    // Overflow, subnormal results, infinities and NaNs are the library's.
    return std::abs (y) <= 708.0 ? expInRange (y) : std::exp (y);
}

// x^p for x > 0 and p finite; anything else (and x subnormal) as std::pow.
inline double fastPow (double x, double p) noexcept
{
    if (! (detail::isPositiveNormal (x) && std::abs (p) <= std::numeric_limits<double>::max()))
        return std::pow (x, p);

    return fastExp (p * logOfNormal (x));
}

// out[i] = fastPow (x[i], p) for i in [0, count), for x[i] positive normal with
// |p ln x[i]| <= 708: the caller keeps the bases in a range where that holds. Runs on the
// vector lanes.
inline void powBlock (const double* x, double p, double* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = expInRange (p * logOfNormal (x[i]));
}
} // namespace fastMath
