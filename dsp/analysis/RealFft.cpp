#include "dsp/analysis/RealFft.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
struct Complex
{
    float re, im;
};

inline Complex operator+ (Complex a, Complex b) noexcept
{
    return { a.re + b.re, a.im + b.im };
}
inline Complex operator- (Complex a, Complex b) noexcept
{
    return { a.re - b.re, a.im - b.im };
}
inline Complex operator* (Complex a, float s) noexcept
{
    return { a.re * s, a.im * s };
}

inline Complex operator* (Complex a, Complex b) noexcept
{
    return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
}

// Multiplication by -i.
inline Complex rotateMinusI (Complex a) noexcept
{
    return { a.im, -a.re };
}

inline Complex load (const float* p, int index) noexcept
{
    return { p[2 * index], p[2 * index + 1] };
}

inline void store (float* p, int index, Complex c) noexcept
{
    p[2 * index] = c.re;
    p[2 * index + 1] = c.im;
}

#if defined(__SSE2__)
// Two neighbouring complex values (re, im, re, im) in one vector. Every operation does per value
// exactly what Complex does, in the same order, so that a pass gives the same bits either way.
struct ComplexPair
{
    __m128 v;
};

inline ComplexPair operator+ (ComplexPair a, ComplexPair b) noexcept
{
    return { _mm_add_ps (a.v, b.v) };
}
inline ComplexPair operator- (ComplexPair a, ComplexPair b) noexcept
{
    return { _mm_sub_ps (a.v, b.v) };
}
inline ComplexPair operator* (ComplexPair a, float s) noexcept
{
    return { _mm_mul_ps (a.v, _mm_set1_ps (s)) };
}

inline __m128 swapReIm (__m128 v) noexcept
{
    return _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1));
}

// (re w.re - im w.im, im w.re + re w.im): the real part as x + (-y), which equals x - y exactly,
// and the imaginary sum in the other order, which IEEE addition does not mind.
inline ComplexPair operator* (ComplexPair a, Complex w) noexcept
{
    const __m128 negateRe = _mm_castsi128_ps (_mm_set_epi32 (0, (int) 0x80000000, 0, (int) 0x80000000));
    const __m128 cross = _mm_xor_ps (_mm_mul_ps (swapReIm (a.v), _mm_set1_ps (w.im)), negateRe);
    return { _mm_add_ps (_mm_mul_ps (a.v, _mm_set1_ps (w.re)), cross) };
}

inline ComplexPair rotateMinusI (ComplexPair a) noexcept
{
    const __m128 negateIm = _mm_castsi128_ps (_mm_set_epi32 ((int) 0x80000000, 0, (int) 0x80000000, 0));
    return { _mm_xor_ps (swapReIm (a.v), negateIm) };
}

// The two complex values of a vector in the other order.
inline __m128 swapPairs (__m128 v) noexcept
{
    return _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 3, 2));
}

inline ComplexPair loadPair (const float* p, int index) noexcept
{
    return { _mm_loadu_ps (p + 2 * index) };
}

inline void store (float* p, int index, ComplexPair c) noexcept
{
    _mm_storeu_ps (p + 2 * index, c.v);
}
#endif

// Length-`radix` forward DFTs, in place on a[0 .. radix - 1], for single values or pairs.
template <typename C>
inline void butterfly (C (&a)[2]) noexcept
{
    const C t = a[1];
    a[1] = a[0] - t;
    a[0] = a[0] + t;
}

template <typename C>
inline void butterfly (C (&a)[3]) noexcept
{
    constexpr float sin60 = 0.866025403784438647f;

    const C sum = a[1] + a[2];
    const C mid = a[0] - sum * 0.5f;
    const C rot = rotateMinusI (a[1] - a[2]) * sin60;

    a[0] = a[0] + sum;
    a[1] = mid + rot;
    a[2] = mid - rot;
}

template <typename C>
inline void butterfly (C (&a)[4]) noexcept
{
    const C s02 = a[0] + a[2];
    const C d02 = a[0] - a[2];
    const C s13 = a[1] + a[3];
    const C d13 = rotateMinusI (a[1] - a[3]);

    a[0] = s02 + s13;
    a[1] = d02 + d13;
    a[2] = s02 - s13;
    a[3] = d02 - d13;
}

template <typename C>
inline void butterfly (C (&a)[5]) noexcept
{
    constexpr float c1 = 0.309016994374947424f;  // cos (2 pi / 5)
    constexpr float c2 = -0.809016994374947424f; // cos (4 pi / 5)
    constexpr float s1 = 0.951056516295153572f;  // sin (2 pi / 5)
    constexpr float s2 = 0.587785252292473129f;  // sin (4 pi / 5)

    const C t1 = a[1] + a[4];
    const C t2 = a[2] + a[3];
    const C t3 = a[1] - a[4];
    const C t4 = a[2] - a[3];

    const C r1 = a[0] + t1 * c1 + t2 * c2;
    const C r2 = a[0] + t1 * c2 + t2 * c1;
    const C i1 = rotateMinusI (t3 * s1 + t4 * s2);
    const C i2 = rotateMinusI (t3 * s2 - t4 * s1);

    a[0] = a[0] + t1 + t2;
    a[1] = r1 + i1;
    a[4] = r1 - i1;
    a[2] = r2 + i2;
    a[3] = r2 - i2;
}

// One self-sorting pass: `stride` interleaved sub-transforms of `length` points each are
// split into `radix` times as many of length / radix points, twiddled and written in
// the order the next pass reads them, so the last pass leaves the spectrum in order.
template <int radix>
void runPass (const float* x, float* y, int length, int stride, const float* twiddles) noexcept
{
    const int m = length / radix;

    for (int p = 0; p < m; ++p)
    {
        Complex w[radix];

        for (int k = 1; k < radix; ++k)
            w[k] = load (twiddles, p * (radix - 1) + k - 1);

        int q = 0;

#if defined(__SSE2__)
        // Neighbouring sub-transforms share the twiddles and sit side by side: two at a time.
        for (; q + 2 <= stride; q += 2)
        {
            ComplexPair a[radix];

            for (int j = 0; j < radix; ++j)
                a[j] = loadPair (x, q + stride * (p + j * m));

            butterfly (a);

            const int out = q + stride * radix * p;
            store (y, out, a[0]);

            for (int k = 1; k < radix; ++k)
                store (y, out + stride * k, a[k] * w[k]);
        }
#endif

        for (; q < stride; ++q)
        {
            Complex a[radix];

            for (int j = 0; j < radix; ++j)
                a[j] = load (x, q + stride * (p + j * m));

            butterfly (a);

            const int out = q + stride * radix * p;
            store (y, out, a[0]);

            for (int k = 1; k < radix; ++k)
                store (y, out + stride * k, a[k] * w[k]);
        }
    }
}

bool hasOnlyFactors235 (int n) noexcept
{
    for (int f : { 2, 3, 5 })
        while (n % f == 0)
            n /= f;

    return n == 1;
}
} // namespace

bool RealFft::isSupportedSize (int size) noexcept
{
    return size >= 4 && size % 4 == 0 && hasOnlyFactors235 (size / 4);
}

std::unique_ptr<RealFft> RealFft::create (int size)
{
    if (! isSupportedSize (size))
        return nullptr;

    return std::unique_ptr<RealFft> (new RealFft (size));
}

RealFft::RealFft (int n) : size (n), half (n / 2)
{
    std::vector<int> radices;
    int rest = half;

    while (rest % 4 == 0)
    {
        radices.push_back (4);
        rest /= 4;
    }

    for (int f : { 2, 3, 5 })
    {
        while (rest % f == 0)
        {
            radices.push_back (f);
            rest /= f;
        }
    }

    // Each pass of length L needs (L / radix) * (radix - 1) twiddles, fewer than L; the
    // lengths shrink by at least 2 per pass, so 2 * half pairs always suffice.
    std::size_t pairs = 0;
    int length = half;
    int stride = 1;

    for (int radix : radices)
    {
        passes.push_back ({ radix, length, stride, 2 * pairs });
        pairs += std::size_t (length / radix) * std::size_t (radix - 1);
        length /= radix;
        stride *= radix;
    }

    splitTwiddles = 2 * pairs;
    pairs += std::size_t (half / 2 + 1);

    twiddleTable.allocate (2 * pairs);
    float* table = twiddleTable.data();
    constexpr double twoPi = 6.283185307179586476925;

    // Angles are reduced to p * k mod L in integers, so large tables keep full accuracy.
    for (const auto& pass : passes)
    {
        float* t = table + pass.twiddles;
        const int m = pass.length / pass.radix;

        for (int p = 0; p < m; ++p)
        {
            for (int k = 1; k < pass.radix; ++k)
            {
                const auto step = (std::int64_t (p) * k) % pass.length;
                const double angle = -twoPi * double (step) / double (pass.length);
                *t++ = float (std::cos (angle));
                *t++ = float (std::sin (angle));
            }
        }
    }

    float* t = table + splitTwiddles;

    for (int k = 0; k <= half / 2; ++k)
    {
        const double angle = -twoPi * double (k) / double (size);
        *t++ = float (std::cos (angle));
        *t++ = float (std::sin (angle));
    }
}

void RealFft::transform (const float* input, float* output, float* work) const
{
    if (work == nullptr && passes.size() > 1)
    {
        std::vector<float> scratch (static_cast<std::size_t> (size));
        runPasses (input, output, scratch.data());
    }
    else
    {
        runPasses (input, output, work);
    }

    splitRealSpectrum (output);
}

void RealFft::runPasses (const float* input, float* output, float* work) const noexcept
{
    // The first destination is chosen so that the last pass lands in the output.
    float* destination = passes.size() % 2 == 1 ? output : work;
    const float* source = input;

    for (const auto& pass : passes)
    {
        const float* twiddles = twiddleTable.data() + pass.twiddles;

        switch (pass.radix)
        {
            case 4:
                runPass<4> (source, destination, pass.length, pass.stride, twiddles);
                break;
            case 2:
                runPass<2> (source, destination, pass.length, pass.stride, twiddles);
                break;
            case 3:
                runPass<3> (source, destination, pass.length, pass.stride, twiddles);
                break;
            default:
                runPass<5> (source, destination, pass.length, pass.stride, twiddles);
                break;
        }

        source = destination;
        destination = destination == output ? work : output;
    }
}

// With z[n] = x[2n] + i x[2n + 1] and Z its DFT of L = N/2 points, the even and odd halves
// of the real frame have the spectra E[k] = (Z[k] + conj Z[L - k]) / 2 and
// O[k] = (Z[k] - conj Z[L - k]) / 2i, and X[k] = E[k] + exp (-2 pi i k / N) O[k].
// Bins k and L - k are formed together, in place.
void RealFft::splitRealSpectrum (float* data) const noexcept
{
    const float* twiddles = twiddleTable.data() + splitTwiddles;

    const Complex z0 = load (data, 0);
    data[0] = z0.re + z0.im;
    data[1] = z0.re - z0.im;

    int k = 1;

#if defined(__SSE2__)
    // Bins k, k + 1 with their partners L - k, L - k - 1 (loaded, and stored, in swapped order).
    // Each lane computes the plain form's expression: x - y as x + (-y), and sums whose
    // operands come in the other order, which IEEE addition does not mind.
    const __m128 negateRe = _mm_castsi128_ps (_mm_set_epi32 (0, (int) 0x80000000, 0, (int) 0x80000000));
    const __m128 negateIm = _mm_castsi128_ps (_mm_set_epi32 ((int) 0x80000000, 0, (int) 0x80000000, 0));
    const __m128 halfScale = _mm_set1_ps (0.5f);

    for (; 2 * (k + 1) < half; k += 2)
    {
        const __m128 zk = _mm_loadu_ps (data + 2 * k);
        const __m128 zl = swapPairs (_mm_loadu_ps (data + 2 * (half - k - 1)));

        const __m128 even = _mm_mul_ps (_mm_add_ps (zk, _mm_xor_ps (zl, negateIm)), halfScale);
        const __m128 odd = _mm_mul_ps (_mm_add_ps (_mm_xor_ps (swapReIm (zk), negateIm), swapReIm (zl)), halfScale);

        const __m128 w = _mm_loadu_ps (twiddles + 2 * k);
        const __m128 wRe = _mm_shuffle_ps (w, w, _MM_SHUFFLE (2, 2, 0, 0));
        const __m128 wIm = _mm_shuffle_ps (w, w, _MM_SHUFFLE (3, 3, 1, 1));
        const __m128 t = _mm_add_ps (_mm_mul_ps (odd, wRe), _mm_xor_ps (_mm_mul_ps (swapReIm (odd), wIm), negateRe));

        _mm_storeu_ps (data + 2 * k, _mm_add_ps (even, t));
        _mm_storeu_ps (data + 2 * (half - k - 1),
                       swapPairs (_mm_add_ps (_mm_xor_ps (even, negateIm), _mm_xor_ps (t, negateRe))));
    }
#endif

    for (; 2 * k < half; ++k)
    {
        const Complex zk = load (data, k);
        const Complex zl = load (data, half - k);

        const Complex even { (zk.re + zl.re) * 0.5f, (zk.im - zl.im) * 0.5f };
        const Complex odd { (zk.im + zl.im) * 0.5f, (zl.re - zk.re) * 0.5f };
        const Complex t = odd * load (twiddles, k);

        store (data, k, even + t);
        store (data, half - k, Complex { even.re - t.re, t.im - even.im });
    }

    // The middle bin N/4 (N is a multiple of 4) pairs with itself: X[N/4] = conj Z[N/4].
    data[half + 1] = -data[half + 1];
}
