#pragma once

#include <cmath>

namespace smartopsTest
{
// A programme-like learned level in dB at f Hz: a tilt, a bump in the low mids, a dip in the
// presence range and roll-offs at both ends.
inline double programmeLevel (double f)
{
    double level = -22.0 - 3.0 * std::log2 (f / 1000.0) + 6.0 * std::exp (-std::pow (std::log2 (f / 250.0) / 0.4, 2.0))
                   - 4.0 * std::exp (-std::pow (std::log2 (f / 3000.0) / 0.6, 2.0));

    if (f < 35.0)
        level -= 24.0 * std::log2 (35.0 / f);

    if (f > 15000.0)
        level -= 30.0 * std::log2 (f / 15000.0);

    return level;
}
} // namespace smartopsTest
