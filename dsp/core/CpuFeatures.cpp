#include "dsp/core/CpuFeatures.h"

#include <cstdlib>
#include <cstring>

namespace kzv::dsp
{
namespace
{
bool decideOnce() noexcept
{
    return processorHasAvx2Fma() && ! forcesBaseline (std::getenv ("KZV_FORCE_SSE2"));
}

// Decided while the program starts (before any audio thread runs); the function-local copies in
// cpuHasAvx2Fma() and cpuHasAvx512() serve callers from other static initialisers.
[[maybe_unused]] const bool avx2DecidedAtStartUp = cpuHasAvx2Fma();
[[maybe_unused]] const bool avx512DecidedAtStartUp = cpuHasAvx512();
} // namespace

bool cpuHasAvx2Fma() noexcept
{
    static const bool answer = decideOnce();
    return answer;
}

bool cpuHasAvx512() noexcept
{
    static const bool answer = cpuHasAvx2Fma() && processorHasAvx512();
    return answer;
}

bool processorHasAvx512() noexcept
{
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    // As for AVX2, the built-in also checks that the operating system saves the 512-bit state.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl");
#else
    return false;
#endif
}

bool processorHasAvx2Fma() noexcept
{
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    // The built-in checks the processor's flags and that the operating system saves the
    // 256-bit registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

bool forcesBaseline (const char* value) noexcept
{
    return value != nullptr && value[0] != '\0' && std::strcmp (value, "0") != 0;
}
} // namespace kzv::dsp
