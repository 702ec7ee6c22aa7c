/*
 * Builds the signals the tests feed in: seeded noise, stereo frames from two channels, and a unit
 * impulse.
 */
#pragma once

#include "dsp/core/Frame.h"

#include <random>
#include <vector>

// Reproducible test signals.
inline std::vector<double> noiseSignal (int length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<double> signal ((size_t) length);

    for (auto& sample : signal)
        sample = distribution (generator);

    return signal;
}

inline std::vector<StereoFrame> stereoSignal (const std::vector<double>& left, const std::vector<double>& right)
{
    // The left channel sets the length, so right must be at least as long.
    std::vector<StereoFrame> frames (left.size());

    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = StereoFrame { left[i], right[i] };

    return frames;
}

inline std::vector<double> impulse (int length)
{
    std::vector<double> signal ((size_t) length, 0.0);
    // Needs a length of at least 1.
    signal[0] = 1.0;
    return signal;
}
