#pragma once

#include "smartops/OperationData.h"
#include "smartops/SmartOperationRequest.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

// What one run of a smart operation depended on: the operation, the request and the analysis
// records. Numbers compare as doubles: +0.0 equals -0.0, and a NaN equals nothing, so a key
// holding one never finds an earlier result.
struct AnalysisCacheKey
{
    int operation = -1;
    SmartOperationRequest request;
    std::vector<smartops::BandRecord> records;

    bool operator== (const AnalysisCacheKey& other) const noexcept;
    bool operator!= (const AnalysisCacheKey& other) const noexcept { return ! operator== (other); }
};

// FNV-1a (64 bits) of the operation number's four bytes, XORed with the FNV-1a hash of the
// eight bytes of every request and record value; -0.0 hashes as +0.0, so equal keys hash
// alike.
struct AnalysisCacheKeyHash
{
    std::size_t operator() (const AnalysisCacheKey& key) const noexcept;
};

// The preset fragments of recent runs, so that running an operation again on the same data
// costs nothing. At most `capacity` entries: storing a new key into a full cache first evicts
// an entry drawn at random.
//
// Threads: the learn thread looks up and stores; the message thread and the "analyzer" thread
// clear. Every operation takes the cache's own lock, briefly.
class AnalysisCache
{
public:
    static constexpr std::size_t capacity = 100;

    AnalysisCache();

    // The text stored under the key, if any.
    std::optional<juce::String> lookup (const AnalysisCacheKey& key) const;

    // Stores (or replaces) the text under the key.
    void store (const AnalysisCacheKey& key, const juce::String& text);

    void clear();
    std::size_t size() const;

private:
    mutable std::mutex lock;
    std::unordered_map<AnalysisCacheKey, juce::String, AnalysisCacheKeyHash> entries;
    std::minstd_rand evictionPicker;
};
