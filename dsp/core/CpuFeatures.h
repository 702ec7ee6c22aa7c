#pragma once

// Run-time choice of the widest vector code the processor runs. SSE2 is the baseline every
// x86-64 processor has; code built for AVX2 with FMA runs only where this says so. The answer is
// found once, when the program starts, so the audio thread only reads it.
namespace kzv::dsp
{
// True when the processor and the operating system support AVX2 and FMA and the environment
// variable KZV_FORCE_SSE2 did not force the baseline at start-up (so that tests can run both
// paths on one machine).
bool cpuHasAvx2Fma() noexcept;

// What the processor itself reports, whatever the environment says; read anew at every call.
bool processorHasAvx2Fma() noexcept;

// True where cpuHasAvx2Fma() is and the processor and the operating system also support
// AVX-512F and AVX-512VL; fixed at start-up as well. Only kernels that give the same results as
// their AVX2 forms bit for bit use it.
bool cpuHasAvx512() noexcept;
bool processorHasAvx512() noexcept;

// Whether a value of KZV_FORCE_SSE2 (null when it is not set) forces the baseline: any value
// other than empty or "0".
bool forcesBaseline (const char* value) noexcept;
} // namespace kzv::dsp
