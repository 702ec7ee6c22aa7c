#pragma once

#include <vector>

// The order in which the AAX deliverable presents the 139 parameters to the host: entry p is
// the model index of the parameter at host position p. Each band's direction and lookahead,
// the wide band's, and the display, curve, latency and analyser-speed settings come last;
// everything else keeps model order. (The VST3 and VST2 deliverables use model order.)
std::vector<int> getLegacyParameterOrder();

// The inverse permutation of an order: inverse[order[p]] = p. Entries that are out of range
// or repeated leave -1 where no position maps.
std::vector<int> invertParameterOrder (const std::vector<int>& order);
