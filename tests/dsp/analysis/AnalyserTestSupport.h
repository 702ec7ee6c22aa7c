#pragma once

#include "dsp/analysis/SpectrumAnalyser.h"

#include <cmath>
#include <random>

// Signals and feeds shared by the analyser tests.
namespace analyser_test
{
constexpr double twoPi = 6.283185307179586476925;

// A sine that sits exactly on FFT bin `bin` of the analyser's current size.
struct BinSine
{
    double amplitude;
    double cyclesPerSample;
    long position = 0;

    BinSine (double amp, int bin, int fftSize) : amplitude (amp), cyclesPerSample (double (bin) / fftSize) {}

    float next() noexcept { return float (amplitude * std::sin (twoPi * cyclesPerSample * double (position++))); }
};

// Pink noise: white noise through a filter whose response falls 3 dB per octave within
// +-0.05 dB from about 9 Hz up at 44.1 kHz (a well-known set of six one-pole sections).
class PinkNoise
{
public:
    explicit PinkNoise (unsigned seed) : rng (seed) {}

    float next() noexcept
    {
        const double white = dist (rng);
        b[0] = 0.99886 * b[0] + white * 0.0555179;
        b[1] = 0.99332 * b[1] + white * 0.0750759;
        b[2] = 0.96900 * b[2] + white * 0.1538520;
        b[3] = 0.86650 * b[3] + white * 0.3104856;
        b[4] = 0.55000 * b[4] + white * 0.5329522;
        b[5] = -0.7616 * b[5] - white * 0.0168980;
        const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
        b[6] = white * 0.115926;
        return float (pink * 0.05);
    }

private:
    std::mt19937 rng;
    std::normal_distribution<double> dist { 0.0, 1.0 };
    double b[7] {};
};

// The combined feed of the engines: one push, then advance by one sample.
template <typename Left, typename Right>
void feedPairs (SpectrumAnalyser& analyser, Left& left, Right& right, long samples)
{
    for (long i = 0; i < samples; ++i)
    {
        analyser.pushSamplePair (left.next(), right.next());
        analyser.advance (1);
    }
}

template <typename Source>
void feedMono (SpectrumAnalyser& analyser, Source& source, long samples)
{
    for (long i = 0; i < samples; ++i)
    {
        analyser.pushSample (source.next());
        analyser.advance (1);
    }
}

struct Silence
{
    float next() const noexcept { return 0.0f; }
};

inline double powerOfDecibels (double db)
{
    return std::pow (10.0, db / 10.0);
}
} // namespace analyser_test
