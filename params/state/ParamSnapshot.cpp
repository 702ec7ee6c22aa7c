/*
 * Keeps values, included bits and defaults in three parallel vectors whose length is fixed at
 * construction. Access by index goes through isValidIndex, and assignment fits the other
 * snapshot's contents into the target's own length instead of resizing it.
 */
#include "params/state/ParamSnapshot.h"

#include "params/state/PresetName.h"

#include <algorithm>
#include <utility>

// A negative count becomes 0 before the cast, which would otherwise make it huge. Members are
// initialised in declaration order with count last, so the vectors must not be sized from count.
ParamSnapshot::ParamSnapshot (int numValues)
    : values ((size_t) std::max (0, numValues), 0.0),
      included ((size_t) std::max (0, numValues), false),
      defaults ((size_t) std::max (0, numValues), 0.0),
      count (std::max (0, numValues))
{
}

ParamSnapshot& ParamSnapshot::operator= (const ParamSnapshot& other)
{
    if (this == &other)
        return *this;

    // With 5 values here and 3 in the source, indices 0 to 2 are copied and 3 and 4 are cleared;
    // with 8 in the source, its last three are dropped.
    const auto shared = (size_t) std::min (count, other.count);
    const auto own = (size_t) count;

    std::copy_n (other.values.begin(), shared, values.begin());
    std::copy_n (other.included.begin(), shared, included.begin());
    std::copy_n (other.defaults.begin(), shared, defaults.begin());
    std::fill (values.begin() + (std::ptrdiff_t) shared, values.begin() + (std::ptrdiff_t) own, 0.0);
    std::fill (included.begin() + (std::ptrdiff_t) shared, included.begin() + (std::ptrdiff_t) own, false);
    std::fill (defaults.begin() + (std::ptrdiff_t) shared, defaults.begin() + (std::ptrdiff_t) own, 0.0);

    name = other.name;
    stored = other.stored;
    extraValues = other.extraValues;
    return *this;
}

double ParamSnapshot::getValue (int index) const noexcept
{
    return isValidIndex (index) ? values[(size_t) index] : 0.0;
}

double ParamSnapshot::getDefault (int index) const noexcept
{
    return isValidIndex (index) ? defaults[(size_t) index] : 0.0;
}

bool ParamSnapshot::isIncluded (int index) const noexcept
{
    return isValidIndex (index) && included[(size_t) index];
}

void ParamSnapshot::setValue (int index, double value, bool isIncludedNow)
{
    if (! isValidIndex (index))
        return;

    values[(size_t) index] = value;
    included[(size_t) index] = isIncludedNow;
}

void ParamSnapshot::setDefaultsToValues()
{
    defaults = values;
}

bool ParamSnapshot::setName (const juce::String& newName)
{
    auto cleaned = PresetName::clean (newName);

    // False covers both a refused and an unchanged name: "  Lead " on a snapshot named "Lead"
    // changes nothing. To tell them apart, start from an unnamed snapshot, as storeUserPreset
    // does.
    if (cleaned.isEmpty() || name == cleaned)
        return false;

    name = std::move (cleaned);
    return true;
}
