/*
 * Picks the most prominent peaks of a curve and turns each into a band that counteracts it.
 * Extrema become items with a prominence and a Q, which are filtered, ranked by strength and cut
 * down to the number of targeted slots. The survivors are then reordered by frequency and only
 * after that given slots, gains and final Qs.
 */
#include "smartops/solver/ResonanceSearch.h"

#include "smartops/solver/CurveShape.h"

#include <algorithm>
#include <cmath>

namespace smartops
{
namespace
{
constexpr double sortQLimit = 6.0;
constexpr double gainLimit = 18.0;
constexpr double lowestQ = 0.1;
constexpr double highestQ = 12.0;

// Strict local peaks and dips of the curve's inner points.
std::vector<int> extremaOf (const Curve& curve)
{
    std::vector<int> extrema;

    // The slopes on both sides must have opposite signs, so a flat top, whose product is 0, is not
    // an extremum.
    for (size_t i = 1; i + 1 < curve.size(); ++i)
        if ((curve[i].level - curve[i - 1].level) * (curve[i + 1].level - curve[i].level) < 0.0)
            extrema.push_back ((int) i);

    return extrema;
}

std::vector<ResonanceItem> itemsOf (const Curve& curve, const std::vector<int>& extrema)
{
    std::vector<ResonanceItem> items;
    const auto levelOf = [&] (int j) { return curve[(size_t) extrema[(size_t) j]].level; };
    const auto frequencyOf = [&] (int j) { return curve[(size_t) extrema[(size_t) j]].frequency; };
    const int count = (int) extrema.size();

    // A lone extremum has no other to be measured against, so the mean level and a Q of 1 stand
    // in.
    if (count == 1)
    {
        items.push_back ({ extrema[0], levelOf (0) - meanLevel (curve), 1.0 });
        return items;
    }

    for (int j = 0; j < count; ++j)
    {
        // The first and last extremum use their one neighbour twice, which makes the prominence
        // the plain difference to it.
        const int before = j > 0 ? j - 1 : j + 1;
        const int after = j + 1 < count ? j + 1 : j - 1;
        const double prominence = levelOf (j) - (levelOf (before) + levelOf (after)) / 2.0;
        const double f = frequencyOf (j);

        double width = 0.0;

        if (j > 0 && j + 1 < count)
            width = (frequencyOf (j + 1) - frequencyOf (j - 1)) / 2.0;
        else if (j == 0)
            width = frequencyOf (j + 1) - f;
        else
            width = f - frequencyOf (j - 1);

        // A peak at 1000 Hz between dips at 800 and 1200 Hz has a width of 200 Hz and a Q of 5. A
        // width of zero gives no finite Q and the item is dropped.
        const double q = f / width;

        if (std::isfinite (q) && q > 0.0)
            items.push_back ({ extrema[(size_t) j], prominence, q });
    }

    return items;
}
} // namespace

std::vector<ResonanceBand> findResonances (const Curve& curve, const OperationSettings& settings,
                                           const BandRecords& records)
{
    std::vector<ResonanceBand> bands;

    if (curve.size() < 2)
        return bands;

    auto items = itemsOf (curve, extremaOf (curve));

    items.erase (std::remove_if (items.begin(), items.end(),
                                 [] (const ResonanceItem& item) { return ! (item.prominence > 0.0); }),
                 items.end());

    // Sharpness beyond Q 6 earns no rank: 4 dB at Q 12 scores 24 and comes after 5 dB at Q 5 with
    // 25.
    std::stable_sort (items.begin(), items.end(), [] (const ResonanceItem& a, const ResonanceItem& b) {
        return a.prominence * std::min (a.q, sortQLimit) > b.prominence * std::min (b.q, sortQLimit);
    });

    items.erase (std::remove_if (items.begin(), items.end(),
                                 [&] (const ResonanceItem& item) {
                                     const size_t i = (size_t) item.index;
                                     // Records are matched to curve points by index, so both must
                                     // list the same points in the same order.
                                     const double f = i < records.size() ? records[i].frequency : curve[i].frequency;
                                     return ! (f >= settings.lowestFrequency && f <= settings.highestFrequency);
                                 }),
                 items.end());

    std::vector<int> slots;

    for (int slot = 0; slot < 6; ++slot)
        if (isTarget (settings, slot))
            slots.push_back (slot);

    for (const auto& item : items)
    {
        if (bands.size() >= slots.size())
            break;

        const size_t i = (size_t) item.index;

        if (! (curve[i].frequency > 0.0))
            continue;

        // Both neighbours exist because extremaOf returns inner points only.
        const double t = parabolicPeakOffset (curve[i - 1].level, curve[i].level, curve[i + 1].level);
        const double logFrequency =
            interpolateLogFrequency (t, curve[i - 1].frequency, curve[i].frequency, curve[i + 1].frequency);
        // The gain holds the prominence until the amount turns it into a cut.
        bands.push_back ({ 0, logFrequency, item.prominence, item.q, 0.0 });
    }

    // Slots are in ascending order, so sorting by frequency gives the lowest peak the lowest
    // targeted slot.
    std::stable_sort (bands.begin(), bands.end(),
                      [] (const ResonanceBand& a, const ResonanceBand& b) { return a.logFrequency < b.logFrequency; });

    const double amount = settings.amount;

    for (size_t k = 0; k < bands.size(); ++k)
    {
        auto& band = bands[k];
        band.slot = slots[k];
        // A prominence of 7 dB at amount 0.5 becomes a cut of 3.5 dB; a negative amount boosts the
        // peak instead.
        band.gain = std::clamp (-(band.gain * amount), -gainLimit, gainLimit);
        // At amount 0.25 an item with Q 1 gets 7 * 0.5 * 1 = 3.5. At amount 0 the Q falls to its
        // lower limit and the gain is 0.
        band.q = std::clamp (7.0 * std::sqrt (std::abs (amount)) * band.q, lowestQ, highestQ);
    }

    return bands;
}
} // namespace smartops
