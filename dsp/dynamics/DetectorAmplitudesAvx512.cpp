#include "dsp/dynamics/DetectorLanes.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx512Target.h"

#include <immintrin.h>

// The detectors' levels of DetectorLanesAvx2.cpp four frames to a 512-bit register, with the same
// operations lane by lane: this file is built without contraction, so that only the fused
// multiply-adds written out fuse, as there. The masked forms of the conversions and the root
// leave no lane undefined.
namespace
{
using Octet = __m512d;

constexpr __mmask8 everyLane = 0xff;

KZV_AVX512 inline Octet fourFrames (const StereoFrame* frames) noexcept
{
    return _mm512_loadu_pd (reinterpret_cast<const double*> (frames));
}

KZV_AVX512 inline void storeFourFrames (StereoFrame* frames, Octet v) noexcept
{
    _mm512_storeu_pd (reinterpret_cast<double*> (frames), v);
}

// sqrt (max (power, 0)), a NaN passing: the exact root.
KZV_AVX512 inline Octet exactAmplitudes (Octet power) noexcept
{
    const __mmask8 negative = _mm512_cmp_pd_mask (power, _mm512_setzero_pd(), _CMP_LT_OQ);
    return _mm512_maskz_sqrt_pd ((__mmask8) ~negative, power);
}

// The refined estimate from the float reciprocal square root, the exact root outside the float
// range with a margin (estimatedAmplitudes in DetectorLanesAvx2.cpp says why each step holds).
KZV_AVX512 inline Octet estimatedAmplitudes (Octet power) noexcept
{
    const Octet r = _mm512_maskz_cvtps_pd (everyLane, _mm256_rsqrt_ps (_mm512_maskz_cvtpd_ps (everyLane, power)));
    const Octet s = _mm512_mul_pd (power, r);
    const Octet e = _mm512_fmsub_pd (s, r, _mm512_set1_pd (1.0));
    Octet series = _mm512_fmadd_pd (e, _mm512_set1_pd (35.0 / 128.0), _mm512_set1_pd (-5.0 / 16.0));
    series = _mm512_fmadd_pd (series, e, _mm512_set1_pd (3.0 / 8.0));
    series = _mm512_fmadd_pd (series, e, _mm512_set1_pd (-0.5));
    const Octet estimate = _mm512_fmadd_pd (_mm512_mul_pd (s, e), series, s);

    const __m512i bits = _mm512_castpd_si512 (power);
    const __mmask8 outside = _mm512_cmpgt_epi64_mask (_mm512_castpd_si512 (_mm512_set1_pd (0x1p-124)), bits)
                             | _mm512_cmpgt_epi64_mask (bits, _mm512_castpd_si512 (_mm512_set1_pd (0x1p124)));

    if (outside == 0)
        return estimate;

    return _mm512_mask_blend_pd (outside, estimate, exactAmplitudes (power));
}
} // namespace

KZV_AVX512 int amplitudesAvx512 (const StereoFrame* power, StereoFrame* levels, int frames) noexcept
{
    int i = 0;

    for (; i + 4 <= frames; i += 4)
        storeFourFrames (levels + i, estimatedAmplitudes (fourFrames (power + i)));

    return i;
}

KZV_AVX512 int exactAndEstimatedAmplitudesAvx512 (const StereoFrame* exactPower, StereoFrame* exactLevels,
                                                  const StereoFrame* estimatedPower, StereoFrame* estimatedLevels,
                                                  int frames) noexcept
{
    int i = 0;

    for (; i + 4 <= frames; i += 4)
    {
        storeFourFrames (exactLevels + i, exactAmplitudes (fourFrames (exactPower + i)));
        storeFourFrames (estimatedLevels + i, estimatedAmplitudes (fourFrames (estimatedPower + i)));
    }

    return i;
}

#else

// Never called where cpuHasAvx512() is false.
int amplitudesAvx512 (const StereoFrame*, StereoFrame*, int) noexcept
{
    return 0;
}

int exactAndEstimatedAmplitudesAvx512 (const StereoFrame*, StereoFrame*, const StereoFrame*, StereoFrame*, int) noexcept
{
    return 0;
}

#endif
