#include "tests/host/RawVst2Effect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

// A VST2 host that only plays, with no editor open and no call of its own besides its blocks, as
// while its automation switches what sets the latency: it hears of each change of the latency
// within a few of its blocks, with the new latency in the effect, on the one thread it gives the
// plug-in. Until it hears, it compensates the old latency and the track is out of time.
namespace
{
using namespace rawvst2;

constexpr int fixedLatency = 137;
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

// Blocks from the one after which the host could see the new latency in the effect to the one
// after which it was told, at most.
constexpr int blocksToTell = 3;

// A block's worth of real time, so that the plug-in's own message thread, which takes the change
// from the automation, runs beside the blocks as beside a host's.
void playBlock (Host& host)
{
    host.process (blockSize, blockSize, [] (int, int) { return 0.0; });
    std::this_thread::sleep_for (std::chrono::microseconds ((long) (1.0e6 * blockSize / sampleRate)));
}

std::optional<HostCall> latencyToldSince (const Host& host, std::size_t from, std::int32_t latency)
{
    const auto calls = host.calls();

    for (auto i = from; i < calls.size(); ++i)
        if (calls[i].opcode == hostOp::ioChanged && calls[i].initialDelay == latency)
            return calls[i];

    return std::nullopt;
}

TEST (Vst2LatencyChange, ReachesAHostThatOnlyPlaysWithinAFewBlocks)
{
    Host host;
    ASSERT_NE (host.effect(), nullptr);
    host.resume (sampleRate, blockSize);
    playBlock (host);

    const auto audioThread = std::this_thread::get_id();

    for (int change = 0; change < 4; ++change)
    {
        SCOPED_TRACE ("change " + std::to_string (change));
        const auto before = host.effect()->initialDelay;
        const auto callsBefore = host.callCount();

        // The automation, between two blocks on the audio thread.
        host.effect()->setParameter (host.effect(), fixedLatency, change % 2 == 0 ? 0.0f : 1.0f);

        // Some time passes before the plug-in has the new latency; from then on a few blocks.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        std::optional<int> seenAt;
        std::optional<HostCall> told;

        for (int block = 0; ! told && (! seenAt || block <= *seenAt + blocksToTell); ++block)
        {
            ASSERT_LT (std::chrono::steady_clock::now(), giveUp) << "the latency never changed";
            playBlock (host);

            const auto latency = host.effect()->initialDelay;

            if (! seenAt && latency != before)
                seenAt = block;

            if (seenAt)
                told = latencyToldSince (host, callsBefore, latency);
        }

        ASSERT_TRUE (told.has_value()) << "the host was not told of the latency " << host.effect()->initialDelay
                                       << " within " << blocksToTell << " blocks";
        EXPECT_EQ (told->thread, audioThread);
    }
}
} // namespace
