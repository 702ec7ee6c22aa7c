/*
 * Sums each channel's packed bins into one power spectrum, smooths it, then converts it to dB in
 * place. Smoothing comes before the logarithm, so it works on powers rather than decibels.
 */
#include "smartops/LearnedSpectrum.h"

#include <cmath>

namespace
{
// A third of an octave, in natural-log units.
const double smoothingWidth = std::log (2.0) / 3.0;

constexpr double silentPower = 1.0e-10;
constexpr double silentLevel = -100.0;

float square (double value) noexcept
{
    const auto v = (float) value;
    return v * v;
}

// Adds the bin powers of one packed channel of n values, times weight, to powers (n/2 + 1).
void addChannelPowers (const double* channel, std::size_t n, double weight, std::vector<double>& powers)
{
    const auto half = n / 2;
    powers[0] += weight * square (channel[0]);
    powers[half] += weight * square (channel[1]);

    // Slots 0 and 1 hold DC and Nyquist, so bin 0 is skipped here; with n = 8, bin 3 reads slots 6
    // and 7.
    for (std::size_t bin = 1; bin < half; ++bin)
        powers[bin] += weight * (double) (square (channel[2 * bin]) + square (channel[2 * bin + 1]));
}
} // namespace

std::vector<double> learnedSpectrumFromCapture (const std::vector<double>& capture, bool twoChannels,
                                                FrequencySmoothingCache& smoothingCache)
{
    const std::size_t channels = twoChannels ? 2 : 1;
    const std::size_t n = capture.size() / channels;

    // The product test catches a remainder: 9 values in two channels give n = 4, but 4 * 2 is not
    // 9.
    if (n < 4 || n % 2 != 0 || n * channels != capture.size())
        return {};

    std::vector<double> powers (n / 2 + 1, 0.0);

    for (std::size_t c = 0; c < channels; ++c)
        addChannelPowers (capture.data() + c * n, n, twoChannels ? 0.5 : 1.0, powers);

    smoothAcrossFrequency (powers.data(), (int) n, smoothingWidth, smoothingCache);

    // The floor meets the formula at 1e-10, which is -100 dB, and keeps zero away from the
    // logarithm.
    for (auto& p : powers)
        p = p < silentPower ? silentLevel : 10.0 * std::log10 (p);

    return powers;
}
