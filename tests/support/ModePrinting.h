#pragma once

#include "dsp/core/Modes.h"

#include <ostream>
#include <type_traits>

// Test messages and failed expectations show a mode by its number, as its parameter stores it.
template <typename Mode, typename = std::enable_if_t<std::is_enum_v<Mode> && (modeCount<Mode> > 0)>>
std::ostream& operator<< (std::ostream& stream, Mode mode)
{
    return stream << static_cast<int> (mode);
}
