#include "dsp/dynamics/LoudnessLanes.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/LoudnessMatcher.h"
#include "dsp/filters/FilterDesigns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

void loadSection (const BiquadSection<StereoFrame>& section, double* coefficients)
{
    const double values[5] = { section.b0, section.b1, section.b2, section.A1, section.A2 };
    std::memcpy (coefficients, values, sizeof (values));
}

// Both detectors and the gain smoother as a prepared and reset matcher has them, with the
// smoother settled on unity.
LoudnessLanes preparedLanes()
{
    LoudnessDetector<StereoFrame> detector;
    detector.prepare (rate);
    LoudnessLanes lanes {};
    loadSection (detector.highShelf, lanes.sections[0]);
    loadSection (detector.highPass, lanes.sections[1]);
    loadSection (detector.powerSmoother, lanes.sections[2]);

    const auto smoother = designLowPass2 ((1.0 / 3.0) / rate, 0.5);
    const double coefficients[5] = { smoother.b0, smoother.b1, smoother.b2, smoother.A1, smoother.A2 };
    std::memcpy (lanes.smoother, coefficients, sizeof (coefficients));
    const double steady = (smoother.b0 + smoother.b1 + smoother.b2) / (1.0 - smoother.A1 - smoother.A2);
    const double state[4] = { 1.0, 1.0, steady, steady };
    std::memcpy (lanes.smootherState, state, sizeof (state));
    lanes.running = 1.0;
    lanes.threshold = gainMinus60Db;
    return lanes;
}

// Signals that swell from about -70 dB through the floor to -50 dB and back while a tremolo
// swings them through it again and again, the processed one a little behind and with another
// tone: the ratios are taken on some frames of a group and not on others.
StereoFrame dryFrame (int i)
{
    const double swell = std::pow (10.0, -3.5 + 1.0 * std::sin (2.0 * pi * 3.0 * i / rate))
                         * (1.0 + 0.9 * std::sin (2.0 * pi * 40.0 * i / rate));
    return StereoFrame { swell * std::sin (i * 0.0131), swell * std::sin (i * 0.271 + 1.0) };
}

StereoFrame processedFrame (int i)
{
    const StereoFrame dry = dryFrame (i + 301);
    return StereoFrame { 1.1 * dry[0] + 1e-4 * std::sin (i * 0.5), 0.9 * dry[1] };
}

bool sameBits (const LoudnessLanes& a, const LoudnessLanes& b)
{
    return std::memcmp (&a, &b, sizeof (LoudnessLanes)) == 0;
}
} // namespace

// The 512-bit build of the stereo step keeps every state, the held input and the gain smoother
// bit for bit as the 256-bit one does, in blocks of every length from 1 to 37 frames (the short
// blocks take the unskewed path, the others end in every phase of a group).
TEST (LoudnessLanes, WideRegistersKeepTheNarrowFormsStates)
{
    if (! kzv::dsp::cpuHasAvx512())
        GTEST_SKIP() << "no AVX-512";

    LoudnessLanes narrow = preparedLanes();
    LoudnessLanes wide = narrow;
    std::vector<StereoFrame> dry, processed;
    int taken = 0, held = 0;

    for (int start = 0, block = 0; start < (int) (0.5 * rate); ++block)
    {
        const int count = block % 37 + 1;
        dry.resize ((size_t) count);
        processed.resize ((size_t) count);

        for (int i = 0; i < count; ++i)
        {
            dry[(size_t) i] = dryFrame (start + i);
            processed[(size_t) i] = processedFrame (start + i);
        }

        const double before = narrow.running;
        matchLoudnessAvx2 (narrow, dry.data(), processed.data(), count);
        matchLoudnessAvx512 (wide, dry.data(), processed.data(), count);
        ASSERT_TRUE (sameBits (narrow, wide)) << "block " << block << " at frame " << start;

        (narrow.running != before ? taken : held)++;

        start += count;
    }

    // Both the taken and the held ratios were reached.
    EXPECT_GT (taken, 50);
    EXPECT_GT (held, 50);
}
