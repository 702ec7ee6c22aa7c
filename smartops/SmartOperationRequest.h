#pragma once

#include <array>

// The parameters of one run of a smart operation, as the panel sets them: a block of 37
// doubles, always copied as a whole.
//
//  0      lowest frequency (Hz) of the operating range
//  1      highest frequency (Hz)
//  2      amount, -1 to 1 (a negative amount inverts the result)
//  3      match loudness: 1 when on, else 0
//  4..36  one value per target, 1 when the operation may change it, else 0; the product uses
//         the first nine (bands I to VI, the wide band, high-pass, low-pass)
struct SmartOperationRequest
{
    static constexpr int valueCount = 37;
    static constexpr int lowestFrequency = 0;
    static constexpr int highestFrequency = 1;
    static constexpr int amount = 2;
    static constexpr int matchLoudness = 3;
    static constexpr int firstTarget = 4;
    static constexpr int targetCount = valueCount - firstTarget;

    std::array<double, valueCount> values {};

    double& operator[] (int index) noexcept { return values[(std::size_t) index]; }
    double operator[] (int index) const noexcept { return values[(std::size_t) index]; }

    double& target (int index) noexcept { return values[(std::size_t) (firstTarget + index)]; }
    double target (int index) const noexcept { return values[(std::size_t) (firstTarget + index)]; }
};
