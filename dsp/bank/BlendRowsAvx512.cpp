/*
 * Runs the shared blend template on eight gains at a time under the AVX-512 target, with an empty
 * body on other architectures.
 */
#include "dsp/bank/BlendRowsAvx512.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/bank/BlendRowsLanes.h"
#include "dsp/core/Avx512Target.h"

namespace blendRowsAvx512
{
// With 12 gains, the second vector holds four and stores only those, so rows need no padding.
typedef double Octet __attribute__ ((vector_size (64)));

// kind is resolved once per call, ahead of the loop over gains.
KZV_AVX512 void blend (const double* gains, int count, BlendKind kind, const std::array<double, 6>& shelfRows,
                       const double* a, const double* b, double* const* rows) noexcept
{
    blendRowsLanes::blend<Octet> (gains, count, kind, shelfRows, a, b, rows);
}
} // namespace blendRowsAvx512

#else

// Never called where cpuHasAvx512() is false.
namespace blendRowsAvx512
{
void blend (const double*, int, BlendKind, const std::array<double, 6>&, const double*, const double*,
            double* const*) noexcept
{
}
} // namespace blendRowsAvx512

#endif
