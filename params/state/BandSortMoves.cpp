#include "params/state/BandSortMoves.h"

#include "params/model/StoredValue.h"

#include <algorithm>

std::vector<BandSortMove> makeBandSortMoves (const ParamList& parameters, const std::vector<int>& frequencyIndices)
{
    const bool allValid = std::all_of (frequencyIndices.begin(), frequencyIndices.end(),
                                       [&parameters] (int index) { return parameters.isValidIndex (index); });

    if (! allValid)
        return {};

    std::vector<std::pair<float, int>> byFrequency;
    byFrequency.reserve (frequencyIndices.size());

    for (const int index : frequencyIndices)
        byFrequency.emplace_back (parameters.getParameter (index).getNormalisedValue(), index);

    std::stable_sort (byFrequency.begin(), byFrequency.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<BandSortMove> moves;
    moves.reserve (frequencyIndices.size() * (size_t) bandSortLayout::parametersPerBand);

    for (size_t k = 0; k < frequencyIndices.size(); ++k)
    {
        const int source = byFrequency[k].second;
        const int target = frequencyIndices[k];

        for (int i = bandSortLayout::firstOffset; i <= bandSortLayout::lastOffset; ++i)
        {
            // The stored position, not the one the limits let through: the band's type moves
            // with its Q, and the quality's attack limits stay, so the target reads as the
            // source did under the same limits and keeps what they hide.
            moves.emplace_back (target + i, positionInRange (parameters.getParameter (source + i)));
        }
    }

    return moves;
}
