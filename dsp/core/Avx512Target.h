#pragma once

// Marks a function built for AVX-512F in a file that is built for the baseline, as KZV_AVX2 does
// for AVX2 (dsp/core/Avx2Target.h). Call such functions only where kzv::dsp::cpuHasAvx512() says
// so. AVX-512F has fused multiply-adds: files whose results must round as the AVX2 and baseline
// forms do are built without contraction (dsp/CMakeLists.txt).
#if defined(__x86_64__) || defined(__i386__)
#define KZV_AVX512 __attribute__ ((target ("avx512f")))

// KZV_AVX512VL adds AVX-512VL, whose encodings give 128- and 256-bit code 32 registers instead of
// 16. Built without contraction, such code rounds as its AVX2 form does.
#define KZV_AVX512VL __attribute__ ((target ("avx512f,avx512vl")))
#endif
