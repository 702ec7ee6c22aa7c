#pragma once

#include <cmath>

// A design size in pixels at 100 % turned into pixels at the interface scale:
// floor (value x scale + 0.5), the rounding every editor size uses.
inline int scaledSize (float value, float scale)
{
    return (int) std::floor (value * scale + 0.5f);
}
