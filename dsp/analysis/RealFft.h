#pragma once

#include "dsp/core/AlignedBuffer.h"

#include <cstddef>
#include <memory>
#include <vector>

// Forward discrete Fourier transform of N real single-precision samples,
//     X[k] = sum over n of x[n] * exp (-2 pi i k n / N), unscaled,
// written in the ordered layout the analyser reads:
//     [0] = Re X[0] (DC), [1] = Re X[N/2] (Nyquist), [2k], [2k + 1] = Re, Im X[k] for 0 < k < N/2.
//
// The even and odd samples are packed into one complex sequence of N/2 points, which a
// self-sorting (Stockham) mixed-radix FFT with radix 4, 2, 3 and 5 passes transforms
// while ping-ponging between the output and the work buffer; a final split pass turns
// that half-length spectrum into the spectrum of the real frame. All arithmetic is in
// single precision; the twiddles are rounded to float from double-precision values. Where SSE2
// is at hand a pass runs two neighbouring sub-transforms per vector and the split pass two bins
// per vector, each lane with the plain form's operations, so the results are the same bits.
class RealFft
{
public:
    // Sizes that are a multiple of 4 with N/4 free of prime factors other than 2, 3 and 5.
    static bool isSupportedSize (int size) noexcept;

    // The transform for `size`, or nullptr when the size is not supported.
    static std::unique_ptr<RealFft> create (int size);

    int getSize() const noexcept { return size; }

    // Transforms `size` floats of input into `size` floats of output. `work` holds `size`
    // floats of scratch space; with nullptr the call allocates its own, so the audio
    // thread always passes one. The input is left unchanged and must overlap neither
    // the output nor the work buffer.
    void transform (const float* input, float* output, float* work) const;

private:
    explicit RealFft (int size);

    struct Pass
    {
        int radix;
        int length;           // points per sub-transform entering this pass
        int stride;           // number of interleaved sub-transforms
        std::size_t twiddles; // offset (in floats) of this pass's twiddles
    };

    void runPasses (const float* input, float* output, float* work) const noexcept;
    void splitRealSpectrum (float* data) const noexcept;

    int size = 0;
    int half = 0; // complex points of the packed sequence: N/2
    std::vector<Pass> passes;
    std::size_t splitTwiddles = 0;
    AlignedBuffer<float, 64> twiddleTable; // complex pairs: each pass's table, then exp (-2 pi i k / N)
};
