#pragma once

#include "dsp/core/SampleBlock.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/filters/FirstOrderSection.h"

// A gentle rising tilt for side chains and the analyser feed:
// (10 HP (fc) + 2 HP (fc / 10) + HP (fc / 100)) / 13, three first-order high-passes run side
// by side on the same input: 0 at 0 Hz, unity above fc. With fc at 200 Hz the corners lie at
// 200 Hz, 20 Hz and 2 Hz.
template <typename Frame>
struct SlopeFilter
{
    FirstOrderSection<Frame> sections[3];

    // Normalised corner fc; a section whose corner is at or above half the rate outputs zero.
    // Clears the states.
    void design (double fc) noexcept
    {
        const double corners[] = { fc, fc / 10.0, fc / 100.0 };
        const double weights[] = { 0.7692307692307692, 0.15384615384615385, 0.07692307692307693 }; // 10, 2, 1 / 13

        for (int i = 0; i < 3; ++i)
        {
            sections[i] = {};
            sections[i].copyCoefficientsFrom (designHighPass1 (corners[i]));
            sections[i].b0 *= weights[i];
            sections[i].b1 *= weights[i];
        }
    }

    void process (SampleBlock<Frame>& block) noexcept { process (block.frames, block.usedFrames()); }

    void process (Frame* frames, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const Frame x = frames[i];
            frames[i] = sections[0].processSample (x) + sections[1].processSample (x) + sections[2].processSample (x);
        }
    }

    void reset() noexcept
    {
        for (auto& s : sections)
            s.reset();
    }
};
