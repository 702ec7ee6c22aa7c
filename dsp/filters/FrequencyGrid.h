#pragma once

#include <complex>
#include <vector>

using Complex = std::complex<double>;

// The scaled (Smith) quotient; a divisor of zero magnitude or with a NaN part gives NaN in both
// parts, never an infinity.
Complex divideComplex (Complex numerator, Complex divisor) noexcept;

// The evaluation point of normalised frequency x: exp (-j 2 pi x), the value of z^-1 on the
// unit circle.
Complex phasorAt (double x) noexcept;

// The evaluation point of the same frequency for a filter running at a rate ratio times lower:
// the phasor's angle (in (-pi, pi]) multiplied by ratio, at the same magnitude.
Complex rescalePhasor (Complex phasor, double ratio) noexcept;

// Precomputed evaluation points for one list of frequencies at one rate, so that responses can
// be evaluated repeatedly without trigonometry. Frequencies at or above half the rate all map
// to the phasor at 0.5 (that is -1).
class FrequencyGrid
{
public:
    // Allocates only when the count grows.
    void build (const double* frequencies, int count, double rate);

    // The grid of a filter running at a rate ratio times lower (rescalePhasor on every point).
    FrequencyGrid rescaled (double ratio) const;

    int size() const noexcept { return (int) phasors.size(); }
    const Complex& operator[] (int index) const noexcept { return phasors[(size_t) index]; }
    const std::vector<Complex>& getPhasors() const noexcept { return phasors; }

private:
    std::vector<Complex> phasors;
};

// out[k] *= factors[k] for every k that both hold.
void multiplyResponses (std::vector<Complex>& out, const std::vector<Complex>& factors) noexcept;
