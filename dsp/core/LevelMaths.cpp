/*
 * Evaluates window shapes from closed formulas and condenses a finished window table into one
 * level figure, keeping nothing between calls.
 */
#include "dsp/core/LevelMaths.h"

#include <cmath>

namespace
{
// Multiples of 2 pi written out, so every angle is x times a constant rather than a doubling.
constexpr double twoPi[] = { 6.283185307179586,  12.566370614359172, 18.84955592153876,
                             25.132741228718345, 31.41592653589793,  37.69911184307752 };
constexpr double pi = 3.141592653589793;
} // namespace

double windowValue (double x, int type) noexcept
{
    switch (type)
    {
        case 1:
            // At x = 0.5 the cosines alternate between -1 and 1, so all four terms add up to 1; at
            // x = 0 they leave about 0.00006.
            return 0.358750287312166 - 0.4882901074726 * std::cos (x * twoPi[0])
                   + 0.141279712970519 * std::cos (x * twoPi[1]) - 0.011679892244715 * std::cos (x * twoPi[2]);

        case 2:
            return 0.2712203605850388 - 0.4334446123274422 * std::cos (x * twoPi[0])
                   + 0.2180041228929303 * std::cos (x * twoPi[1]) - 0.06578534329560609 * std::cos (x * twoPi[2])
                   + 0.01076186730534183 * std::cos (x * twoPi[3]) - 0.0007700127105808265 * std::cos (x * twoPi[4])
                   + 0.00001368088305992921 * std::cos (x * twoPi[5]);

        case 3:
            return (1.0 - std::cos (x * twoPi[0])) * 0.5;

        case 4:
        {
            const double t = (2.0 * x - 1.0) * pi;
            // The centre, x = 0.5, gives t = 0, where the quotient would be a NaN, so its limit
            // stands in.
            return t == 0.0 ? 1.0 : std::sin (t) / t;
        }

        default:
            return 1.0;
    }
}

float windowEnergyNorm (int size, const float* window) noexcept
{
    float sum = 0.0f;

    for (int i = 0; i < size; ++i)
        sum += window[i] * window[i];

    // Four ones give sqrt (4 * 4) = 4; size 0 gives 0.
    return std::sqrt (float (size) * sum);
}

float windowMeanRoot (int size, const float* window) noexcept
{
    float sum = 0.0f;

    for (int i = 0; i < size; ++i)
        sum += window[i];

    // Needs size >= 1, since an empty window makes this 0 / 0, a NaN.
    return std::sqrt (sum / float (size));
}
