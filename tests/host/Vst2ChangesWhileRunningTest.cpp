#include "RawVst2Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

// A host that lets its audio thread run while another thread of its own changes the rate or the
// largest block size, as a user who changes the audio device's settings during playback makes it
// do. The plug-in is prepared again for each change; the audio thread must never meet a buffer or
// a setting that is being replaced, and between changes the plug-in sounds as it should: with
// every band at rest, the input delayed by the latency it reports.
namespace
{
using namespace rawvst2;
using Clock = std::chrono::steady_clock;

constexpr int blockSize = 256;
constexpr double amplitude = 0.25;

// Cycles per frame: no whole number of frames holds a whole number of periods, so no output frame
// of the tone is zero by chance.
constexpr double cyclesPerFrame = 0.0213;

// Frames after a change before the output is compared: the engine starts from silence, its
// oversampling filters need their length to settle on the tone.
constexpr int settleFrames = 2048;

// Float output against a double tone: a few units of single precision's last place.
constexpr double tolerance = 1.0e-5;

double tone (std::int64_t frame)
{
    return frame < 0 ? 0.0 : amplitude * std::sin (2.0 * 3.14159265358979323846 * cyclesPerFrame * (double) frame);
}

// How long each case runs: a few seconds in the suite; KZV_CHANGE_RACE_SECONDS asks for longer
// runs by hand.
double secondsPerCase()
{
    if (const char* text = std::getenv ("KZV_CHANGE_RACE_SECONDS"))
        if (const double seconds = std::atof (text); seconds > 0.0)
            return seconds;

    return 3.0;
}

struct Case
{
    const char* what;
    bool changeRate;
    bool changeBlockSize;
};

// What the audio thread saw.
struct Playback
{
    std::int64_t blocks = 0;
    std::int64_t framesCompared = 0;
    std::int64_t framesWrong = 0;
    std::int64_t nonFiniteFrames = 0;
    std::int64_t blocksDuringChanges = 0;
    double largestError = 0.0;
    std::int64_t firstWrongFrame = -1;
};

class Vst2ChangesWhileRunning : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_NE (host.effect(), nullptr);
        host.resume (48000.0, 1024);
        publishLatency();
    }

    void publishLatency() { latency.store (host.effect()->initialDelay); }

    // The host's audio thread: blocks of the tone on the main input, silence on the side chain,
    // until told to stop.
    Playback play()
    {
        Effect* const effect = host.effect();
        const int inputs = effect->numInputs;
        const int outputs = effect->numOutputs;
        std::vector<std::vector<float>> in ((size_t) inputs, std::vector<float> (blockSize));
        std::vector<std::vector<float>> out ((size_t) outputs, std::vector<float> (blockSize));
        std::vector<float*> inPointers, outPointers;

        for (auto& channel : in)
            inPointers.push_back (channel.data());

        for (auto& channel : out)
            outPointers.push_back (channel.data());

        Playback result;
        std::int64_t frame = 0;
        std::uint64_t lastGeneration = generation.load();
        std::int64_t framesSinceChange = 0;

        while (! stop.load (std::memory_order_relaxed))
        {
            for (int i = 0; i < blockSize; ++i)
                in[0][(size_t) i] = in[1][(size_t) i] = (float) tone (frame + i);

            // Read around the block: a block during which no change ran, after a completed one.
            // The latency is read before the closing generation, so that a change begun after
            // the block cannot lend it its own latency unnoticed.
            const std::uint64_t before = generation.load();
            effect->processReplacing (effect, inPointers.data(), outPointers.data(), blockSize);
            const int delay = latency.load();
            const std::uint64_t after = generation.load();

            const bool steady = before == after && before % 2 == 0;

            if (before != lastGeneration || ! steady)
                framesSinceChange = 0;

            lastGeneration = after;

            if (! steady)
                ++result.blocksDuringChanges;

            for (int c = 0; c < outputs; ++c)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const float sample = out[(size_t) c][(size_t) i];

                    if (! std::isfinite (sample))
                    {
                        ++result.nonFiniteFrames;
                        continue;
                    }

                    if (! steady || framesSinceChange + i < delay + settleFrames)
                        continue;

                    const double error = std::abs ((double) sample - tone (frame + i - delay));
                    ++result.framesCompared;

                    if (error > result.largestError)
                        result.largestError = error;

                    if (error > tolerance)
                    {
                        if (result.firstWrongFrame < 0)
                            result.firstWrongFrame = frame + i;

                        ++result.framesWrong;
                    }
                }
            }

            if (steady && framesSinceChange + blockSize > delay + settleFrames)
                ++comparedBlocks;

            frame += blockSize;
            framesSinceChange += blockSize;
            ++result.blocks;
        }

        return result;
    }

    Host host;
    std::atomic<std::uint64_t> generation { 0 }; // odd while a change runs
    std::atomic<int> latency { 0 };
    std::atomic<bool> stop { false };
    std::atomic<std::int64_t> comparedBlocks { 0 }; // blocks compared with the tone
};
} // namespace

TEST_P (Vst2ChangesWhileRunning, TheAudioThreadPlaysOnThroughEveryChange)
{
    const auto& c = GetParam();
    Playback playback;
    std::thread audio ([&] { playback = play(); });

    const auto end = Clock::now() + std::chrono::duration<double> (secondsPerCase());
    int changes = 0;
    std::chrono::duration<double, std::milli> changing {}, longestChange {};

    for (bool high = false; Clock::now() < end; high = ! high)
    {
        const auto start = Clock::now();
        generation.fetch_add (1);

        if (c.changeRate)
            host.dispatch (op::setSampleRate, 0, 0, nullptr, high ? 48000.0f : 44100.0f);

        if (c.changeBlockSize)
            host.dispatch (op::setBlockSize, 0, high ? 1024 : 512);

        publishLatency();
        generation.fetch_add (1);
        ++changes;

        // A host whose audio runs in real time hears silence for as long as a change takes.
        const auto took = Clock::now() - start;
        changing += took;
        longestChange = std::max<std::chrono::duration<double, std::milli>> (longestChange, took);

        // The audio plays on for a while, and at least until a block has settled and been
        // compared, however slowly it runs (under a sanitiser a change takes far longer).
        const auto compared = comparedBlocks.load();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));

        while (comparedBlocks.load() == compared && Clock::now() < end)
            std::this_thread::yield();
    }

    stop = true;
    audio.join();

    std::cout << "[ changes ] " << changes << ", " << changing.count() / std::max (1, changes) << " ms each (longest "
              << longestChange.count() << " ms); " << playback.blocks << " blocks, " << playback.blocksDuringChanges
              << " of them during a change; " << playback.framesCompared << " frames compared, largest error "
              << playback.largestError << std::endl;

    EXPECT_EQ (playback.nonFiniteFrames, 0);
    EXPECT_EQ (playback.framesWrong, 0) << "first at frame " << playback.firstWrongFrame << ", largest error "
                                        << playback.largestError;

    // The audio ran on during the changes, and after each it settled and was compared (the last
    // change may have met the end).
    EXPECT_GT (changes, 20);
    EXPECT_GT (playback.blocksDuringChanges, 0);
    EXPECT_GE (comparedBlocks.load(), changes - 1);
}

INSTANTIATE_TEST_SUITE_P (Changes, Vst2ChangesWhileRunning,
                          testing::Values (Case { "Rate", true, false }, Case { "BlockSize", false, true },
                                           Case { "Both", true, true }),
                          [] (const testing::TestParamInfo<Case>& param) { return std::string (param.param.what); });
