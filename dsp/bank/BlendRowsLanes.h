#pragma once

#include "dsp/bank/BlendWeights.h"

#include <array>
#include <cstring>

// The wide forms' blends (blendRowsAvx2, blendRowsAvx512), written once over a vector V of
// doubles (GCC's vector extensions) and built in each form's file for its instruction set: the
// functions are inlined into that file's entry point, which carries the target. Each value takes
// the baseline's operations in the baseline's order, and the files are built without fused
// multiply-adds, so that every form rounds as the baseline does.
namespace blendRowsLanes
{
template <typename V>
constexpr int lanesOf = (int) (sizeof (V) / sizeof (double));

template <typename V>
[[gnu::always_inline]] inline V broadcast (double value) noexcept
{
    V v;

    for (int i = 0; i < lanesOf<V>; ++i)
        v[i] = value;

    return v;
}

// The smaller of limit and r as std::min (r, limit) takes it: r unless limit < r.
template <typename V>
[[gnu::always_inline]] inline V limited (V r, double limit) noexcept
{
    const V l = broadcast<V> (limit);
    return l < r ? l : r;
}

template <BlendKind kind, typename V>
[[gnu::always_inline]] inline V weightFor (V g, const std::array<double, 6>& shelfRows) noexcept
{
    const V one = broadcast<V> (1.0);

    if constexpr (kind == BlendKind::none)
        return one;

    const V r = g >= one ? g : one / g;

    if constexpr (kind == BlendKind::bell)
    {
        const auto& k = blendFits::bell;
        const V c = limited (r, blendFits::bellLimit);
        V acc = c * broadcast<V> (k[5]);

        for (int i = 4; i > 0; --i)
            acc = c * (broadcast<V> (k[(size_t) i]) + acc);

        return broadcast<V> (k[0]) + acc;
    }

    const V e = limited (r, blendFits::shelfLimit);
    V weight = broadcast<V> (0.0), power = one;

    for (const double row : shelfRows)
    {
        weight = weight + broadcast<V> (row) * power;
        power = power * e;
    }

    return weight;
}

// The rows of n gains (n up to V's lanes) from offset on: rows[i][j] = w a[i] + (1 - w) b[i].
template <BlendKind kind, typename V>
[[gnu::always_inline]] inline void rowsOf (V g, const std::array<double, 6>& shelfRows, const V* aRow, const V* bRow,
                                           double* const* rows, int offset, int n) noexcept
{
    const V w = weightFor<kind> (g, shelfRows);
    const V v = broadcast<V> (1.0) - w;

    for (int i = 0; i < 5; ++i)
    {
        const V row = w * aRow[i] + v * bRow[i];

        if (n == lanesOf<V>)
            std::memcpy (rows[i] + offset, &row, sizeof row);
        else
            for (int m = 0; m < lanesOf<V>; ++m)
                if (m < n)
                    rows[i][offset + m] = row[m];
    }
}

// Whole vectors of gains, then the last part with zeros in the lanes past the count.
template <BlendKind kind, typename V>
[[gnu::always_inline]] inline void blendAll (const double* gains, int count, const std::array<double, 6>& shelfRows,
                                             const double* a, const double* b, double* const* rows) noexcept
{
    constexpr int lanes = lanesOf<V>;
    V aRow[5], bRow[5];

    for (int i = 0; i < 5; ++i)
    {
        aRow[i] = broadcast<V> (a[i]);
        bRow[i] = broadcast<V> (b[i]);
    }

    int j = 0;

    for (; j + lanes <= count; j += lanes)
    {
        V g;
        std::memcpy (&g, gains + j, sizeof g);
        rowsOf<kind> (g, shelfRows, aRow, bRow, rows, j, lanes);
    }

    if (j == count)
        return;

    V g;

    for (int m = 0; m < lanes; ++m)
        g[m] = j + m < count ? gains[j + m] : 0.0;

    rowsOf<kind> (g, shelfRows, aRow, bRow, rows, j, count - j);
}

template <typename V>
[[gnu::always_inline]] inline void blend (const double* gains, int count, BlendKind kind,
                                          const std::array<double, 6>& shelfRows, const double* a, const double* b,
                                          double* const* rows) noexcept
{
    if (kind == BlendKind::bell)
        blendAll<BlendKind::bell, V> (gains, count, shelfRows, a, b, rows);
    else if (kind == BlendKind::shelf)
        blendAll<BlendKind::shelf, V> (gains, count, shelfRows, a, b, rows);
    else
        blendAll<BlendKind::none, V> (gains, count, shelfRows, a, b, rows);
}
} // namespace blendRowsLanes
