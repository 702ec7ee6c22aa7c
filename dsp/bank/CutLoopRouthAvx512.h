#pragma once

// Routh's test of the cut loops' stability on eight polynomials at once, in 512-bit vectors, built
// for AVX-512F: call only where kzv::dsp::cpuHasAvx512() says so. Every entry of each table takes
// the operations of the one-polynomial test in the same order (no fused multiply-adds), so each
// answer is that test's.
namespace cutLoopRouthAvx512
{
// Polynomials of degree n (even, 2 to 12) with coefficient k of polynomial v in p[k][v]. Bit v of
// the result is set where every root of polynomial v lies in the open left half-plane, as every
// leading entry of its Routh table being positive shows.
int passingPolynomials (const double (*p)[8], int n) noexcept;
} // namespace cutLoopRouthAvx512
