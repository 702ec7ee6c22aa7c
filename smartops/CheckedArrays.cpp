/*
 * Turns a juce array value into doubles. The array's length is checked first, then the elements
 * are converted one by one into a scratch vector, and the caller's buffer is written only after
 * the last element has passed.
 */
#include "smartops/CheckedArrays.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Booleans and strings are refused by type, although a var would convert them to a number.
bool finiteNumber (const juce::var& element, double& out)
{
    if (! (element.isDouble() || element.isInt() || element.isInt64()))
        return false;

    out = (double) element;
    return std::isfinite (out);
}

bool allFinite (const juce::Array<juce::var>& elements, double* out)
{
    for (int i = 0; i < elements.size(); ++i)
        if (! finiteNumber (elements.getReference (i), out[i]))
            return false;

    return true;
}
} // namespace

namespace checkedArrays
{
bool copyExactly (const juce::var& value, int count, double* out)
{
    const auto* elements = value.getArray();

    if (elements == nullptr || elements->size() != count || count <= 0)
        return false;

    std::vector<double> copy ((size_t) count);

    if (! allFinite (*elements, copy.data()))
        return false;

    std::copy (copy.begin(), copy.end(), out);
    return true;
}

bool copyUpTo (const juce::var& value, int maxCount, std::vector<double>& out)
{
    const auto* elements = value.getArray();

    // An empty array passes and empties out, whereas copyExactly refuses a count of 0.
    if (elements == nullptr || elements->size() > maxCount)
        return false;

    std::vector<double> copy ((size_t) elements->size());

    if (! allFinite (*elements, copy.data()))
        return false;

    out = std::move (copy);
    return true;
}
} // namespace checkedArrays
