#pragma once

#include <cstdint>

// How the host values door reads its bytes (ByteReader: raw little-endian values, zero bits past
// the end), and how the seeds are written:
//
//   uint8   bus layout (index into the door's table, modulo its size)
//   double  sample rate        \ setRateAndBufferSizeDetails, then prepareToPlay
//   int32   maximum block size /
//   then up to maximumSteps steps, each a uint8 Step (modulo stepCount) and its values:
//     parameter      uint16 host index (modulo the count), float value: setValue as a host does
//     floatBlock     uint16 frames (modulo maximumFrames + 1), float level: processBlock
//     doubleBlock    uint16 frames, double level: processBlock in double precision
//     bypassedBlock  uint16 frames, float level: processBlockBypassed
//     prepare        double rate, int32 maximum block size: prepared again
//     nonRealtime    uint8, bit 0: setNonRealtime
//     release        nothing: releaseResources
// A block holds a square wave of the level on every channel.
namespace hostValuesInput
{
enum class Step : uint8_t
{
    parameter,
    floatBlock,
    doubleBlock,
    bypassedBlock,
    prepare,
    nonRealtime,
    release
};

constexpr int stepCount = 7;
constexpr int maximumSteps = 64;
constexpr int maximumFrames = 8192;
} // namespace hostValuesInput
