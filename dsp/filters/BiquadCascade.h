#pragma once

#include "dsp/core/CpuFeatures.h"
#include "dsp/filters/AnalogPrototypes.h"
#include "dsp/filters/BiquadCascadeAvx2.h"
#include "dsp/filters/BiquadSection.h"

#include <algorithm>
#include <vector>

// A chain of second-order sections run in order, in place, on a block: the steep cut filters.
// Shrinking keeps the storage, so a cascade reserved for its largest count changes its size
// between blocks without allocating. A new cascade holds one pass-through section.
template <typename Frame>
class BiquadCascade
{
public:
    BiquadCascade() : sections (1) {}

    // Room for count sections: resizing up to that count never allocates.
    void reserve (int count) { sections.reserve ((size_t) std::max (count, 0)); }

    // Existing sections keep their coefficients and state; added ones pass their input through
    // and start from zero state.
    void resize (int count) { sections.resize ((size_t) std::max (count, 0)); }

    // Clears every section. (Each later section would settle on the steady state of its
    // predecessor's last output, which is zero once that predecessor is cleared.)
    void reset() noexcept
    {
        for (auto& s : sections)
            s.reset();
    }

    // Section i takes the coefficients of the bilinear transform of prototype i at the normalised
    // frequency; states are kept. Only the sections both hold are set.
    void setFromPrototypes (const AnalogBiquad* prototypes, int count, double frequency) noexcept
    {
        for (int i = 0, n = std::min (count, size()); i < n; ++i)
            sections[(size_t) i].copyCoefficientsFrom (bilinearTransform (prototypes[i], frequency));
    }

    // Where the processor has AVX2 the sections run two at a time (BiquadCascadeAvx2.h), which
    // differs from one after another only by rounding.
    void processBlock (Frame* frames, int count) noexcept
    {
        if (kzv::dsp::cpuHasAvx2Fma())
        {
            biquadCascadeAvx2::process (sections.data(), size(), frames, count);
            return;
        }

        for (auto& s : sections)
            s.processBlock (frames, frames, count);
    }

    int size() const noexcept { return (int) sections.size(); }
    int capacity() const noexcept { return (int) sections.capacity(); }

    BiquadSection<Frame>& operator[] (int index) noexcept { return sections[(size_t) index]; }
    const BiquadSection<Frame>& operator[] (int index) const noexcept { return sections[(size_t) index]; }
    const BiquadSection<Frame>* data() const noexcept { return sections.data(); }

private:
    std::vector<BiquadSection<Frame>> sections;
};
