#pragma once

// Whether the engine's wide-vector paths run: four-lane AVX code (without FMA) where the CPU
// and the operating system support it, checked once when the program starts. Every wide path
// computes exactly what its two-lane SSE2 form computes, lane by lane in the same order, so
// the choice changes the speed and never the result; tests and the null check turn it off to
// compare both.
namespace wideVectors
{
bool available() noexcept;

// Relaxed reads: the flag is set at start-up, or by a test between blocks.
bool enabled() noexcept;

// Turning on takes effect only where available.
void setEnabled (bool on) noexcept;
} // namespace wideVectors
