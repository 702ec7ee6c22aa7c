#pragma once

#include "dsp/bank/BandFilterSet.h"
#include "dsp/core/FrameLanes.h"

// The frame loop of a "Surgical" dynamic block (BandBank::runSurgicalDynamic): the wide band
// scales the input by a; a band whose gain g is at or above a adds its blended section run on
// (g - a) x, and the bands below a form the delay-free feedback loop y = (acc - H) / (1 + C),
// each fed c y with c = a / g - 1 (dsp/bank/BandBankKernels.cpp explains the loop). In the
// lanes that need it the cutting bands run one after another instead. Under solo every band
// adds g x through its blend and there is no loop.
//
// The loop is written once and built twice: for the baseline and, for stereo frames, for AVX2
// without FMA (surgicalFramesAvx2::run), so both round alike.

// Coefficients that may differ per lane (the stereo blends).
template <typename Frame>
struct LaneCoefficients
{
    Frame b0, b1, b2, A1, A2;

    // The part of the next output that does not depend on the next input.
    Frame history (const BiquadState<Frame>& state) const noexcept
    {
        return b1 * state.x1 + b2 * state.x2 + A2 * state.y2 + A1 * state.y1;
    }
};

// Advances a band filter by input u whose output is b0 u + h.
template <typename Frame, typename Gain>
void feed (BiquadState<Frame>& state, Gain b0, Frame u, Frame h) noexcept
{
    state.x2 = state.x1;
    state.x1 = u;
    state.y2 = state.y1;
    state.y1 = b0 * u + h;
}

// One block's frames and the bands that run in it, in band order. Every row holds n frames.
template <typename Frame>
struct SurgicalFrames
{
    using BlendRows = typename BandFilterSet<Frame>::BlendRows;

    const Frame* input = nullptr;
    Frame* output = nullptr; // not the input
    int n = 0;
    const Frame* wideGains = nullptr;
    bool solo = false;
    bool cascading = false;
    LaneMask<Frame> cascadeLanes {};

    int count = 0;
    BiquadSection<Frame>* filters[bandCount] {};
    const Frame* gains[bandCount] {};
    const BlendRows* blends[bandCount] {};
    const Frame* factors[bandCount] {}; // c = a / g - 1 per frame
};

template <typename Frame>
[[gnu::always_inline]] inline void runSurgicalFrames (const SurgicalFrames<Frame>& p) noexcept
{
    const Frame zero {};

    for (int k = 0; k < p.n; ++k)
    {
        const Frame x = p.input[k];
        const Frame a = p.wideGains[k];
        Frame acc = p.solo ? zero : a * x, H {}, C {};

        LaneCoefficients<Frame> coefficients[bandCount];
        LaneMask<Frame> boostLanes[bandCount];
        Frame histories[bandCount], shares[bandCount], factors[bandCount];

        for (int j = 0; j < p.count; ++j)
        {
            const Frame g = p.gains[j][k];
            const auto& blend = *p.blends[j];
            const LaneCoefficients<Frame> c { blend.b0[k], blend.b1[k], blend.b2[k], blend.A1[k], blend.A2[k] };
            const Frame h = c.history (*p.filters[j]);

            // Solo hears the band alone at its own gain: a parallel share of g x.
            const auto boost = p.solo ? everyLane<Frame>() : g >= a;
            const Frame share = p.solo ? g * x : (g - a) * x;
            const Frame factor = p.factors[j][k];

            acc += boost ? c.b0 * share + h : zero;
            H += boost ? zero : h;
            C += boost ? zero : factor * c.b0;

            coefficients[j] = c;
            boostLanes[j] = boost;
            histories[j] = h;
            shares[j] = share;
            factors[j] = factor;
        }

        Frame out = (acc - H) / (1.0 + C);

        if (p.cascading)
        {
            // The cutting bands one after another in the lanes that need it, from the wide band's
            // and the boosting bands' output.
            Frame chained = acc, fedChained[bandCount];

            for (int j = 0; j < p.count; ++j)
            {
                const Frame stage = (chained - histories[j]) / (1.0 + factors[j] * coefficients[j].b0);
                chained = boostLanes[j] ? chained : stage;
                fedChained[j] = factors[j] * chained;
            }

            out = p.cascadeLanes ? chained : out;

            for (int j = 0; j < p.count; ++j)
                feed (*p.filters[j], coefficients[j].b0,
                      boostLanes[j] ? shares[j] : (p.cascadeLanes ? fedChained[j] : factors[j] * out), histories[j]);
        }
        else
        {
            for (int j = 0; j < p.count; ++j)
                feed (*p.filters[j], coefficients[j].b0, boostLanes[j] ? shares[j] : factors[j] * out, histories[j]);
        }

        p.output[k] = out;
    }
}
