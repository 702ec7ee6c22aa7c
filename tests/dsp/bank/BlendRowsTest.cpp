#include "dsp/bank/BlendRowsAvx2.h"
#include "dsp/bank/BlendRowsAvx512.h"
#include "dsp/core/CpuFeatures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// The 512-bit blends against the AVX2 blends, which the band kernel tests hold to the baseline:
// the same bits for every kind, every count's last partial vector, and gains inside and outside
// the fitted ranges, and nothing written past the count.
namespace
{
constexpr int rowCount = 5;
constexpr int longest = 70;
constexpr double untouched = -12345.0;

bool sameBits (double p, double q)
{
    return std::memcmp (&p, &q, sizeof p) == 0;
}

struct Rows
{
    std::array<std::vector<double>, rowCount> values;
    std::array<double*, rowCount> pointers {};

    Rows()
    {
        for (int i = 0; i < rowCount; ++i)
        {
            values[(size_t) i].assign (longest + 8, untouched);
            pointers[(size_t) i] = values[(size_t) i].data();
        }
    }
};

std::vector<double> gainsForTest()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Gains inside the fits and at their limits and beyond, around 1, values no gain should take
    // but a block may hold, and random gains over three decades.
    std::vector<double> gains { 1.0, 0.5, 2.0, 1.0 / 9.0, 9.0, 0.01, 100.0, 4.0, 0.25, 0.2, 5.0 };
    gains.insert (gains.end(), { std::nextafter (1.0, 0.0), 1.0 + 1e-15, 1e-300, 4e-320, 0.0, -0.0, -2.0, inf, nan });
    std::mt19937 generator (7);
    std::uniform_real_distribution<double> decades (-1.5, 1.5);

    while ((int) gains.size() < longest)
        gains.push_back (std::pow (10.0, decades (generator)));

    return gains;
}
} // namespace

TEST (BlendRows, TheWidestFormEqualsTheAvx2FormExactly)
{
    if (! kzv::dsp::cpuHasAvx512())
        GTEST_SKIP() << "this processor (or KZV_FORCE_SSE2) has no 512-bit form";

    const auto gains = gainsForTest();
    const double a[rowCount] = { 1.02, -1.9, 0.91, 1.93, -0.94 };
    const double b[rowCount] = { 3.1, -1.7, 0.6, 1.8, -0.85 };

    for (const auto kind : { BlendKind::bell, BlendKind::shelf, BlendKind::none })
    {
        for (const double q : { 0.3, 0.71, 2.5 })
        {
            const auto shelfRows = blendFits::shelfRows (q);

            for (int count = 1; count <= longest; ++count)
            {
                Rows wide, reference;
                blendRowsAvx512::blend (gains.data(), count, kind, shelfRows, a, b, wide.pointers.data());
                blendRowsAvx2::blend (gains.data(), count, kind, shelfRows, a, b, reference.pointers.data());

                for (int i = 0; i < rowCount; ++i)
                    for (int j = 0; j < longest + 8; ++j)
                    {
                        const double got = wide.values[(size_t) i][(size_t) j];
                        const double expected = reference.values[(size_t) i][(size_t) j];
                        ASSERT_TRUE (sameBits (got, expected))
                            << "kind " << (int) kind << ", Q " << q << ", count " << count << ", row " << i << ", gain "
                            << j << ": " << got << " against " << expected;
                        ASSERT_EQ (j >= count, sameBits (got, untouched)) << "count " << count << ", gain " << j;
                    }
            }
        }
    }
}
