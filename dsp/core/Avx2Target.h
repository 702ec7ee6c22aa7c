#pragma once

// Marks a function built for AVX2 in a file that is built for the baseline. Only the functions so
// marked carry the wider instructions: the inline helpers of other headers keep the baseline's
// wherever the linker takes them from. Call them only where the processor has them
// (dsp/core/CpuFeatures.h).
//
// KZV_AVX2 leaves out FMA, so that no multiply and add can fuse and round differently from the
// baseline. KZV_AVX2_FMA adds it: the compiler then fuses multiplies and adds, except in the files
// built without contraction (dsp/CMakeLists.txt), where only the fused operations written out fuse.
#if defined(__x86_64__) || defined(__i386__)
#define KZV_AVX2 __attribute__ ((target ("avx2")))
#define KZV_AVX2_FMA __attribute__ ((target ("avx2,fma")))
#endif
