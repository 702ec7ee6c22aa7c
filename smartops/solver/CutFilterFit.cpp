/*
 * Finds the usable frequency range of a curve by trying straight-line roll-offs against both of
 * its ends. fitCutFilters converts the points to log frequency, then runs searchCutoff twice per
 * slope, once for each side, and searchCutoff scores every grid position with cutFilterFitError.
 * The two sides are chosen independently, so they may end up with different slopes. The range
 * functions on top reduce the fit to its two frequencies.
 */
#include "smartops/solver/CutFilterFit.h"

#include "smartops/solver/CurveShape.h"

#include <algorithm>
#include <cmath>

namespace smartops
{
namespace
{
constexpr double slopes[cutSlopeCount] = { 6.0, 12.0, 18.0, 24.0, 48.0, 72.0, 96.0 };
constexpr const char* slopeNames[cutSlopeCount] = { "6dB/oct",  "12dB/oct", "18dB/oct", "24dB/oct",
                                                    "48dB/oct", "72dB/oct", "96dB/oct" };

// Trailing points quieter than this are below anything a cut filter should follow.
constexpr double silenceLevel = -60.0;
// One step is 3.602 decades / 128 = 0.0281 decades, a little under a tenth of an octave.
constexpr int gridSteps = 128;
constexpr int maximumMoves = 1000;

const double log2 = std::log10 (2.0);

// Positions are log10 of Hz, not Hz.
struct SearchRange
{
    double start;
    double low;
    double high;
};

// Greedy descent along the grid from the range's start: the better neighbour (the upper one on
// a tie) is taken while it strictly improves the error.
double searchCutoff (double slope, CutSide side, const SearchRange& range, const std::vector<LogLevelPoint>& points,
                     double& bestError)
{
    const double step = (highestLogFrequency() - lowestLogFrequency()) / gridSteps;
    double position = range.start;
    double error = cutFilterFitError (position, slope, side, points);

    for (int move = 0; move < maximumMoves; ++move)
    {
        bool found = false;
        double bestNeighbour = position;
        double bestNeighbourError = 0.0;

        for (const double direction : { 1.0, -1.0 })
        {
            const double neighbour = position + direction * step;

            // A neighbour landing exactly on a bound is not tried; one beyond it is clamped.
            if (neighbour == range.low || neighbour == range.high)
                continue;

            // From a position on a bound, the outward neighbour clamps back onto that position, so
            // its error is equal and cannot pass the strict test below.
            const double clamped = std::clamp (neighbour, range.low, range.high);
            const double neighbourError = cutFilterFitError (clamped, slope, side, points);

            if (! found || neighbourError < bestNeighbourError)
            {
                found = true;
                bestNeighbour = clamped;
                bestNeighbourError = neighbourError;
            }
        }

        // Strict improvement keeps the search from moving back and forth between equal errors. The
        // negated form also ends it when an error is NaN.
        if (! found || ! (bestNeighbourError < error))
            break;

        position = bestNeighbour;
        error = bestNeighbourError;
    }

    bestError = error;
    return position;
}
} // namespace

double cutSlopeDbPerOctave (int slopeIndex) noexcept
{
    return slopes[std::clamp (slopeIndex, 0, cutSlopeCount - 1)];
}

const char* cutSlopeName (int slopeIndex) noexcept
{
    return slopeNames[std::clamp (slopeIndex, 0, cutSlopeCount - 1)];
}

double cutFilterFitError (double logCutoff, double slope, CutSide side,
                          const std::vector<LogLevelPoint>& points) noexcept
{
    static const double logHighPassBound = std::log10 (600.0);
    static const double logLowPassBound = std::log10 (4000.0);

    const bool highPass = side == CutSide::highPass;
    const auto inPassBand = [&] (double x) {
        return highPass ? (logCutoff < x && x <= logHighPassBound) : (logLowPassBound <= x && x < logCutoff);
    };
    // The cutoffs tried stay at or below 250 Hz for the high-pass and at or above 6 kHz for the
    // low-pass, so this selects the same points for each of them: up to 600 Hz, or from 4 kHz.
    // Errors of different cutoffs are therefore sums over equal sets and can be compared without
    // dividing by a count.
    const auto inModel = [&] (double x) {
        return highPass ? (x < logCutoff || x <= logHighPassBound) : (x > logCutoff || x >= logLowPassBound);
    };

    double sum = 0.0;
    int count = 0;

    for (const auto& point : points)
    {
        if (inPassBand (point.logFrequency))
        {
            sum += point.level;
            ++count;
        }
    }

    // With no point in the pass band the flat part of the model sits at 0 dB.
    const double average = count > 0 ? sum / count : 0.0;
    double error = 0.0;

    for (const auto& point : points)
    {
        if (! inModel (point.logFrequency))
            continue;

        const double beyond = highPass ? logCutoff - point.logFrequency : point.logFrequency - logCutoff;
        // For a high-pass at 100 Hz with 12 dB/oct and an average of -20 dB, a point at 50 Hz lies
        // 0.301 decades beyond, which is one octave, so the model expects -32 dB. A measured -30
        // dB adds 4 to the error.
        const double model = beyond > 0.0 ? average - beyond / log2 * slope : average;
        const double difference = point.level - model;
        error += difference * difference;
    }

    return error;
}

CutFilterFit fitCutFilters (const Curve& curve, bool extendedSlopes)
{
    CutFilterFit fit;

    std::vector<LogLevelPoint> points;
    points.reserve (curve.size());

    for (const auto& point : positiveFrequencyPoints (curve))
        points.push_back ({ std::log10 (point.frequency), point.level });

    // Only the run at the end is dropped: a quiet point followed by a louder one stays. This needs
    // the curve in ascending frequency.
    while (! points.empty() && points.back().level < silenceLevel)
        points.pop_back();

    // The defaults of CutFilterFit, 10 Hz and 40 kHz, then stand for an unrestricted range.
    if (points.empty())
        return fit;

    const SearchRange highPassRange { std::log10 (20.0), lowestLogFrequency(), std::log10 (250.0) };
    const SearchRange lowPassRange { std::log10 (20000.0), std::log10 (6000.0), highestLogFrequency() };
    const int slopeCount = extendedSlopes ? cutSlopeCount : gentleCutSlopeCount;

    double bestHighPassError = 0.0;
    double bestLowPassError = 0.0;

    for (int k = 0; k < slopeCount; ++k)
    {
        const double slope = slopes[k];
        // 3/slope octaves, in decades: the distance at which the straight line has fallen by 3 dB.
        // At 6 dB/oct that is half an octave, so a high-pass corner at 100 Hz is reported as 70.7
        // Hz. The shift follows the search and is not clamped, so a result can lie outside 10 Hz
        // to 40 kHz.
        const double shift = log2 * 3.0 / slope;
        double error = 0.0;

        const double highPassPosition = searchCutoff (slope, CutSide::highPass, highPassRange, points, error);

        // The first slope sets the error to beat; on a tie the gentler slope stays. The comparison
        // has to come before the low-pass search, which overwrites error.
        if (k == 0 || error < bestHighPassError)
        {
            bestHighPassError = error;
            fit.highPassFrequency = std::pow (10.0, highPassPosition - shift);
            fit.highPassSlope = k;
        }

        const double lowPassPosition = searchCutoff (slope, CutSide::lowPass, lowPassRange, points, error);

        if (k == 0 || error < bestLowPassError)
        {
            bestLowPassError = error;
            fit.lowPassFrequency = std::pow (10.0, lowPassPosition + shift);
            fit.lowPassSlope = k;
        }
    }

    return fit;
}

FrequencyRange usableRangeOfCurve (const Curve& curve)
{
    const auto fit = fitCutFilters (curve, false);
    return { fit.highPassFrequency, fit.lowPassFrequency };
}

FrequencyRange usableRangeOfRecords (const BandRecords& records)
{
    Curve learned, reference;
    learned.reserve (records.size());
    reference.reserve (records.size());

    for (const auto& record : records)
    {
        learned.push_back ({ record.frequency, record.learnedGated });
        reference.push_back ({ record.frequency, record.referenceGated });
    }

    const auto learnedRange = usableRangeOfCurve (learned);
    const auto referenceRange = usableRangeOfCurve (reference);
    // The ends cannot cross: a high-pass result is at most 250 Hz and a low-pass result at least 6
    // kHz, since the shift only moves them apart.
    return { std::max (learnedRange.low, referenceRange.low), std::min (learnedRange.high, referenceRange.high) };
}
} // namespace smartops
