#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Order statistics of the peer benchmark's timings.
namespace peer
{
// The value below which the given fraction of the values lie (nearest rank); 0 for no values.
inline double percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;

    const auto rank = (size_t) std::ceil (fraction * (double) values.size());
    const auto index = std::min (values.size() - 1, rank == 0 ? 0 : rank - 1);
    std::nth_element (values.begin(), values.begin() + (long) index, values.end());
    return values[index];
}

// The middle value, or the mean of the two middle ones.
inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}
} // namespace peer
