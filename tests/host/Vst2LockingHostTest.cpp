#include "tests/host/RawVst2Effect.h"
#include "tests/support/RealtimeThread.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A VST 2.4 host that guards its transport with a lock of its own: its audio thread takes it in
// the time handler, and its user interface thread holds it around what it hands the plug-in, a
// session's state or a new rate while the audio runs, and around reading the parameters back. The interface allows both; neither thread may
// then wait for the other for good. A hang ends the test through the watchdog.
namespace
{
using namespace rawvst2;

constexpr int blockSize = 64;
constexpr int changes = 200;
constexpr int watchdogSeconds = 120;

// The flags of what the host's time tells: the transport plays; the tempo is valid.
constexpr std::int32_t transportPlaying = 1 << 1;
constexpr std::int32_t tempoValid = 1 << 10;

struct Case
{
    const char* what;
    bool changeRate; // otherwise restore states
    bool realtimeAudio;
};

class Vst2LockingHost : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override { ASSERT_NE (host.effect(), nullptr); }

    // The audio thread: blocks until told to stop, the time read under the transport lock, a
    // little apart as an audio device paces them.
    void playUntilStopped()
    {
        while (! stopping)
        {
            host.process (blockSize, blockSize, [] (int, int) { return 0.0; });
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    }

    Host host;
    std::mutex transport;
    TimeInfo time {};
    std::atomic<bool> stopping { false };
    std::atomic<long> blocks { 0 };
};

TEST_P (Vst2LockingHost, NeitherTheAudioNorTheUserInterfaceWaitsForGood)
{
    const auto& c = GetParam();

    host.setAnswer ([this] (const Callback& call) -> std::optional<std::intptr_t> {
        if (call.opcode != hostOp::getTime)
            return std::nullopt;

        const std::lock_guard<std::mutex> guard (transport);
        time.samplePos += blockSize;
        time.sampleRate = 48000.0;
        time.tempo = 120.0;
        time.flags = transportPlaying | tempoValid;
        return (std::intptr_t) &time;
    });

    host.resume (48000.0, blockSize);

    const auto states =
        std::vector<std::vector<char>> { productStateBlock (""),
                                         productStateBlock (R"(bandActive_1="1" bandGain_1="12" qualityParam="0")") };

    std::atomic<bool> refused { false };
    std::thread audio ([&] {
        if (! c.realtimeAudio)
            playUntilStopped();
        else if (! kzvtest::runOnRealtimeThread ([this] { playUntilStopped(); }))
            refused = true;
    });

    kzvtest::runUnderWatchdog ("a host holding its transport lock around its calls", watchdogSeconds, [&] {
        // The changes come while the audio runs.
        while (blocks.load() == 0 && ! refused)
            std::this_thread::yield();

        for (int change = 0; change < changes && ! refused; ++change)
        {
            const std::lock_guard<std::mutex> guard (transport);

            if (c.changeRate)
            {
                host.dispatch (op::setSampleRate, 0, 0, nullptr, change % 2 == 0 ? 44100.0f : 48000.0f);
            }
            else
            {
                auto copy = states[(size_t) change % 2];
                host.dispatch (op::setChunk, 0, (std::intptr_t) copy.size(), copy.data());
            }

            // The host shows the plug-in's parameters again.
            for (int parameter = 0; parameter < host.effect()->numParams; ++parameter)
            {
                char text[256] = {};
                host.dispatch (op::getParamDisplay, parameter, 0, text);
            }
        }

        stopping = true;
        audio.join();
    });

    if (refused)
        GTEST_SKIP() << "the system refuses a real-time thread";
}

INSTANTIATE_TEST_SUITE_P (Changes, Vst2LockingHost,
                          testing::Values (Case { "Restore", false, false }, Case { "RestoreRealtime", false, true },
                                           Case { "Rate", true, false }, Case { "RateRealtime", true, true }),
                          [] (const testing::TestParamInfo<Case>& param) { return std::string (param.param.what); });
} // namespace
