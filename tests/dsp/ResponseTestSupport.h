#pragma once

#include "dsp/filters/FrequencyResponse.h"

#include <cmath>

inline double gainDb (Complex response)
{
    return 20.0 * std::log10 (std::abs (response));
}

// The level 3 dB below unity, as a gain: 10 log10 (1/2).
inline constexpr double minus3Db = -3.010299956639812;
