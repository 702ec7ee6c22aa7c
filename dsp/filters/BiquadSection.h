#pragma once

#include "dsp/core/Frame.h"

template <typename Frame>
struct BiquadSection;

// What splitOutput() reports: the next output for an input u is b0 * u + history.
template <typename Frame>
struct BiquadSplit
{
    double b0;
    Frame history;
};

// The state of a second-order section on its own, run with the coefficients of a
// BiquadSection (its coefficient source). The source is read at every call, never copied,
// so several states can share one set of coefficients and a change of them takes effect at
// the next call.
template <typename Frame>
struct BiquadState
{
    Frame x1 {}, x2 {};
    Frame y1 {}, y2 {};

    template <typename SourceFrame>
    Frame processSample (const BiquadSection<SourceFrame>& source, Frame x) noexcept
    {
        const Frame y = Coefficients::of (source).output (x, x1, x2, y1, y2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // source and destination frames may be the same buffer; a count of 0 or less does nothing.
    template <typename SourceFrame>
    void processBlock (const BiquadSection<SourceFrame>& source, const Frame* sourceFrames, Frame* destinationFrames,
                       int count) noexcept
    {
        run<true> (source, sourceFrames, destinationFrames, count);
    }

    // The recursion over count inputs without writing outputs; the last output stays in y1.
    template <typename SourceFrame>
    void advance (const BiquadSection<SourceFrame>& source, const Frame* sourceFrames, int count) noexcept
    {
        run<false> (source, sourceFrames, nullptr, count);
    }

    // b0 and the part of the next output that does not depend on the next input.
    template <typename SourceFrame>
    BiquadSplit<Frame> splitOutput (const BiquadSection<SourceFrame>& source) const noexcept
    {
        return { source.b0, source.b1 * x1 + source.b2 * x2 + source.A2 * y2 + source.A1 * y1 };
    }

    void reset() noexcept { x1 = x2 = y1 = y2 = Frame {}; }

private:
    struct Coefficients
    {
        double b0, b1, b2, A1, A2;

        template <typename SourceFrame>
        static Coefficients of (const BiquadSection<SourceFrame>& s) noexcept
        {
            return { s.b0, s.b1, s.b2, s.A1, s.A2 };
        }

        // y1 enters last, so the recursion's critical path is one multiply and one add.
        Frame output (Frame x, Frame px1, Frame px2, Frame py1, Frame py2) const noexcept
        {
            return b0 * x + b1 * px1 + b2 * px2 + A2 * py2 + A1 * py1;
        }
    };

    template <bool writeOutput, typename SourceFrame>
    void run (const BiquadSection<SourceFrame>& source, const Frame* in, Frame* out, int count) noexcept
    {
        const Coefficients c = Coefficients::of (source);
        Frame px1 = x1, px2 = x2, py1 = y1, py2 = y2;
        int i = 0;

        // Two frames per pass, so that the state moves by renaming instead of register copies.
        for (; i + 2 <= count; i += 2)
        {
            const Frame xa = in[i], xb = in[i + 1];
            const Frame ya = c.output (xa, px1, px2, py1, py2);
            const Frame yb = c.output (xb, xa, px1, ya, py1);
            px2 = xa;
            px1 = xb;
            py2 = ya;
            py1 = yb;

            if constexpr (writeOutput)
            {
                out[i] = ya;
                out[i + 1] = yb;
            }
        }

        if (i < count)
        {
            const Frame x = in[i];
            const Frame y = c.output (x, px1, px2, py1, py2);
            px2 = px1;
            px1 = x;
            py2 = py1;
            py1 = y;

            if constexpr (writeOutput)
                out[i] = y;
        }

        x1 = px1;
        x2 = px2;
        y1 = py1;
        y2 = py2;
    }
};

// Second-order recursive section, state first, then coefficients:
//   y = b0 x + b1 x1 + b2 x2 + A1 y1 + A2 y2
// with the feedback coefficients stored negated (Ak = -ak / a0) so that every term is added.
// a0 is always 1 and never read. Coefficients are scalars shared by all lanes of the frame;
// only the state is per lane. A new section is the identity. A first-order design fits with
// b2 = A2 = 0.
template <typename Frame>
struct BiquadSection : BiquadState<Frame>
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a0 = 1.0;
    double A1 = 0.0;
    double A2 = 0.0;

    using BiquadState<Frame>::processSample;
    using BiquadState<Frame>::processBlock;
    using BiquadState<Frame>::advance;
    using BiquadState<Frame>::splitOutput;

    Frame processSample (Frame x) noexcept { return processSample (*this, x); }

    void processBlock (const Frame* source, Frame* destination, int count) noexcept
    {
        processBlock (*this, source, destination, count);
    }

    void advance (const Frame* source, int count) noexcept { advance (*this, source, count); }

    BiquadSplit<Frame> splitOutput() const noexcept { return splitOutput (*this); }

    // Takes the coefficients of another section (mono or stereo) and keeps this state, which is
    // how a running filter is retuned.
    template <typename SourceFrame>
    void copyCoefficientsFrom (const BiquadSection<SourceFrame>& other) noexcept
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a0 = other.a0;
        A1 = other.A1;
        A2 = other.A2;
    }

    bool isIdentity() const noexcept { return b0 == 1.0 && b1 == 0.0 && b2 == 0.0 && A1 == 0.0 && A2 == 0.0; }
};
