#pragma once

#include <optional>
#include <string>
#include <string_view>

// Compares a committed generated file with its generator's fresh output where the numbers in
// it come from floating-point maths. The C library picks other pow, exp and log code on other
// processors, so such numbers may differ in their last digits from machine to machine; any
// larger difference means the committed file is stale.
//
// Both texts are read as a sequence of numbers (decimal floating-point literals with an
// optional sign, not part of an identifier) and the text between them. The text must be
// identical; each number must agree with its counterpart to within relativeTolerance of the
// larger of their magnitudes.

struct NumericTextDifference
{
    int line = 0;        // 1-based, in the expected text
    std::string message; // what differs there
};

// Nothing when the texts agree, else where they first part.
std::optional<NumericTextDifference> findNumericTextDifference (std::string_view expected, std::string_view actual,
                                                                double relativeTolerance);
