#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Copies of array values that arrive from elsewhere (the processor's data exchange, another
// instance's cache): an array is used only when its length is what the reader expects and
// every element is a finite number; otherwise the reader's buffer is left as it was.
namespace checkedArrays
{
// Exactly `count` finite numbers into out.
bool copyExactly (const juce::var& value, int count, double* out);

// At most maxCount finite numbers, replacing out; false (out unchanged) for anything else.
bool copyUpTo (const juce::var& value, int maxCount, std::vector<double>& out);
} // namespace checkedArrays
