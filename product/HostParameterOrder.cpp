/*
 * Builds the host's parameter order by listing the model indices that stay in place and then
 * appending a fixed tail, and can invert such an order. The tail table serves both as the filter
 * and as the appended list, so a parameter entered there moves without being lost or doubled,
 * provided it is entered once.
 */
#include "product/HostParameterOrder.h"

#include "processor/ProductParameterIndex.h"

#include <algorithm>
#include <iterator>

namespace
{
using namespace ProductParam;

// In increasing model order, as the host sees them after all others.
constexpr int movedToEnd[] = { bandIndex (0, bandDynDirection),
                               bandIndex (0, bandDynLookahead),
                               bandIndex (1, bandDynDirection),
                               bandIndex (1, bandDynLookahead),
                               bandIndex (2, bandDynDirection),
                               bandIndex (2, bandDynLookahead),
                               bandIndex (3, bandDynDirection),
                               bandIndex (3, bandDynLookahead),
                               bandIndex (4, bandDynDirection),
                               bandIndex (4, bandDynLookahead),
                               bandIndex (5, bandDynDirection),
                               bandIndex (5, bandDynLookahead),
                               wideDynDirection,
                               wideDynLookahead,
                               displayEqRange,
                               displayFftRange,
                               filterMode,
                               fixedLatency,
                               analyserSpeed };

bool isMovedToEnd (int index)
{
    return std::find (std::begin (movedToEnd), std::end (movedToEnd), index) != std::end (movedToEnd);
}
} // namespace

std::vector<int> getLegacyParameterOrder()
{
    std::vector<int> order;
    order.reserve (numParameters);

    for (int index = 0; index < numParameters; ++index)
        if (! isMovedToEnd (index))
            order.push_back (index);

    // The table has 19 entries, so with 139 parameters the first 120 positions keep model order
    // and band 0's direction lands at position 120.
    order.insert (order.end(), std::begin (movedToEnd), std::end (movedToEnd));
    return order;
}

std::vector<int> invertParameterOrder (const std::vector<int>& order)
{
    // Starting from -1 marks indices that no position has claimed yet.
    std::vector<int> inverse (order.size(), -1);

    for (size_t position = 0; position < order.size(); ++position)
    {
        const int index = order[position];

        // The first position to name an index keeps it, and out-of-range entries are skipped
        // before they can index the vector. For the order 2, 0, 0 the inverse is 1, -1, 0.
        if (index >= 0 && (size_t) index < order.size() && inverse[(size_t) index] < 0)
            inverse[(size_t) index] = (int) position;
    }

    return inverse;
}
