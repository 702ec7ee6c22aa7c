#pragma once

#include <vector>

// Coefficients of smoothAcrossFrequency, kept by the caller between calls: one first-order
// low-pass per bin, rebuilt when the FFT size or the width changes.
struct FrequencySmoothingCache
{
    struct OnePole
    {
        double b0 = 1.0, b1 = 0.0, A1 = 0.0; // y = b0 x + b1 x1 + A1 y1; the default passes x
    };

    std::vector<OnePole> bins;
    int fftSize = -1;
    double width = 0.0;
};

// The first-order low-pass at `cutoff` (cycles per step), or pass-through at 0.5 and above.
FrequencySmoothingCache::OnePole onePoleLowPass (double cutoff) noexcept;

// Builds the cache for the size and width, so that a later smoothing with them allocates nothing.
void prepareFrequencySmoothing (FrequencySmoothingCache& cache, int fftSize, double width);

// Zero-phase smoothing of a power spectrum across frequency, in place: powers[0 .. fftSize / 2]
// run forwards and then backwards through a one-pole low-pass whose cutoff at bin j is
// 0.5 / (j * width) cycles per bin, a constant relative bandwidth of `width` in natural-log
// units of frequency (so the sample rate does not matter). Bins whose cutoff reaches 0.5 pass
// unchanged, and bin 0 is never changed. Allocates only when the cache is rebuilt.
void smoothAcrossFrequency (double* powers, int fftSize, double width, FrequencySmoothingCache& cache);
