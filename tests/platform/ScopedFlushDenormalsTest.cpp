/*
 * Checks that results too small for a normal double become zero inside the scope, and that leaving
 * a scope brings back the mode around it.
 */
#include "platform/ScopedFlushDenormals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;

namespace
{
// The volatile parameter keeps the compiler from working out the product beforehand, outside the
// mode under test.
double halve (volatile double x)
{
    return x * 0.5;
}
} // namespace

TEST (ScopedFlushDenormals, FlushesInsideAndRestoresAfterwards)
{
    // The smallest normal double, so half of it is denormal.
    const double smallest = std::numeric_limits<double>::min();
    ASSERT_FALSE (flushesDenormals());
    EXPECT_GT (halve (smallest), 0.0);

    {
        const ScopedFlushDenormals flush;
        EXPECT_TRUE (flushesDenormals());
        EXPECT_EQ (halve (smallest), 0.0);
    }

    EXPECT_FALSE (flushesDenormals());
    EXPECT_GT (halve (smallest), 0.0);
}

TEST (ScopedFlushDenormals, NestedScopesRestoreTheOuterMode)
{
    const ScopedFlushDenormals outer;
    {
        const ScopedFlushDenormals inner;
        EXPECT_TRUE (flushesDenormals());
    }
    EXPECT_TRUE (flushesDenormals());
}
