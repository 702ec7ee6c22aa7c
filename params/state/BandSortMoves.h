#pragma once

#include "params/model/ParamList.h"

#include <utility>
#include <vector>

// One parameter of a band sort: (parameter index, normalised value to set).
using BandSortMove = std::pair<int, float>;

// Where a band's parameters lie around its frequency parameter. A band of the product owns 18
// consecutive indexes (selected, active, gain, Q, frequency, type, the side-chain filter and
// the dynamics, in that order); sorting moves all of them but the selection, the 17 from
// three before the frequency to thirteen after it.
namespace bandSortLayout
{
constexpr int firstOffset = -3;
constexpr int lastOffset = 13;
constexpr int parametersPerBand = lastOffset - firstOffset + 1;
} // namespace bandSortLayout

// The moves that reorder the listed bands by ascending frequency: the band with the k-th
// lowest normalised frequency moves into the place of the k-th listed band, each value at its
// stored position within its range (what its limits hide moves along). All values are
// read before any move is applied, so the moves permute the bands' parameter blocks; bands of
// equal frequency keep their listed order. parametersPerBand moves per listed band, in band
// order, each band's in index order. No moves when a listed index is not a parameter index;
// offsets that fall outside the list read and address invalidParameter.
std::vector<BandSortMove> makeBandSortMoves (const ParamList& parameters, const std::vector<int>& frequencyIndices);
