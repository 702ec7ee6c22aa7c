#pragma once

#include <array>
#include <cstddef>

// The equaliser's band layout and every mode its settings choose, defined once for the engine
// and for the code that sets it. A mode's numbers are the values of its parameter's choice list,
// which presets and sessions store: never renumber them. modeCount<Mode> is the length of the
// list, so that the parameters can be checked against it.

// Six parametric bands, 0 to 5; wherever the bands and the wide band are listed together, the
// wide band comes last.
inline constexpr int bandCount = 6;
inline constexpr int wideBand = bandCount;
inline constexpr int bandSlotCount = bandCount + 1;

template <typename Mode>
inline constexpr int modeCount = 0;

// Every mode of a kind, in the order of their numbers.
template <typename Mode>
constexpr std::array<Mode, (std::size_t) modeCount<Mode>> allModes() noexcept
{
    std::array<Mode, (std::size_t) modeCount<Mode>> modes {};

    for (int i = 0; i < modeCount<Mode>; ++i)
        modes[(std::size_t) i] = static_cast<Mode> (i);

    return modes;
}

// "Low S", "Bell", "High S".
enum class BandType
{
    lowShelf,
    bell,
    highShelf
};

template <>
inline constexpr int modeCount<BandType> = 3;

// A band's dynamics: "Off", "On", "Sticky". The wide band's are "Off" or "On".
enum class DynamicsMode
{
    off,
    on,
    sticky
};

template <>
inline constexpr int modeCount<DynamicsMode> = 3;

// Where the gain changes, relative to the threshold: "Above T", "Below T".
enum class Direction
{
    above,
    below
};

template <>
inline constexpr int modeCount<Direction> = 2;

// "Static", "Dynamic": a dynamic release speeds up after transients.
enum class ReleaseType
{
    staticRelease,
    dynamicRelease
};

template <>
inline constexpr int modeCount<ReleaseType> = 2;

// The band and cut-filter designs ("Curves"): "Musical", "Surgical".
enum class FilterMode
{
    musical,
    surgical
};

template <>
inline constexpr int modeCount<FilterMode> = 2;

// "Eco", "Precise", "Insane", "Precise-", "Insane-": the modes with a trailing minus came later
// and follow the others.
enum class QualityMode
{
    eco,
    precise,
    insane,
    preciseMinus,
    insaneMinus
};

template <>
inline constexpr int modeCount<QualityMode> = 5;

// "Precise" and "Insane" proper, without the trailing minus: they run the analogue-style stages
// and always interpolate when oversampling.
constexpr bool isFullQuality (QualityMode mode) noexcept
{
    return mode == QualityMode::precise || mode == QualityMode::insane;
}

// "Mono", "Stereo", "Sum", "Diff", "Left", "Right", "Dual Mono", "Sum (SC: Diff)",
// "Diff (SC: Sum)".
enum class ChannelMode
{
    mono,
    stereo,
    sum,
    diff,
    left,
    right,
    dualMono,
    sumWithDiffSidechain,
    diffWithSumSidechain
};

template <>
inline constexpr int modeCount<ChannelMode> = 9;

// What the analyser hears: "Analyzer: In", "Analyzer: Out", "Analyzer: SC", "Analyzer: Off",
// "Display: Hidden" (off, with the display hidden as well).
enum class AnalyserMode
{
    input,
    output,
    sidechain,
    off,
    hidden
};

template <>
inline constexpr int modeCount<AnalyserMode> = 5;

// How fast the analyser's display follows: "Fast", "Normal", "Original".
enum class AnalyserSpeed
{
    fast,
    normal,
    original
};

template <>
inline constexpr int modeCount<AnalyserSpeed> = 3;

// What the band detectors hear: "Int SC" (the input, tilted), "Ext SC" (the side-chain input),
// "Int SC (Flat)" (the input as it is).
enum class SidechainMode
{
    internal,
    external,
    internalFlat
};

template <>
inline constexpr int modeCount<SidechainMode> = 3;

// A band's side-chain filter: "Unlinked" (its own frequency and Q) or "Linked" (the band's).
enum class SidechainLink
{
    unlinked,
    linked
};

template <>
inline constexpr int modeCount<SidechainLink> = 2;

// The cut filters' slopes, "6dB/oct" to "120dB/oct".
enum class CutSlope
{
    db6,
    db12,
    db18,
    db24,
    db48,
    db72,
    db96,
    db120
};

template <>
inline constexpr int modeCount<CutSlope> = 8;

// The slope in dB/oct; a value beyond the list counts as its nearest end.
constexpr int slopeDbPerOctave (CutSlope slope) noexcept
{
    constexpr int slopes[] = { 6, 12, 18, 24, 48, 72, 96, 120 };
    const int choice = static_cast<int> (slope);
    return slopes[choice < 0 ? 0 : (choice < modeCount<CutSlope> ? choice : modeCount<CutSlope> - 1)];
}
