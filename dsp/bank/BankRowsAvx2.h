#pragma once

#include "dsp/core/Frame.h"

// Per-frame rows of the band bank's dynamic kernels over stereo frames, built for AVX2 with FMA:
// call these only where kzv::dsp::cpuHasAvx2Fma() says so. Two frames run as one vector.
namespace bankRowsAvx2
{
// row[k] *= factor for k < n, bit for bit as the baseline's multiplication.
void scale (StereoFrame* row, int n, double factor) noexcept;

// scale, then lanesAtOrAbove of the scaled row against a, in one pass.
int scaleAtOrAbove (StereoFrame* row, int n, double factor, const StereoFrame* a) noexcept;

// The lanes in which g[k] >= a[k] on every frame k < n, as bits 0 (left) and 1 (right); both
// bits for n = 0.
int lanesAtOrAbove (const StereoFrame* g, const StereoFrame* a, int n) noexcept;

// The lowest and highest value per lane of a row (a value that is not a number counts for
// neither) and the lanes where some value is not a number.
struct RowRange
{
    StereoFrame lowest, highest;
    int notANumberLanes;
};

// The feedback factors c = a / g - 1 of count gain rows (1 to 6), frame by frame, into rows, and
// their ranges. Two or more rows share one division per frame: 1 / g_j is the product of the
// other gains over the product of all, which differs from the quotient by a few units in the last
// place. Where a gain lies outside 2^-120 .. 2^120 (or is not a number) so that products could
// overflow, the block divides row by row as the baseline does.
void factors (const StereoFrame* a, const StereoFrame* const* gains, int count, int n, StereoFrame* const* rows,
              RowRange* ranges) noexcept;

// A "Surgical" band's cut loop range over a block, in the values the baseline keeps frame by
// frame: the lowest and highest factor of the frames where the band cuts (a factor that is not
// a number counts for neither), the gain of the first frame with the highest, and 1 in a lane with
// a frame where it boosts (outside) or a cutting frame whose factor is not a number.
struct CutRange
{
    StereoFrame lowest, highest, deepestGain, outside, notANumber;
};

// The factors c = a / g - 1 of one gain row into factors, bit for bit as the baseline divides,
// and range taken on over the frames in order. Frames k and n / 2 + k share a register: the
// two halves' ranges then join as the later half's frames would have met the earlier's.
void cutRange (const StereoFrame* a, const StereoFrame* g, int n, CutRange& range, StereoFrame* factors) noexcept;
} // namespace bankRowsAvx2
