/*
 * Exercises a cache that maps analysis keys to result texts and holds at most 100 entries. The
 * keys from keyFor share the same two records and differ in amount and operation, so a test
 * changes exactly the part it wants to see matter. The tests follow an entry from store through
 * lookup, replacement, eviction and clear, then check the hash against an FNV-1a written out here
 * and let three threads use one cache at once.
 */
#include "smartops/AnalysisCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <thread>

namespace
{
AnalysisCacheKey keyFor (double amount, int operation = 0)
{
    AnalysisCacheKey key;
    key.operation = operation;
    key.request[SmartOperationRequest::amount] = amount;
    key.records = { { 100.0, -20.0, -21.0, -17.0, -16.317, -16.317, -16.317 },
                    { 1000.0, -25.0, -26.0, -22.0, -16.317, -16.317, -16.317 } };
    return key;
}

// The standard 64-bit FNV-1a hash, written out here for comparison.
std::uint64_t fnv1a (const void* data, size_t size)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;

    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const unsigned char*> (data)[i]) * 0x100000001b3ull;

    return hash;
}
} // namespace

TEST (AnalysisCache, FindsWhatWasStoredUnderAnEqualKey)
{
    AnalysisCache cache;
    EXPECT_FALSE (cache.lookup (keyFor (0.5)).has_value());

    cache.store (keyFor (0.5), "<A/>");
    EXPECT_EQ (cache.lookup (keyFor (0.5)), juce::String ("<A/>"));
    EXPECT_FALSE (cache.lookup (keyFor (0.5, 1)).has_value());
    EXPECT_FALSE (cache.lookup (keyFor (0.25)).has_value());

    // The record count belongs to the key: a key whose records are a mere prefix of the stored
    // ones must miss.
    auto shorter = keyFor (0.5);
    shorter.records.pop_back();
    EXPECT_FALSE (cache.lookup (shorter).has_value());

    auto moved = keyFor (0.5);
    moved.records[1].referencePercentile = -16.0;
    EXPECT_FALSE (cache.lookup (moved).has_value());

    // An empty text is a result too.
    cache.store (keyFor (0.25), "");
    EXPECT_EQ (cache.lookup (keyFor (0.25)), juce::String());

    cache.store (keyFor (0.5), "<B/>");
    EXPECT_EQ (cache.lookup (keyFor (0.5)), juce::String ("<B/>"));
    // Three stores went to two distinct keys, since the second text for 0.5 replaced the first.
    EXPECT_EQ (cache.size(), 2u);

    cache.clear();
    EXPECT_EQ (cache.size(), 0u);
    EXPECT_FALSE (cache.lookup (keyFor (0.5)).has_value());
}

TEST (AnalysisCache, The101stDistinctKeyEvictsOneEntry)
{
    AnalysisCache cache;

    for (int i = 0; i < 100; ++i)
        cache.store (keyFor (i), juce::String (i));

    EXPECT_EQ (cache.size(), 100u);

    cache.store (keyFor (100), "100");
    EXPECT_EQ (cache.size(), 100u);
    EXPECT_EQ (cache.lookup (keyFor (100)), juce::String ("100"));

    // Which of the old entries goes is left open. The test only counts 99 survivors and checks
    // that each still carries its own text.
    int kept = 0;

    for (int i = 0; i < 100; ++i)
        if (const auto text = cache.lookup (keyFor (i)))
        {
            EXPECT_EQ (*text, juce::String (i));
            ++kept;
        }

    EXPECT_EQ (kept, 99);

    // Replacing an entry's text evicts nothing.
    cache.store (keyFor (100), "again");
    EXPECT_EQ (cache.size(), 100u);
}

TEST (AnalysisCache, PlusAndMinusZeroAreEqualAndHashAlike)
{
    auto plus = keyFor (0.0);
    auto minus = keyFor (-0.0);
    // The two zeros compare equal but differ in their sign bit, so hashing the raw bytes would
    // send equal keys to different buckets.
    plus.records[0].referenceGated = 0.0;
    minus.records[0].referenceGated = -0.0;

    EXPECT_EQ (plus, minus);
    EXPECT_EQ (AnalysisCacheKeyHash() (plus), AnalysisCacheKeyHash() (minus));

    AnalysisCache cache;
    cache.store (plus, "<Z/>");
    EXPECT_EQ (cache.lookup (minus), juce::String ("<Z/>"));
}

TEST (AnalysisCache, AKeyHoldingANanNeverHits)
{
    auto key = keyFor (std::numeric_limits<double>::quiet_NaN());
    EXPECT_NE (key, key);

    AnalysisCache cache;
    cache.store (key, "<N/>");
    EXPECT_FALSE (cache.lookup (key).has_value());

    auto recordNan = keyFor (0.5);
    recordNan.records[1].learnedGated = std::numeric_limits<double>::quiet_NaN();
    cache.store (recordNan, "<N/>");
    EXPECT_FALSE (cache.lookup (recordNan).has_value());

    // Never more than the capacity, whatever is stored.
    for (int i = 0; i < 150; ++i)
        cache.store (key, "<N/>");

    // A NaN key equals nothing, itself included, so each store adds an entry instead of replacing
    // one, and only eviction keeps the count at 100.
    EXPECT_EQ (cache.size(), 100u);
}

TEST (AnalysisCache, HashesTheOperationAndEveryValueWithFnv1a)
{
    const auto key = keyFor (0.75, 6);

    const std::int32_t operation = 6;
    auto expected = fnv1a (&operation, sizeof (operation));

    for (const double value : key.request.values)
    {
        // Turns -0.0 into +0.0 before its bytes are hashed. The records below need no such step
        // because none of their values is zero.
        const double v = value == 0.0 ? 0.0 : value;
        expected ^= fnv1a (&v, sizeof (v));
    }

    for (const auto& r : key.records)
        for (const double value : { r.frequency, r.learnedGated, r.learnedAverage, r.learnedPercentile,
                                    r.referenceGated, r.referenceAverage, r.referencePercentile })
            expected ^= fnv1a (&value, sizeof (value));

    EXPECT_EQ (AnalysisCacheKeyHash() (key), (size_t) expected);
}

// The learn thread looks up and stores while the message and "analyzer" threads clear.
TEST (AnalysisCache, ThreeThreadsShareIt)
{
    AnalysisCache cache;
    std::atomic<bool> done { false };

    std::thread clearing ([&] {
        while (! done)
            cache.clear();
    });

    std::thread reading ([&] {
        while (! done)
            cache.lookup (keyFor (3));
    });

    // 300 distinct keys exceed the capacity, so stores can evict as well as replace while the
    // other threads run.
    for (int i = 0; i < 20000; ++i)
        cache.store (keyFor (i % 300), "x");

    // Must come before the joins, as both threads loop until they see it.
    done = true;
    clearing.join();
    reading.join();
    EXPECT_LE (cache.size(), 100u);
}
