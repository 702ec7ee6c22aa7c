#pragma once

#include "dsp/bank/BlendWeights.h"

#include <array>

// A "Surgical" band's blends for a block of gains in 256-bit registers: call only where
// kzv::dsp::cpuHasAvx2Fma() says so. Each value is computed as the baseline computes it (the same
// operations in the same order, no fused multiply-adds), so the results are the same.
namespace blendRowsAvx2
{
// For each of count gains (the lanes of a block's frames one after another): the blend weight w
// for kind (shelfRows from blendFits::shelfRows() for shelves) and rows[i][j] = w a[i] + (1 - w)
// b[i] for the five coefficients b0, b1, b2, A1, A2.
void blend (const double* gains, int count, BlendKind kind, const std::array<double, 6>& shelfRows, const double* a,
            const double* b, double* const* rows) noexcept;
} // namespace blendRowsAvx2
