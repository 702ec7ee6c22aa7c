/*
 * Compares RealFft with a slow double-precision DFT and with spectra known in closed form. Both
 * sides use the same ordered layout: element 0 is the bin at zero frequency, element 1 the one at
 * half the rate, and from element 2 on each bin k has its real part at 2k and its imaginary part
 * at 2k + 1. The remaining tests cover which sizes create accepts, the optional work buffer and
 * repeatability.
 */
#include "dsp/analysis/RealFft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586476925;

// The size must be one that create supports: it returns null for others, and the result is used
// here without a check.
std::vector<float> transformed (const std::vector<float>& input)
{
    const int n = int (input.size());
    auto fft = RealFft::create (n);
    std::vector<float> output (input.size()), work (input.size());
    fft->transform (input.data(), output.data(), work.data());
    return output;
}

// The O(N^2) definition in double precision, written in the ordered layout.
std::vector<double> naiveOrderedDft (const std::vector<float>& x)
{
    const int n = int (x.size());
    std::vector<double> cosine (x.size()), sine (x.size());

    for (int i = 0; i < n; ++i)
    {
        // One period of N values is enough, because the angle of bin k at sample i depends only on
        // k * i modulo N.
        cosine[size_t (i)] = std::cos (twoPi * i / n);
        sine[size_t (i)] = std::sin (twoPi * i / n);
    }

    std::vector<double> out (x.size());

    for (int k = 0; k <= n / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        int phase = 0;

        for (int i = 0; i < n; ++i)
        {
            re += x[size_t (i)] * cosine[size_t (phase)];
            im -= x[size_t (i)] * sine[size_t (phase)];
            // Tracks k * i modulo N in integers, so no angle error builds up over long frames. As
            // k is at most N / 2, one subtraction brings the phase back into range.
            phase += k;

            if (phase >= n)
                phase -= n;
        }

        // For real input the bins at 0 and N / 2 have no imaginary part, which lets both real
        // parts share the first pair and the output fit in N values.
        if (k == 0)
            out[0] = re;
        else if (k == n / 2)
            out[1] = re;
        else
        {
            out[size_t (2 * k)] = re;
            out[size_t (2 * k + 1)] = im;
        }
    }

    return out;
}

// The fixed seed makes a failing size repeatable.
std::vector<float> randomFrame (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (size_t (n), 0.0f);

    for (auto& v : x)
        v = dist (rng);

    return x;
}

// The limit applies to a quarter of the size: 512 yields sizes up to 2048. Dividing out 2, 3 and 5
// must leave 1, so n = 30 gives size 120 while n = 7 gives none.
std::vector<int> supportedSizesUpTo (int limit)
{
    std::vector<int> sizes;

    for (int n = 1; n <= limit; ++n)
    {
        int q = n;

        for (int f : { 2, 3, 5 })
            while (q % f == 0)
                q /= f;

        if (q == 1)
            sizes.push_back (4 * n);
    }

    return sizes;
}
} // namespace

TEST (RealFft, KnownSpectraAtSize64)
{
    constexpr int n = 64;
    std::vector<float> constant (n, 1.0f), cosine (n), sine (n), alternating (n);

    for (int i = 0; i < n; ++i)
    {
        cosine[size_t (i)] = float (std::cos (twoPi * 3 * i / n));
        sine[size_t (i)] = float (std::sin (twoPi * 3 * i / n));
        alternating[size_t (i)] = i % 2 == 0 ? 1.0f : -1.0f;
    }

    struct Case
    {
        const char* name;
        const std::vector<float>& input;
        int index;
        float value;
    };

    // The transform is unscaled: a constant 1 sums to N = 64, and a unit sine or cosine puts N / 2
    // = 32 into its bin. The sine comes out negative because the kernel is exp (-i angle).
    // Elements other than the named index must be near zero.
    for (const auto& c : { Case { "constant", constant, 0, 64.0f }, Case { "cosine at bin 3", cosine, 6, 32.0f },
                           Case { "sine at bin 3", sine, 7, -32.0f }, Case { "alternating", alternating, 1, 64.0f } })
    {
        const auto out = transformed (c.input);

        for (int i = 0; i < n; ++i)
            EXPECT_NEAR (out[size_t (i)], i == c.index ? c.value : 0.0f, 2e-5f) << c.name << ", index " << i;
    }
}

TEST (RealFft, AcceptsOnlySizesWithFactorsTwoThreeAndFive)
{
    for (int n : { 4, 8, 12, 20, 32, 40, 64, 96, 480, 5120, 5760, 11520, 21600 })
        EXPECT_NE (RealFft::create (n), nullptr) << n;

    // Sizes such as 6 and 30 have only the allowed factors but are not multiples of 4; 28 and 224
    // fail on the factor 7.
    for (int n : { 224, 28, 7 * 32, 11 * 32, 0, -64, 1, 2, 6, 30, 62, 5122 })
        EXPECT_EQ (RealFft::create (n), nullptr) << n;

    EXPECT_EQ (RealFft::create (5760)->getSize(), 5760);
}

// Every supported size up to 2048, and the sizes the analyser picks at 44.1 to 192 kHz.
TEST (RealFft, MatchesTheNaiveDftForEverySupportedSize)
{
    auto sizes = supportedSizesUpTo (512);

    for (int n : { 2560, 3840, 5120, 5760, 10240, 11520, 21600 })
        sizes.push_back (n);

    for (int n : sizes)
    {
        const auto x = randomFrame (n, unsigned (n));
        const auto out = transformed (x);
        const auto ref = naiveOrderedDft (x);

        // The RMS ratio bounds the overall error, the ratio of maxima a single bad bin that the
        // RMS would average away. Both are relative, since the spectrum grows with the frame size.
        double errorSquares = 0.0, refSquares = 0.0, maxError = 0.0, maxRef = 0.0;

        for (size_t i = 0; i < ref.size(); ++i)
        {
            const double e = out[i] - ref[i];
            errorSquares += e * e;
            refSquares += ref[i] * ref[i];
            maxError = std::max (maxError, std::abs (e));
            maxRef = std::max (maxRef, std::abs (ref[i]));
        }

        EXPECT_LT (std::sqrt (errorSquares / refSquares), 1e-5) << "size " << n;
        EXPECT_LT (maxError / maxRef, 1e-4) << "size " << n;
    }
}

TEST (RealFft, WorkBufferIsOptionalAndInputStaysUnchanged)
{
    for (int n : { 8, 64, 480, 5760 })
    {
        const auto x = randomFrame (n, 7u);
        auto input = x;
        auto fft = RealFft::create (n);

        // The two outputs start with different fills, so an element that the transform leaves
        // unwritten shows up as a difference.
        std::vector<float> withWork (static_cast<size_t> (n), -1.0f), withoutWork (static_cast<size_t> (n), -2.0f),
            work (static_cast<size_t> (n));
        fft->transform (input.data(), withWork.data(), work.data());
        fft->transform (input.data(), withoutWork.data(), nullptr);

        EXPECT_EQ (withWork, withoutWork) << n;
        EXPECT_EQ (input, x) << n;
    }
}

TEST (RealFft, RepeatedTransformsAreIdentical)
{
    auto fft = RealFft::create (5120);
    const auto x = randomFrame (5120, 3u);
    // The work buffer starts dirty, and the second run finds what the first left in it; neither
    // may influence the result.
    std::vector<float> first (5120), second (5120), work (5120, 123.0f);

    fft->transform (x.data(), first.data(), work.data());
    fft->transform (x.data(), second.data(), work.data());

    EXPECT_EQ (first, second);
}
