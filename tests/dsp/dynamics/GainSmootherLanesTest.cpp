#include "dsp/core/CpuFeatures.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/DetectorLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

// The wide gain smoother (smoothGainsAvx2) skips work where it can prove the result: quotients
// surely at most 1 or surely above the step's width, frames whose pole already has the resting
// cut-off, blocks without transients. Here it runs against a plain form of the same arithmetic
// without any skip, frame by frame, which it must match bit for bit.
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Half the seventh-order smooth step of u = quotient x inverseWidth - offsetOverWidth: 1/2 above 1,
// 0 at and below 0 and for NaN.
double halfStep (double numerator, double denominator, double inverseWidth, double offsetOverWidth)
{
    const double u = std::fma (numerator / denominator, inverseWidth, -offsetOverWidth);

    if (u > 1.0)
        return 0.5;

    if (! (u > 0.0))
        return 0.0;

    const double u2 = u * u;
    return (u2 * u2) * std::fma (u2, std::fma (u, -10.0, 35.0), std::fma (u, -42.0, 17.5));
}

struct Detector
{
    bool rising = false, dynamicRelease = false;
    double attackFrequency = 0.0, releaseFrequency = 0.0, fastReleaseFrequency = 0.0;
    double attackB0 = 0.0, attackB1 = 0.0, attackA1 = 0.0;
    double b0 = 1.0, b1 = 0.0, A1 = 0.0, frequency = 0.0;
    StereoFrame x1 {}, y1 {}, previousGain {};
};

// The one-pole without pre-warping, as the smoother designs it.
void designPole (double f, double& b0, double& b1, double& A1)
{
    const double k = pi * f;
    const double scale = 1.0 / (1.0 + k);
    const bool below = f < 0.5;
    b1 = below ? k * scale : 0.0;
    b0 = below ? b1 : 1.0;
    A1 = below ? (1.0 - k) * scale : 0.0;
}

Detector detectorWith (double attackMs, double releaseMs, bool rising, bool dynamicRelease, double rate)
{
    Detector d;
    d.rising = rising;
    d.dynamicRelease = dynamicRelease;
    d.attackFrequency = 1.151292546497023 / (2.0 * pi * attackMs / 1000.0) / rate;
    d.releaseFrequency = 1.151292546497023 / (2.0 * pi * releaseMs / 1000.0) / rate;
    d.fastReleaseFrequency = 183.23389971985694 / rate;
    designPole (d.attackFrequency, d.attackB0, d.attackB1, d.attackA1);
    designPole (d.releaseFrequency, d.b0, d.b1, d.A1);
    d.frequency = d.releaseFrequency;
    d.x1 = d.y1 = d.previousGain = StereoFrame { 1.0, 1.0 };
    return d;
}

// One frame of the plain form.
StereoFrame referenceStep (Detector& d, StereoFrame g, StereoFrame power, StereoFrame slow)
{
    double release = d.releaseFrequency;
    const bool bounded = slow[0] > detectorSteps::smallestBoundedPower && slow[1] > detectorSteps::smallestBoundedPower
                         && power[0] <= slow[0] * detectorSteps::transientBound
                         && power[1] <= slow[1] * detectorSteps::transientBound;

    if (d.dynamicRelease && ! bounded)
    {
        const double v = halfStep (power[0], slow[0], 1.0 / gainPlus10DbSquared, 1.0)
                         + halfStep (power[1], slow[1], 1.0 / gainPlus10DbSquared, 1.0);
        release = std::fma (v, d.fastReleaseFrequency - d.releaseFrequency, d.releaseFrequency);
    }

    const double c = 1.0 / detectorSteps::riseWidth;
    const StereoFrame numerator = d.rising ? g : d.previousGain;
    const StereoFrame denominator = d.rising ? d.previousGain : g;
    const double a = halfStep (numerator[0], denominator[0], c, c) + halfStep (numerator[1], denominator[1], c, c);
    const bool fullAttack = ! d.rising && a == 1.0;
    const double f = std::fma (a, d.attackFrequency - release, release);

    if (! fullAttack && ! (f == d.frequency))
    {
        designPole (f, d.b0, d.b1, d.A1);
        d.frequency = f;
    }

    const double b0 = fullAttack ? d.attackB0 : d.b0;
    const double b1 = fullAttack ? d.attackB1 : d.b1;
    const double A1 = fullAttack ? d.attackA1 : d.A1;
    StereoFrame y;

    for (int lane = 0; lane < 2; ++lane)
        y[lane] = std::fma (A1, d.y1[lane], std::fma (b1, d.x1[lane], b0 * g[lane]));

    d.x1 = g;
    d.y1 = d.previousGain = y;
    return y;
}

struct Signals
{
    std::vector<StereoFrame> targets, power, slow;
};

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b));
}

// Runs the detectors through smoothGainsAvx2 in blocks of the given lengths and through the plain
// form, expecting the same bits for every gain and every state.
void expectLanesMatchPlainForm (std::vector<Detector> detectors, const std::vector<Signals>& signals,
                                const std::vector<int>& blockLengths)
{
    const int count = (int) detectors.size();
    std::vector<Detector> reference = detectors;
    std::vector<std::vector<StereoFrame>> gains ((size_t) count);
    std::vector<DetectorLanes> lanes ((size_t) count);
    int start = 0;

    for (int blockIndex = 0; start < (int) signals[0].targets.size(); ++blockIndex)
    {
        const int frames =
            std::min (blockLengths[(size_t) blockIndex % blockLengths.size()], (int) signals[0].targets.size() - start);

        for (int j = 0; j < count; ++j)
        {
            const Detector& d = detectors[(size_t) j];
            const Signals& s = signals[(size_t) j];
            DetectorLanes& l = lanes[(size_t) j];
            gains[(size_t) j].assign ((size_t) frames, StereoFrame {});
            l.power = const_cast<StereoFrame*> (s.power.data() + start);
            l.slow = const_cast<StereoFrame*> (s.slow.data() + start);
            l.targets = s.targets.data() + start;
            l.gains = gains[(size_t) j].data();
            l.rising = d.rising;
            l.dynamicRelease = d.dynamicRelease;
            l.attackFrequency = d.attackFrequency;
            l.releaseFrequency = d.releaseFrequency;
            l.fastReleaseFrequency = d.fastReleaseFrequency;
            l.attackB0 = d.attackB0;
            l.attackB1 = d.attackB1;
            l.attackA1 = d.attackA1;
            l.b0 = d.b0;
            l.b1 = d.b1;
            l.A1 = d.A1;
            l.frequency = d.frequency;
            l.x1 = d.x1;
            l.y1 = d.y1;
            l.previousGain = d.previousGain;
        }

        smoothGainsAvx2 (lanes.data(), count, frames);

        for (int j = 0; j < count; ++j)
        {
            Detector& d = detectors[(size_t) j];
            const DetectorLanes& l = lanes[(size_t) j];
            const Signals& s = signals[(size_t) j];
            d.b0 = l.b0;
            d.b1 = l.b1;
            d.A1 = l.A1;
            d.frequency = l.frequency;
            d.x1 = l.x1;
            d.y1 = l.y1;
            d.previousGain = l.previousGain;

            for (int i = 0; i < frames; ++i)
            {
                const size_t at = (size_t) (start + i);
                const StereoFrame expected =
                    referenceStep (reference[(size_t) j], s.targets[at], s.power[at], s.slow[at]);

                for (int lane = 0; lane < 2; ++lane)
                    ASSERT_TRUE (sameBits (gains[(size_t) j][(size_t) i][lane], expected[lane]))
                        << "detector " << j << " of " << count << ", frame " << at << ", lane " << lane << ": "
                        << gains[(size_t) j][(size_t) i][lane] << " against " << expected[lane];
            }

            const Detector& r = reference[(size_t) j];
            ASSERT_TRUE (sameBits (d.b0, r.b0) && sameBits (d.b1, r.b1) && sameBits (d.A1, r.A1)
                         && sameBits (d.frequency, r.frequency))
                << "detector " << j << " pole after frame " << start + frames;

            for (int lane = 0; lane < 2; ++lane)
                ASSERT_TRUE (sameBits (d.x1[lane], r.x1[lane]) && sameBits (d.y1[lane], r.y1[lane])
                             && sameBits (d.previousGain[lane], r.previousGain[lane]))
                    << "detector " << j << " state after frame " << start + frames;
        }

        start += frames;
    }
}

bool wideLanesRun()
{
    return kzv::dsp::processorHasAvx2Fma();
}

// A target that falls from its previous value by the quotient q (previous / target = q).
double targetBelow (double previous, double q)
{
    return previous / q;
}
} // namespace

// Gains that wander through attack and release, with transients against the slow average, for
// every count of detectors (odd ones run beside a copy of themselves) and both orientations.
TEST (GainSmootherLanes, WanderingGainsMatchThePlainFormBitForBit)
{
    if (! wideLanesRun())
        GTEST_SKIP() << "no AVX2 and FMA on this processor";

    for (int count = 1; count <= 8; ++count)
    {
        std::mt19937 generator ((unsigned) count);
        std::uniform_real_distribution<double> unit (0.0, 1.0);
        std::vector<Detector> detectors;
        std::vector<Signals> signals;

        for (int j = 0; j < count; ++j)
        {
            const bool rising = j % 3 == 1;
            detectors.push_back (detectorWith (0.5 + j, 20.0 + 30.0 * j, rising, j % 2 == 0, 96000.0));
            Signals s;
            double level = 1.0, average = 1.0;

            for (int i = 0; i < 3000; ++i)
            {
                // Runs of steady gain, slow glides and jumps, as a curve gives them.
                const double r = unit (generator);
                level = r < 0.9 ? level : r < 0.97 ? level * (0.7 + 0.6 * unit (generator)) : 0.05 + unit (generator);
                const double right = i % 500 < 250 ? level : level * (0.9 + 0.2 * unit (generator));
                s.targets.push_back (StereoFrame { level, right });
                const double power = r < 0.995 ? average * (0.5 + unit (generator)) : average * 40.0 * unit (generator);
                average = 0.999 * average + 0.001 * power;
                s.power.push_back (StereoFrame { power, 0.8 * power });
                s.slow.push_back (StereoFrame { average, 0.8 * average });
            }

            signals.push_back (s);
        }

        SCOPED_TRACE (count);
        expectLanesMatchPlainForm (detectors, signals, { 32, 7, 1, 64, 31 });
    }
}

// A fast pole overshoots a target that falls to less than half the one before: after the targets
// 1 and 0.3 the gain (about 0.41) stands above the next target 0.35, though that target stands
// above the one before it, so the frame is an attack. Before them the gain releases towards a
// rising ramp, below it (the pole only runs), and after them it attacks 0.01. The detectors
// beside it follow slow ramps from the side where their poles only run (one of them rising), so
// that every pair runs its pole alone for long stretches; the pattern meets every phase of the
// blocks and every place in the pairs.
TEST (GainSmootherLanes, GainsOvershootingARisingTargetMatchThePlainForm)
{
    if (! wideLanesRun())
        GTEST_SKIP() << "no AVX2 and FMA on this processor";

    for (int moving = 0; moving < 4; ++moving)
    {
        std::vector<Detector> detectors;
        std::vector<Signals> signals;

        for (int j = 0; j < 4; ++j)
        {
            const bool rising = j == (moving + 2) % 4;
            Detector d = j == moving ? detectorWith (0.1, 0.05, false, false, 48000.0)
                                     : detectorWith (1.0, 5.0, rising, false, 48000.0);
            d.x1 = d.y1 = d.previousGain = StereoFrame { 0.05, 0.05 };
            detectors.push_back (d);
            Signals s;

            for (int i = 0; i < 1500; ++i)
            {
                const int phase = i % 37;
                const double pattern[] = { 1.0, 0.3, 0.35 };
                const double g = j != moving  ? 0.05 * (rising ? 1.0 - 1e-4 * i : 1.0 + 1e-4 * i)
                                 : phase < 10 ? 0.01
                                 : phase < 30 ? 0.05 + 0.002 * (phase - 10)
                                 : phase < 33 ? pattern[phase - 30]
                                              : 0.01;
                s.targets.push_back (StereoFrame { g, g });
                s.power.push_back (StereoFrame { 1.0, 1.0 });
                s.slow.push_back (StereoFrame { 1.0, 1.0 });
            }

            signals.push_back (s);
        }

        SCOPED_TRACE (moving);
        expectLanesMatchPlainForm (detectors, signals, { 64, 5, 256, 29 });
    }
}

// Quotients of the previous gain over the target at and around the step's width, where the
// smoother may skip the division only if the step is surely 1, and around 1, where it is surely 0;
// one detector per case, the other lane of each steady.
TEST (GainSmootherLanes, QuotientsAtTheStepsEdgesMatchThePlainForm)
{
    if (! wideLanesRun())
        GTEST_SKIP() << "no AVX2 and FMA on this processor";

    const double width = 1.0 + detectorSteps::riseWidth;
    std::vector<double> quotients;

    for (const double edge : { width, 1.0 })
        for (int ulps = -4; ulps <= 4; ++ulps)
            quotients.push_back (edge * (1.0 + ulps * 0x1p-52));

    // The skip's own bound, just below and above it.
    const double bound = (1.0 + 40.0) / 40.0 * (1.0 + 0x1p-40);
    quotients.insert (quotients.end(), { bound * (1.0 - 0x1p-50), bound, bound * (1.0 + 0x1p-50), 1.02, 1.024, 1.0249,
                                         1.02499, 1.024999, 1.03 });

    for (const bool bothLanes : { false, true })
    {
        for (const double q : quotients)
        {
            for (const int count : { 1, 2 })
            {
                std::vector<Detector> detectors;
                std::vector<Signals> signals;

                for (int j = 0; j < count; ++j)
                {
                    Detector d = detectorWith (5.0, 80.0, false, false, 48000.0);
                    d.previousGain = d.y1 = d.x1 = StereoFrame { 0.75, 0.75 };
                    detectors.push_back (d);
                    Signals s;
                    const double edge = targetBelow (0.75, q);

                    // The first frame, a block of its own so that its pole is compared, meets the
                    // quotient; the next ones hold the target.
                    for (int i = 0; i < 4; ++i)
                    {
                        s.targets.push_back (StereoFrame { edge, bothLanes ? edge : 0.75 });
                        s.power.push_back (StereoFrame { 1.0, 1.0 });
                        s.slow.push_back (StereoFrame { 1.0, 1.0 });
                    }

                    signals.push_back (s);
                }

                SCOPED_TRACE (q);
                expectLanesMatchPlainForm (detectors, signals, { 1, 3 });
            }
        }
    }
}

// Edge cases: targets of 0, denormal, tiny and huge, NaN, zero and denormal averages, a transient
// only in a block's last (odd) frame and only in the second detector of a pair, zero times
// (infinite cut-offs) and a pole whose cut-off is not the resting one when the block starts.
TEST (GainSmootherLanes, EdgeCasesMatchThePlainForm)
{
    if (! wideLanesRun())
        GTEST_SKIP() << "no AVX2 and FMA on this processor";

    const double tiny = 1e-310;

    std::vector<Detector> detectors {
        detectorWith (5.0, 80.0, false, true, 48000.0), detectorWith (2.0, 40.0, true, true, 48000.0),
        detectorWith (0.0, 0.0, false, false, 48000.0), detectorWith (5.0, 0.0, false, true, 48000.0),
        detectorWith (0.0, 80.0, true, true, 48000.0),
    };
    detectors[0].frequency = detectors[0].attackFrequency;
    designPole (detectors[0].frequency, detectors[0].b0, detectors[0].b1, detectors[0].A1);

    const int frames = 5 * 7;
    std::vector<Signals> signals (detectors.size());

    for (size_t j = 0; j < detectors.size(); ++j)
    {
        for (int i = 0; i < frames; ++i)
        {
            const double targetsByFrame[] = { 1.0, 0.5, 0.0, tiny, 1.0, 1e300, 2.0, 1e-300, 0.7, 0.25, 0.25 };
            const double g = targetsByFrame[(size_t) (i + (int) j) % std::size (targetsByFrame)];
            signals[j].targets.push_back (StereoFrame { g, j % 2 == 0 ? g : 0.5 });

            // A transient in the last frame of every 7-frame block, in the right lane of the odd
            // detectors only.
            const bool last = i % 7 == 6 && j % 2 == 1;
            const double slow = i == 3 ? 0.0 : i == 10 ? notANumber : i == 17 ? tiny : 1.0;
            signals[j].power.push_back (StereoFrame { 1.0, last ? 50.0 : 1.0 });
            signals[j].slow.push_back (StereoFrame { slow, slow });
        }
    }

    expectLanesMatchPlainForm (detectors, signals, { 7 });
}
