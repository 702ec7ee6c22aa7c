/*
 * Runs one recursive filter with per-bin coefficients up the spectrum and back down, the second
 * pass reading what the first wrote, after rebuilding the cached coefficients if needed.
 */
#include "dsp/analysis/FrequencySmoothing.h"

#include "dsp/filters/FilterDesigns.h"

FrequencySmoothingCache::OnePole onePoleLowPass (double cutoff) noexcept
{
    // Written as a negation so that a NaN cutoff also passes through.
    if (! (cutoff < 0.5))
        return {};

    const auto design = designLowPass1 (cutoff);
    return { design.b0, design.b1, design.A1 };
}

void prepareFrequencySmoothing (FrequencySmoothingCache& cache, int size, double width)
{
    const auto bins = std::size_t (size / 2 + 1);
    cache.bins.assign (bins, {});

    // With width 0.25, bin 4 has cutoff 0.5 and passes, while bin 5 has 0.4 and is smoothed.
    for (std::size_t j = 1; j < bins; ++j)
        cache.bins[j] = onePoleLowPass (0.5 / (double (j) * width));

    cache.fftSize = size;
    cache.width = width;
}

void smoothAcrossFrequency (double* powers, int size, double width, FrequencySmoothingCache& cache)
{
    if (size < 2)
        return;

    if (size != cache.fftSize || width != cache.width)
        prepareFrequencySmoothing (cache, size, width);

    // A pass-through bin has b0 = 1, b1 = A1 = 0: it keeps its value and both states take it.
    const auto run = [&cache, powers] (int j, double& previousIn, double& previousOut) {
        const auto& c = cache.bins[std::size_t (j)];
        const double in = powers[j];
        previousOut = c.b1 * previousIn + c.b0 * in + c.A1 * previousOut;
        previousIn = in;
        powers[j] = previousOut;
    };

    const int bins = size / 2 + 1;
    double previousIn = powers[0], previousOut = powers[0];

    for (int j = 1; j < bins; ++j)
        run (j, previousIn, previousOut);

    // The way up starts as if bin 0's value continued below it; the way down starts from zero
    // power above the top bin.
    previousIn = previousOut = 0.0;

    for (int j = bins - 1; j >= 1; --j)
        run (j, previousIn, previousOut);
}
