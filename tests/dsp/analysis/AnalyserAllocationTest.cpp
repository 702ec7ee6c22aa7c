/*
 * Runs a prepared analyser through feeding, reading and resetting while a scope counts heap use,
 * and expects neither allocations nor deallocations.
 */
#include "dsp/analysis/SpectrumAnalyser.h"

#include "tests/dsp/analysis/AnalyserTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace analyser_test;

// Everything the audio thread and the readers call between blocks runs without the heap.
TEST (SpectrumAnalyserAllocation, NothingIsAllocatedAfterPrepare)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);

    std::vector<double> frequencies (400), levels (400), bands (49);
    PinkNoise left (1), right (2);
    StereoBlock stereo;
    MonoBlock mono;
    stereo.count = mono.count = 32;

    // Opened after prepare and the buffers, whose own allocations must not count.
    const ScopedAllocationCount scope;

    feedPairs (analyser, left, right, 48000);

    // Each pass advances 64 samples, so the loop covers 192000 samples, or 4 s at 48 kHz.
    for (int b = 0; b < 3000; ++b)
    {
        for (int i = 0; i < 32; ++i)
        {
            stereo[i] = StereoFrame { left.next(), right.next() };
            mono[i] = left.next();
        }

        analyser.pushStereoBlock (stereo);
        analyser.advance (32);
        analyser.pushMonoBlock (mono);
        analyser.advance (32);
    }

    analyser.takeFrameCompleted();
    analyser.setSpeed (0.9424777960769379, true);
    analyser.getSpectrum (frequencies.data(), levels.data());
    analyser.getAverageBandSpectrum (bands.data());
    analyser.getBandStatistics (bands.data(), true);
    analyser.getBandStatistics (bands.data(), false);
    const double frames = analyser.getFrameCount();
    analyser.resetAccumulation();
    analyser.reset();
    analyser.getNewestFrame (1);

    EXPECT_EQ (scope.allocations(), 0);
    // Memory released during the calls would fail here even if nothing new was allocated.
    EXPECT_EQ (scope.deallocations(), 0);
    // Guards against passing with an analyser that completed hardly any frames.
    EXPECT_GT (frames, 10.0);
}
