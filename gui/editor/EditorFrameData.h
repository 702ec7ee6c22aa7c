#pragma once

#include <array>
#include <cmath>

// What the product editor's frame tick keeps of the processor between frames: the display's
// frequency grid, the curves and levels last received and the states they depend on.
//
// Threads: the message thread only.
struct EditorFrameData
{
    static constexpr int displayPoints = 512;
    static constexpr int analyserPoints = 400;
    static constexpr int analysisBands = 49;
    static constexpr int levelBands = 7; // bands I..VI, then the wide band

    // Received curves and levels in dB are kept in this range; a value that is not a number
    // reads as the floor, so that one bad point never makes the display refuse a whole curve.
    static constexpr double floorDb = -200.0;
    static constexpr double ceilingDb = 200.0;

    std::array<double, displayPoints> displayFrequencies {};
    std::array<double, analyserPoints> analyserFrequencies {};
    std::array<int, analyserPoints> analyserToDisplayIndex {};
    std::array<double, analysisBands> analysisBandFrequencies {};
    std::array<double, analysisBands> learnedLevels {};
    std::array<double, analysisBands> referenceLevels {};
    std::array<double, analysisBands> eqCurveBands {};

    std::array<double, displayPoints> eqCurve {};
    std::array<double, displayPoints> dynamicEqCurve {};
    std::array<double, displayPoints> dynamicGainCurve {};
    bool eqCurveChanged = false;
    bool dynamicGainCurveChanged = false;

    std::array<double, analyserPoints> analyserLevels {};
    std::array<double, analyserPoints> shownAnalyserLevels {};

    bool dynamicsActive = false;
    int analyserMode = 0; // 0 In, 1 Out, 2 SC, 3 Off, 4 display hidden
    bool learnCaptureOn = false;

    std::array<double, levelBands> bandDetectorLevels {};
    std::array<double, levelBands> bandDynamicGains {};
    double loudnessMatchDb = 0.0;

    std::array<int, 6> bandDynModes {}; // 0 Off, 1 On, 2 Sticky

    EditorFrameData() { analyserLevels.fill (floorDb); }

    static double limitDb (double db) noexcept
    {
        if (std::isnan (db))
            return floorDb;

        return db < floorDb ? floorDb : (db > ceilingDb ? ceilingDb : db);
    }

    template <size_t n>
    static void limitDb (std::array<double, n>& values) noexcept
    {
        for (auto& v : values)
            v = limitDb (v);
    }

    // f(i) = 10 Hz x 4000^(i / 511): 10 Hz to 40 kHz, log-spaced.
    static double displayFrequency (int i) noexcept
    {
        return std::exp (std::log (10.0) + i / double (displayPoints - 1) * (std::log (40000.0) - std::log (10.0)));
    }

    // The display point nearest to hz; the lower index on a tie.
    int nearestDisplayIndex (double hz) const noexcept
    {
        int best = 0;

        for (int i = 1; i < displayPoints; ++i)
            if (std::abs (displayFrequencies[(size_t) i] - hz) < std::abs (displayFrequencies[(size_t) best] - hz))
                best = i;

        return best;
    }
};

// Level-ring positions (0..1) of the output, gain and threshold knobs for a level in dB.
inline float outGainRingPosition (double db) noexcept
{
    return db < -20.0 ? 0.0f : (db > 20.0 ? 1.0f : (float) ((db + 20.0) / 40.0));
}

inline float gainRingPosition (double db) noexcept
{
    return db < -18.0 ? 0.0f : (db > 18.0 ? 1.0f : (float) ((db + 18.0) / 36.0));
}

inline float thresholdRingPosition (double db) noexcept
{
    return db < -50.0 ? 0.0f : (db > 0.0 ? 1.0f : (float) ((db + 50.0) / 50.0));
}

// The edges in Hz of a band of centre f and quality q: geometric centre f, distance 2f / q.
struct BandEdges
{
    double lower = 0.0, upper = 0.0;
};

inline BandEdges bandEdges (double f, double q) noexcept
{
    const double w = 2.0 * f / q;
    const double upper = (w + std::sqrt (4.0 * f * f + w * w)) / 2.0;
    return { upper - w, upper };
}
