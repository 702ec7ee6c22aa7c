#include "smartops/solver/TargetTrim.h"

#include <algorithm>
#include <cmath>

namespace smartops
{
namespace
{
constexpr double outlierDistance = 18.0; // dB from the mean
} // namespace

void trimTargetCurve (Curve& curve, double low, double high, double averageLow, double averageHigh)
{
    double sum = 0.0;
    int count = 0;

    for (const auto& point : curve)
    {
        if (averageLow <= point.frequency && point.frequency <= averageHigh)
        {
            sum += point.level;
            ++count;
        }
    }

    if (count == 0)
        return;

    const double average = sum / count;
    const auto isInlier = [average] (const CurvePoint& point) {
        return std::abs (point.level - average) < outlierDistance;
    };
    const int n = (int) curve.size();

    for (int i = 0; i < n; ++i)
    {
        if (curve[(size_t) i].frequency >= low && isInlier (curve[(size_t) i]))
        {
            for (int j = 0; j < i; ++j)
                curve[(size_t) j].level = curve[(size_t) i].level;

            break;
        }
    }

    if (n < 2)
        return;

    for (int i = n - 1; i >= 1; --i)
    {
        if (curve[(size_t) i].frequency <= high && isInlier (curve[(size_t) i]))
        {
            for (int j = i + 1; j < n; ++j)
                curve[(size_t) j].level = curve[(size_t) i].level;

            break;
        }
    }

    curve.erase (std::remove_if (
                     curve.begin(), curve.end(),
                     [low, high] (const CurvePoint& point) { return point.frequency < low || point.frequency > high; }),
                 curve.end());
}
} // namespace smartops
