#pragma once

#include <array>
#include <cstddef>

// The fits behind a "Surgical" band's blend weight (designBlendWeight()), shared by the scalar,
// frame and AVX2 code so that all of them evaluate the same polynomials in the same order.

// How a "Surgical" band blends its two designs: not at all ("Musical" bands), as a bell, or as a
// shelf.
enum class BlendKind
{
    none,
    bell,
    shelf
};

namespace blendFits
{
// The bell's quintic in c = min (r, 9), r = max (gain, 1 / gain): coefficients of c^0 .. c^5.
inline constexpr double bellLimit = 9.0;
inline constexpr std::array<double, 6> bell { 1.916435448,  -1.242257667, 0.363591163,
                                              -0.061323262, 0.005247255,  -0.0001776630385 };

// The shelf's quintic in e = min (r, 4): the coefficient of e^i is a cubic in Q with the
// coefficients of row i, Q^0 .. Q^3.
inline constexpr double shelfLimit = 4.0;
inline constexpr double shelf[6][4] = {
    { 2.7467064, -1.331619639, 2.065401007, -0.458810799 },   // e^0
    { -2.567105098, 1.971546069, -3.762017869, 0.78273531 },  // e^1
    { 1.299677401, -1.260665915, 2.661780046, -0.511600195 }, // e^2
    { -0.398343137, 0.430476603, -0.940504488, 0.166555945 }, // e^3
    { 0.06517162, -0.075963772, 0.166310241, -0.027329201 },  // e^4
    { -0.004359424, 0.005384571, -0.011710981, 0.001807132 }, // e^5
};

// The shelf's coefficients of e^0 .. e^5 for Q.
inline std::array<double, 6> shelfRows (double q) noexcept
{
    std::array<double, 6> rows {};

    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = shelf[i][0] + q * (shelf[i][1] + q * (shelf[i][2] + q * shelf[i][3]));

    return rows;
}
} // namespace blendFits
