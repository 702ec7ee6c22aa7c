/*
 * Keeps result texts in a hash map bounded by capacity, keyed by an operation, its request values
 * and its band records. The key's hash and equality work as a pair: keys that compare equal must
 * hash alike, or a stored text would not be found again. Once constructed, the cache does all its
 * work under one lock, so threads can share it.
 */
#include "smartops/AnalysisCache.h"

#include <cstring>
#include <iterator>

namespace
{
constexpr std::uint64_t fnvOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t fnvPrime = 1099511628211ull;

std::uint64_t fnv1a (const void* data, std::size_t size) noexcept
{
    auto hash = fnvOffsetBasis;
    const auto* bytes = static_cast<const unsigned char*> (data);

    for (std::size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= fnvPrime;
    }

    return hash;
}

std::uint64_t hashValue (double value) noexcept
{
    // +0.0 and -0.0 compare equal, so they must hash alike.
    if (value == 0.0)
        value = 0.0;

    return fnv1a (&value, sizeof (value));
}

bool recordsEqual (const smartops::BandRecord& a, const smartops::BandRecord& b) noexcept
{
    return a.frequency == b.frequency && a.learnedGated == b.learnedGated && a.learnedAverage == b.learnedAverage
           && a.learnedPercentile == b.learnedPercentile && a.referenceGated == b.referenceGated
           && a.referenceAverage == b.referenceAverage && a.referencePercentile == b.referencePercentile;
}
} // namespace

bool AnalysisCacheKey::operator== (const AnalysisCacheKey& other) const noexcept
{
    // The equal record counts also keep the second loop below inside both lists.
    if (operation != other.operation || records.size() != other.records.size())
        return false;

    // A NaN equals nothing, itself included, so a key holding one never matches, not even its own
    // copy.
    for (std::size_t i = 0; i < request.values.size(); ++i)
        if (! (request.values[i] == other.request.values[i]))
            return false;

    for (std::size_t i = 0; i < records.size(); ++i)
        if (! recordsEqual (records[i], other.records[i]))
            return false;

    return true;
}

// XOR ignores order and two equal values cancel out, so different keys can share a hash;
// operator== then tells them apart.
std::size_t AnalysisCacheKeyHash::operator() (const AnalysisCacheKey& key) const noexcept
{
    const std::int32_t operation = key.operation;
    auto hash = fnv1a (&operation, sizeof (operation));

    for (const double value : key.request.values)
        hash ^= hashValue (value);

    for (const auto& r : key.records)
        for (const double value : { r.frequency, r.learnedGated, r.learnedAverage, r.learnedPercentile,
                                    r.referenceGated, r.referenceAverage, r.referencePercentile })
            hash ^= hashValue (value);

    return (std::size_t) hash;
}

//==============================================================================
AnalysisCache::AnalysisCache()
{
    // Set before reserve, which derives the bucket count from it, so the map can fill to capacity
    // without rehashing.
    entries.max_load_factor (1.0f);
    entries.reserve (capacity);
}

std::optional<juce::String> AnalysisCache::lookup (const AnalysisCacheKey& key) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = entries.find (key);

    if (found == entries.end())
        return std::nullopt;

    // The result is built while the lock is held, so a later store or clear does not affect it.
    return found->second;
}

void AnalysisCache::store (const AnalysisCacheKey& key, const juce::String& text)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = entries.find (key);

    // Replacing a text adds no entry, so this comes before the eviction and a full cache loses
    // nothing.
    if (found != entries.end())
    {
        found->second = text;
        return;
    }

    if (entries.size() >= capacity)
    {
        // Both bounds are inclusive: with 4 entries the position is 0 to 3. The victim is random,
        // regardless of age or use.
        std::uniform_int_distribution<std::size_t> position (0, entries.size() - 1);
        entries.erase (std::next (entries.begin(), (std::ptrdiff_t) position (evictionPicker)));
    }

    entries.emplace (key, text);
}

void AnalysisCache::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    entries.clear();
}

std::size_t AnalysisCache::size() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return entries.size();
}
