#pragma once

#include <vector>

// `count` frequencies spaced evenly in log frequency from `lowest` to `highest`, with their
// natural logarithms: the analyser's display points and analysis bands.
struct LogFrequencyAxis
{
    std::vector<double> frequencies;
    std::vector<double> logs;
    double logStep = 0.0;

    void build (double lowest, double highest, int count);
    int size() const noexcept { return int (frequencies.size()); }
};
