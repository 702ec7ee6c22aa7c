#pragma once

#include "dsp/bank/BlendWeights.h"

#include <array>

// blendRowsAvx2::blend() in 512-bit vectors, eight gains at a time, built for AVX-512F: call only
// where kzv::dsp::cpuHasAvx512() says so. Every value takes the same operations in the same order
// (no fused multiply-adds), so the results are those of the AVX2 form and the baseline.
namespace blendRowsAvx512
{
void blend (const double* gains, int count, BlendKind kind, const std::array<double, 6>& shelfRows, const double* a,
            const double* b, double* const* rows) noexcept;
} // namespace blendRowsAvx512
