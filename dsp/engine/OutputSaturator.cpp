#include "dsp/engine/OutputSaturator.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/engine/OutputSaturatorAvx2.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;

constexpr double kneeValue = OutputSaturator::kneeValue;
constexpr double outerSlope = OutputSaturator::outerSlope;

// The [7/6] Pade form of tanh within +-1 as y P (y) / Q (y).
template <typename Value>
struct PadeTerms
{
    Value yP, Q;
};

template <typename Value>
PadeTerms<Value> padeTerms (Value y) noexcept
{
    const Value y2 = y * y, y4 = y2 * y2, y6 = y4 * y2;
    return { y * (y6 + 378.0 * y4 + 17325.0 * y2 + 135135.0), 28.0 * y6 + 3150.0 * y4 + 62370.0 * y2 + 135135.0 };
}

// The straight lines that continue the curve beyond +-1, both lanes at once: each lane takes the
// line of its side.
StereoFrame outerLine (StereoFrame y) noexcept
{
    const StereoFrame below = -kneeValue + outerSlope * (y + 1.0);
    const StereoFrame above = kneeValue + outerSlope * (y - 1.0);
    return y > 1.0 ? above : below;
}

// The Pade form within +-1, straight lines outside.
double shape (double y) noexcept
{
    if (y > 1.0)
        return kneeValue + outerSlope * (y - 1.0);

    if (y < -1.0)
        return -kneeValue + outerSlope * (y + 1.0);

    const auto terms = padeTerms (y);
    return terms.yP / terms.Q;
}

// Both lanes at once: every piece is computed and each lane takes its own, so that a lane's value
// is exactly the one shape() gives.
StereoFrame shape (StereoFrame y) noexcept
{
    const auto terms = padeTerms (y);
    return ((y > 1.0) | (y < -1.0)) ? outerLine (y) : terms.yP / terms.Q;
}

// The Newton correction (y + a (s (y) - sp) - u) / (1 + a s' (y)) with one division: within +-1,
// s = y P / Q and s' = 1 - s^2, so numerator and denominator are both taken times Q^2 (Q^2 stays
// below 5e10 there); outside, s is a straight line of slope outerSlope.
double newtonStep (double y, double a, double sp, double u) noexcept
{
    if (y > 1.0 || y < -1.0)
        return (y + a * (shape (y) - sp) - u) / (1.0 + a * outerSlope);

    const auto [yP, Q] = padeTerms (y);
    return Q * (Q * (y - u - a * sp) + a * yP) / (Q * Q * (1.0 + a) - a * yP * yP);
}

// Both lanes at once, each lane's value exactly the one the scalar form gives.
StereoFrame newtonStep (StereoFrame y, StereoFrame a, StereoFrame sp, StereoFrame u) noexcept
{
    const auto [yP, Q] = padeTerms (y);
    const auto outside = (y > 1.0) | (y < -1.0);
    const StereoFrame numerator = outside ? y + a * (outerLine (y) - sp) - u : Q * (Q * (y - u - a * sp) + a * yP);
    const StereoFrame denominator = outside ? 1.0 + a * outerSlope : Q * Q * (1.0 + a) - a * yP * yP;
    return numerator / denominator;
}

// Solves y + a (s (y) - s (y[-1])) = u with a fixed three Newton steps from the last solution; a
// fourth step refines the state the next sample starts from.
template <typename Value>
Value solve (Value x, Value a, Value w, Value& shapedPrevious, Value& statePrevious) noexcept
{
    // The class's own constant, never a copy at namespace scope: clang may run a copy's dynamic
    // initialisation before the inline variable's and leave it 0.
    const double headroom = OutputSaturator::headroom;
    const Value u = x / headroom;
    Value y = statePrevious;

    for (int step = 0; step < 3; ++step)
        y -= newtonStep (y, a, shapedPrevious, u);

    const Value v = shape (y);
    const Value output = (v - shapedPrevious) * w * headroom;

    statePrevious = y - newtonStep (y, a, shapedPrevious, u);
    shapedPrevious = v;
    return output;
}
} // namespace

void OutputSaturator::design (double normalisedFrequency) noexcept
{
    setCorner (normalisedFrequency);
    reset();
}

void OutputSaturator::setCorner (double normalisedFrequency) noexcept
{
    a = 0.5 / std::tan (pi * normalisedFrequency);
    w = a + 0.5;
}

double OutputSaturator::process (double x) noexcept
{
    return solve (x, a, w, shapedPrevious, statePrevious);
}

void OutputSaturator::processLanes (OutputSaturator& left, OutputSaturator& right, StereoFrame* frames,
                                    int count) noexcept
{
    if (kzv::dsp::cpuHasAvx2Fma())
        outputSaturatorAvx2::processLanes (left, right, frames, count);
    else
        processLanesBaseline (left, right, frames, count);
}

void OutputSaturator::processLanesBaseline (OutputSaturator& left, OutputSaturator& right, StereoFrame* frames,
                                            int count) noexcept
{
    const StereoFrame a { left.a, right.a }, w { left.w, right.w };
    StereoFrame shapedPrevious { left.shapedPrevious, right.shapedPrevious };
    StereoFrame statePrevious { left.statePrevious, right.statePrevious };

    for (int i = 0; i < count; ++i)
        frames[i] = solve (frames[i], a, w, shapedPrevious, statePrevious);

    left.shapedPrevious = shapedPrevious[0];
    right.shapedPrevious = shapedPrevious[1];
    left.statePrevious = statePrevious[0];
    right.statePrevious = statePrevious[1];
}
