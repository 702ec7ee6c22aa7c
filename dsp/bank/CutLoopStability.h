#pragma once

#include <array>

// Whether the delay-free feedback loop of the bands below the wide gain is stable.
//
// The loop y = acc - sum of F_b (c_b y) gives acc / (1 + sum of c_b F_b), whose poles are the
// roots of D (z) = prod A_b + sum of c_b B_b prod over j != b of A_j (F_b = B_b / A_b). For one
// band this is the inverse of a boost and stable, but the dips beside several deep cuts can add
// up until D has roots outside the unit circle, and the loop then grows without bound.
//
// The test maps D to the s-plane by the bilinear substitution z^-1 = (1 - s) / (1 + s), which
// turns "inside the unit circle" into "left half-plane", and runs Routh's test there. In z^-1 a
// low band's poles cluster near 1, where the expanded product loses most of its digits; in s
// they sit near 0 and every factor's coefficients stay accurate, since 1 - A1 - A2 and 1 + A2
// come out of the stored coefficients almost exactly.
//
// Each band may give its feedback coefficient as a range: the loop must then be stable for every
// c in the box of ranges. The coefficients of D are affine in c, so their ranges are exact; by
// Kharitonov's theorem four polynomials built from those ranges decide the whole interval
// family, which contains the box (so the test is exact for a point and conservative for a box).

// One band in the loop: its section (feedback coefficients stored negated) and the range of its
// feedback coefficient c = a / g - 1.
struct CutLoopBand
{
    double b0, b1, b2, A1, A2;
    double lowestFactor, highestFactor;
};

// The largest number of bands in one loop.
inline constexpr int maximumCutLoopBands = 6;

// Every root of D lies inside a circle a little smaller than the unit circle, for every factor
// in the bands' ranges. An empty loop is stable; more than maximumCutLoopBands bands never are.
bool isCutLoopStable (const CutLoopBand* bands, int count) noexcept;

// isCutLoopStable with the last answer kept: asked again for the same loop, it answers without
// testing, so that a loop whose gains and designs stay put costs one comparison per block.
//
// With a slack above 0, for loops whose ranges move a little from call to call (a dynamic band's):
// a stable loop is remembered with every range widened by that share of its factor (1 + its
// largest magnitude) when the wider loop passes too, and a later loop of the same bands whose
// ranges lie inside passes without a test, since every member of the wider family is stable. An
// unstable loop is remembered as it is, and a later loop of the same bands whose ranges lie
// within those widened by the slack counts as unstable too: its bands keep running one after
// another, which is stable in any case, until the gains leave that neighbourhood, so that they
// neither switch forms back and forth at the edge nor test every block.
class CutLoopCheck
{
public:
    bool isStable (const CutLoopBand* bands, int count, double slack = 0.0) noexcept;

    // Two checks asked at once, as a stereo bank asks one for each lane: each answer, and what
    // each check remembers, are those its own isStable gives. Two loops of as many bands that
    // both need a test are tested side by side, one in each lane of a vector.
    static std::array<bool, 2> areStable (std::array<CutLoopCheck, 2>& checks,
                                          const std::array<const CutLoopBand*, 2>& bands,
                                          const std::array<int, 2>& counts, double slack = 0.0) noexcept;

private:
    bool isKnown (const CutLoopBand* bands, int count, double slack) const noexcept;
    void remember (const CutLoopBand* bands, int count, bool answer) noexcept;

    std::array<CutLoopBand, maximumCutLoopBands> lastBands {};
    int lastCount = -1;
    bool lastAnswer = true;
};
