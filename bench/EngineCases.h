#pragma once

#include "dsp/engine/EngineFront.h"

#include <cmath>
#include <random>
#include <vector>

// The engine configurations the engine benchmark times and the null check renders:
//   C0 flat; C1 six static bells; C2 C1 + 48 dB/oct high- and low-pass; C3 C1 + 120 dB/oct cuts;
//   C4 six dynamic bands + wide-band dynamics; C5 C4 + lookahead + external side chain + analyser.
// The null check adds cases that reach the other paths:
//   C6 the heaviest setting: six dynamic bands "Below T" + wide band, lookahead everywhere,
//      "Surgical", 120 dB/oct cuts, "Dual Mono";
//   C7 C4 with host bypass from a quarter to three fifths of the programme (the loudness-matched
//      bypass and its crossfades), "Int SC (Flat)" and the detectors linked as in "Stereo";
//   C8 C5 through the mono engine ("Sum"), with output gain, dry mix and the fixed latency;
//   C9 flat, then one bell switched on at a quarter of the programme, set to 0 dB at a half and
//      switched off at three quarters (the engine's paths in and out of a flat bank);
//   C10 C4 "Below T" at ratios that are not whole (1.5 and 0.7 alternating, 2.5 on the wide band),
//      so that the curve's power law needs powers;
//   C11 six bands switched on, four of them at 0 dB without dynamics, and bands 0 and 3 dynamic
//      (80 Hz +6 dB, 2 kHz -6 dB), the wide band static; the 700 Hz band goes to +6 dB at half
//      the programme (bands at the wide gain and their way back in); C12 C11 without dynamics;
//      C13 C11 "Surgical";
//   C14 one dynamic bell alone (1 kHz, 0 dB, "Above T" at -40 dB and ratio 2, attack 10 ms, static
//      release 80 ms, "Int SC (Flat)", no fixed latency) through the mono engine ("Sum"); C15 the
//      same in stereo (a detector and its meters with no others beside them).
namespace bench
{
constexpr int benchmarkConfigurationCount = 6;
constexpr int engineCaseCount = 16;

// Noise with a slow swell and 20 ms bursts (at 48 kHz), about -12 dBFS, so the dynamics keep
// moving.
inline std::vector<StereoFrame> programme (unsigned seed, int length)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<StereoFrame> frames ((size_t) length);
    double left = 0.0, right = 0.0;

    for (int i = 0; i < length; ++i)
    {
        // A gentle low-pass tilts the noise towards the lows, as in music.
        left = 0.7 * left + 0.3 * distribution (generator);
        right = 0.7 * right + 0.3 * distribution (generator);
        const double swell = 0.25 * (0.6 + 0.4 * std::sin (i * 3.0e-4)) * ((i / 960) % 2 == 0 ? 1.0 : 0.3);
        frames[(size_t) i] = StereoFrame { swell * left, swell * right };
    }

    return frames;
}

inline ChannelMode channelModeOf (int configuration)
{
    return configuration == 6                          ? ChannelMode::dualMono
           : configuration == 8 || configuration == 14 ? ChannelMode::sum
                                                       : ChannelMode::stereo;
}

inline AnalyserMode analyserModeOf (int configuration)
{
    return configuration == 5 || configuration == 8 ? AnalyserMode::input : AnalyserMode::off;
}

// Whether the host bypasses the engine at frame i of a programme of the given length.
inline bool hostBypassAt (int configuration, int i, int length)
{
    return configuration == 7 && i >= length / 4 && i < length * 3 / 5;
}

// C14 and C15: one dynamic bell alone.
inline void configureOneBell (EngineFront& front, int configuration, double rate)
{
    front.setChannelMode (channelModeOf (configuration));
    front.setFixedLatency (false);
    front.setSidechainMode (SidechainMode::internalFlat);
    const double f = 1000.0 / rate;
    front.setBandParameters (0, { f, 1.41, BandType::bell, 1.0, f, 1.41, SidechainLink::linked, 0.01 });
    front.setBandDynamics (0, { 2.0, false, 10.0, 80.0, ReleaseType::staticRelease, Direction::above });
    front.setBandMode (0, { true, DynamicsMode::on, true, false });
}

// Configures a prepared engine front for the configuration at the rate.
inline void configure (EngineFront& front, int configuration, double rate)
{
    if (configuration >= 14)
    {
        configureOneBell (front, configuration, rate);
        return;
    }

    const bool bandsOn = (configuration >= 1 && configuration <= 8) || configuration >= 10;
    const bool powerLaw = configuration == 10;
    const bool unityBands = configuration >= 11;
    const bool dynamic = (configuration >= 4 && configuration <= 8) || powerLaw;
    const bool someDynamic = configuration == 11 || configuration == 13;
    const bool lookahead = configuration == 5 || configuration == 6 || configuration == 8;
    const bool heaviest = configuration == 6;
    const bool external = configuration == 5 || configuration == 8;
    const double frequencies[] = { 80.0, 250.0, 700.0, 2000.0, 5000.0, 12000.0 };
    const auto direction = heaviest || powerLaw ? Direction::below : Direction::above;

    // The benchmark's configurations keep the engine's own channel set-up (stereo, unlinked).
    if (configuration >= 6 && configuration <= 9)
        front.setChannelMode (channelModeOf (configuration));

    front.setFixedLatency (configuration == 8);
    front.setSidechainMode (external             ? SidechainMode::external
                            : configuration == 7 ? SidechainMode::internalFlat
                                                 : SidechainMode::internal);

    if (heaviest || configuration == 13)
        front.setFilterMode (FilterMode::surgical);

    if (configuration == 8)
        front.setOutputGainAndDryMix (0.8, 0.3);

    for (int band = 0; band < 6; ++band)
    {
        const double f = frequencies[band] / rate;
        const bool real = ! unityBands || band == 0 || band == 3;
        const double gain = ! real ? 1.0 : band % 2 == 0 ? 2.0 : 0.5;
        const bool bandDynamic = dynamic || (someDynamic && real);
        front.setBandParameters (band, { f, 1.2, BandType::bell, gain, f, 1.2, SidechainLink::linked, 0.05 });
        const double ratio = powerLaw ? (band % 2 == 0 ? 1.5 : 0.7) : 3.0;
        front.setBandDynamics (band, { ratio, false, 5.0, 80.0, ReleaseType::dynamicRelease, direction });
        front.setBandMode (band, { bandsOn, bandDynamic ? DynamicsMode::on : DynamicsMode::off, true, lookahead });
    }

    front.setBandDynamics (wideBand,
                           { powerLaw ? 2.5 : 2.0, false, 10.0, 150.0, ReleaseType::staticRelease, direction });
    front.setWideBand (1.0, 0.1);
    front.setBandMode (wideBand, { true, dynamic ? DynamicsMode::on : DynamicsMode::off, true, lookahead });

    const bool cuts = configuration == 2 || configuration == 3 || heaviest;
    const int slope = configuration == 2 ? 48 : 120;
    front.setHighPass (30.0 / rate, cuts, slope);
    front.setLowPass (18000.0 / rate, cuts, slope);
}
} // namespace bench

namespace bench
{
// The settings that change while the programme runs, applied before the block starting at
// frame i.
inline void changeAt (EngineFront& front, int configuration, int i, int length, double rate)
{
    if (configuration >= 11 && configuration <= 13 && i == length / 2 / 32 * 32)
    {
        const double f = 700.0 / rate;
        front.setBandParameters (2, { f, 1.2, BandType::bell, 2.0, f, 1.2, SidechainLink::linked, 0.05 });
    }

    if (configuration != 9)
        return;

    const double f = 700.0 / rate;
    const BandSettings bell { f, 1.2, BandType::bell, 2.0, f, 1.2, SidechainLink::linked, 0.05 };

    if (i == length / 4 / 32 * 32)
    {
        front.setBandParameters (2, bell);
        front.setBandMode (2, { true, DynamicsMode::off, true, false });
    }
    else if (i == length / 2 / 32 * 32)
    {
        auto unity = bell;
        unity.gain = 1.0;
        front.setBandParameters (2, unity);
    }
    else if (i == length * 3 / 4 / 32 * 32)
    {
        front.setBandMode (2, { false, DynamicsMode::off, true, false });
    }
}
} // namespace bench
