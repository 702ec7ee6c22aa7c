/*
 * Runs the shared blend template on four gains at a time, inlined here to take this function's
 * AVX2 target; other architectures get an empty body.
 */
#include "dsp/bank/BlendRowsAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/bank/BlendRowsLanes.h"
#include "dsp/core/Avx2Target.h"

namespace blendRowsAvx2
{
// Six gains make one full vector and one padded with two zeros, whose results are not stored.
typedef double Quad __attribute__ ((vector_size (32)));

KZV_AVX2 void blend (const double* gains, int count, BlendKind kind, const std::array<double, 6>& shelfRows,
                     const double* a, const double* b, double* const* rows) noexcept
{
    blendRowsLanes::blend<Quad> (gains, count, kind, shelfRows, a, b, rows);
}
} // namespace blendRowsAvx2

#else

// Never called where cpuHasAvx2Fma() is false.
namespace blendRowsAvx2
{
// Leaves rows unwritten.
void blend (const double*, int, BlendKind, const std::array<double, 6>&, const double*, const double*,
            double* const*) noexcept
{
}
} // namespace blendRowsAvx2

#endif
