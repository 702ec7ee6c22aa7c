/*
 * Pins the host-position-to-model-index order and its inverse to literal numbers, so that a
 * parameter changing its slot fails here.
 */
#include "product/HostParameterOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

TEST (HostParameterOrder, IsAPermutationOfTheModelIndexes)
{
    auto order = getLegacyParameterOrder();
    ASSERT_EQ (order.size(), 139u);

    // Sorted, a permutation of 139 entries reads exactly 0 to 138; a duplicate or a gap would
    // break the match.
    std::sort (order.begin(), order.end());
    std::vector<int> identity (139);
    std::iota (identity.begin(), identity.end(), 0);
    EXPECT_EQ (order, identity);
}

TEST (HostParameterOrder, MovesDirectionsLookaheadsAndDisplaySettingsToTheEnd)
{
    const auto order = getLegacyParameterOrder();
    const std::vector<int> tail (order.begin() + 120, order.end());
    const std::vector<int> moved = {
        9, 10, 27, 28, 45, 46, 63, 64, 81, 82, 99, 100, 121, 122, 133, 134, 136, 137, 138
    };
    EXPECT_EQ (tail, moved);

    // The first 120 positions keep model order.
    EXPECT_TRUE (std::is_sorted (order.begin(), order.begin() + 120));

    // Among the kept indexes, position is index minus the moved ones below it: 11 - 2 = 9, 125 -
    // 14 = 111.
    EXPECT_EQ (order[9], 11); // "bandDynActive_1"
    EXPECT_EQ (order[120], 9);
    EXPECT_EQ (order[0], 0);
    EXPECT_EQ (order[111], 125); // the bypass
    EXPECT_EQ (order[118], 132); // "analyzerModeParam"

    // The three highest indexes also close the tail, so they keep their own positions.
    for (int p = 136; p < 139; ++p)
        EXPECT_EQ (order[(size_t) p], p);
}

TEST (HostParameterOrder, InverseGivesEveryIndexBack)
{
    const auto order = getLegacyParameterOrder();
    const auto position = invertParameterOrder (order);
    ASSERT_EQ (position.size(), 139u);

    EXPECT_EQ (position[132], 118);
    EXPECT_EQ (position[125], 111);
    EXPECT_EQ (position[9], 120);

    for (int i = 0; i < 139; ++i)
    {
        EXPECT_EQ (order[(size_t) position[(size_t) i]], i);
        EXPECT_EQ (position[(size_t) order[(size_t) i]], i);
    }
}

TEST (HostParameterOrder, InverseOfABrokenOrderMarksUnreachedIndexes)
{
    EXPECT_EQ (invertParameterOrder ({ 2, 0, 1 }), (std::vector<int> { 1, 2, 0 }));
    // Index 0 keeps its first position, 0, despite the repeat; 7 and -1 are out of range, so 1 to
    // 3 stay -1.
    EXPECT_EQ (invertParameterOrder ({ 0, 0, 7, -1 }), (std::vector<int> { 0, -1, -1, -1 }));
    EXPECT_TRUE (invertParameterOrder ({}).empty());
}
