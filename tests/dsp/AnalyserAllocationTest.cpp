/*
 * Checks that a prepared analyser works without the heap. The global new and delete are replaced
 * by versions over malloc and free, and each new passes through one function that counts while a
 * scope object is alive. One test proves that the counter sees an allocation, the other expects
 * none from the analyser's calls.
 */
#include "dsp/SpectrumAnalyser.h"

#include "AnalyserTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

// Counts heap allocations made by the calling thread while `counting` is set, through the
// replaceable global allocation functions (this program's only replacement).
namespace
{
// Being per thread, the flag and the count need no lock, and allocations on other threads cannot
// disturb a test.
thread_local bool counting = false;
thread_local long allocations = 0;

// A size of 0 becomes 1 because malloc may answer 0 with null, which would be taken for failure
// below. Over-aligned sizes are rounded up: 100 bytes at alignment 64 give (100 + 63) / 64 * 64 =
// 128.
void* allocate (std::size_t size, std::size_t alignment)
{
    if (counting)
        ++allocations;

    // aligned_alloc wants a multiple of the alignment; plain requests keep their exact size so
    // that memory checkers still see every overrun.
    void* p = alignment <= alignof (std::max_align_t)
                ? std::malloc (size == 0 ? 1 : size)
                : std::aligned_alloc (alignment, (std::max<std::size_t> (size, 1) + alignment - 1) / alignment * alignment);

    if (p == nullptr)
        throw std::bad_alloc();

    return p;
}

struct CountAllocations
{
    // Scopes must not nest on one thread: an inner one would zero the outer's count and switch
    // counting off when it ends.
    CountAllocations() { allocations = 0; counting = true; }
    ~CountAllocations() { counting = false; }
    long count() const { return allocations; }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size, alignof (std::max_align_t)); }
void* operator new[] (std::size_t size) { return allocate (size, alignof (std::max_align_t)); }
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, std::size_t (a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, std::size_t (a)); }
// free takes memory from both malloc and aligned_alloc, so every form of delete can ignore size
// and alignment.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

using namespace analyser_test;

TEST (SpectrumAnalyserAllocation, CounterSeesAllocations)
{
    CountAllocations scope;
    std::vector<double> v (10);
    // Without this check, a count of zero in the next test could also mean that the replacements
    // are not in use.
    EXPECT_GT (scope.count(), 0);
}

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

    // Counting starts only here, after prepare and the buffers, which may allocate.
    CountAllocations scope;

    feedPairs (analyser, left, right, 48000);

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
    // Read before the resets, so that they cannot affect the number checked at the end.
    const double frames = analyser.getFrameCount();
    analyser.resetAccumulation();
    analyser.reset();
    analyser.getNewestFrame (1);

    EXPECT_EQ (scope.count(), 0);
    // Frames were really completed, so the zero above does not come from an idle analyser.
    EXPECT_GT (frames, 10.0);
}
