#pragma once

#include "smartops/BandStatistics.h"

#include <array>

// Watches the gated band levels while the input is learned, one check per new set of levels,
// and raises two warnings for the panel:
//  - low variance: the loudest band of the previous check is above -40 dB and no band moved by
//    0.5 dB or more, for more than 60 consecutive checks (a constant test signal, a stopped
//    transport that holds its last block);
//  - no signal: the loudest band of the previous check is at or below -40 dB, raised on every
//    12th such check in a row.
// A check with signal that changes clears both.
class LearnSignalCheck
{
public:
    static constexpr double signalThreshold = -40.0; // dB
    static constexpr double lowVarianceStep = 0.5;   // dB
    static constexpr int lowVarianceChecks = 60;
    static constexpr int noSignalChecks = 12;

    using Levels = std::array<double, analysisBandCount>;

    // Both counts and both warnings cleared.
    void reset() noexcept;

    // One check: previous holds the levels of the previous check, next the new ones.
    void update (const Levels& previous, const Levels& next) noexcept;

    bool hasLowVarianceWarning() const noexcept { return lowVarianceWarning; }
    bool hasNoSignalWarning() const noexcept { return noSignalWarning; }
    int getLowVarianceCount() const noexcept { return lowVarianceCount; }
    int getNoSignalCount() const noexcept { return noSignalCount; }

    // The learned input is too low when its loudest gated band lies below -40 dB.
    static bool isTooLow (const Levels& gatedLevels) noexcept;

private:
    int lowVarianceCount = 0;
    int noSignalCount = 0;
    bool lowVarianceWarning = false;
    bool noSignalWarning = false;
};
