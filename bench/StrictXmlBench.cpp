// Reading documents with many attribute names strictly (platform::readStrictXml): an 8 MB
// settings file whose attribute names are all new and different, in descending, ascending or
// random order (the framework keeps every name of an element tree in one sorted pool), an 8 MB
// settings file with as many different names and attributes as its limits allow, a settings file
// of 600 user presets (139 attributes each, the same names in each), and a 0.5 MB state block of
// new names and one at its limits. Every run reads names the pool has not seen yet. Times are
// per whole document, refused or not (the label says which).

#include "params/settings/XmlFiles.h"
#include "platform/StrictXml.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace
{
enum class NameOrder
{
    descending,
    ascending,
    random
};

// Every run's names are new to the pool: a prefix of its own, before the names of earlier runs.
std::string freshPrefix()
{
    static int runs = 0;
    const int run = 26 * 26 - 1 - runs++;
    return { char ('a' + run / 26), char ('a' + run % 26) };
}

// count names of seven characters, ranked as the order says (all names have the same length,
// so text order is rank order).
std::vector<std::string> names (int count, NameOrder order)
{
    std::vector<int> ranks ((size_t) count);
    std::iota (ranks.begin(), ranks.end(), 0);

    if (order == NameOrder::descending)
        std::reverse (ranks.begin(), ranks.end());
    else if (order == NameOrder::random)
        std::shuffle (ranks.begin(), ranks.end(), std::mt19937 (7));

    const auto prefix = freshPrefix();
    std::vector<std::string> result;
    result.reserve (ranks.size());

    for (auto rank : ranks)
    {
        std::string name = prefix + "00000";

        for (auto digit = name.rbegin(); rank > 0; rank /= 36, ++digit)
            *digit = "0123456789abcdefghijklmnopqrstuvwxyz"[rank % 36];

        result.push_back (name);
    }

    return result;
}

// A root of elements with perElement attributes each, taking the names in turn (so no element
// repeats one while there are at least perElement of them), all of the given value, up to about
// the given size.
std::string document (const char* root, const char* element, const std::vector<std::string>& attributeNames,
                      int perElement, const std::string& value, std::size_t bytes, int maximumElements)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<";
    text += root;
    text += ">\r\n";
    std::size_t next = 0;
    const std::string close = std::string ("</") + root + ">\r\n";

    for (int e = 0; e < maximumElements; ++e)
    {
        std::string line = std::string ("<") + element;

        for (int a = 0; a < perElement; ++a)
        {
            line += ' ';
            line += attributeNames[next++ % attributeNames.size()];
            line += "=\"" + value + "\"";
        }

        line += "/>\r\n";

        if (text.size() + line.size() + close.size() > bytes)
            break;

        text += line;
    }

    return text + close;
}

void read (benchmark::State& state, const std::string& text, const platform::XmlLimits& limits)
{
    for (auto _ : state)
    {
        // Names of earlier runs that nothing holds leave the pool, as they do within half a
        // minute in a running plug-in.
        state.PauseTiming();
        juce::StringPool::getGlobalPool().garbageCollect();
        state.ResumeTiming();

        const auto result = platform::readStrictXml (text.data(), text.size(), limits);
        benchmark::DoNotOptimize (result.root.get());
        state.SetLabel (result.root != nullptr ? "read" : "refused: " + result.error.toStdString());
    }

    state.SetBytesProcessed ((int64_t) (state.iterations() * text.size()));
}

// As the processor reads a state block.
platform::XmlLimits stateBlockLimits()
{
    auto limits = platform::XmlLimits();
    limits.maximumBytes = 1024 * 1024;
    limits.maximumDepth = 4;
    limits.maximumElements = 64;
    limits.maximumAttributes = 1024;
    limits.maximumValueBytes = 64 * 1024;
    limits.maximumTotalAttributes = 8192;
    limits.maximumNames = 1024;
    return limits;
}

constexpr std::size_t settingsBytes = 8 * 1024 * 1024 - 1024;
const std::string plainValue = "0.40999999999999997558"; // as the maker's files hold them

// Every name new and different: no limit but the size holds such a file back.
void BM_SettingsAllNamesNew (benchmark::State& state)
{
    const auto limits = ownedFileLimits();
    read (state,
          document ("Kestrune", "preset", names (1 << 20, (NameOrder) state.range (0)), 500, "1", settingsBytes,
                    limits.maximumElements - 1),
          limits);
}

// As many different names as the limits allow, in elements of nearly the most attributes allowed.
void BM_SettingsWithinTheLimits (benchmark::State& state)
{
    const auto limits = ownedFileLimits();
    read (state,
          document ("Kestrune", "preset", names (limits.maximumNames - 2, (NameOrder) state.range (0)), 500, plainValue,
                    settingsBytes, limits.maximumElements - 1),
          limits);
}

void BM_SettingsOf600Presets (benchmark::State& state)
{
    read (state, document ("Kestrune", "preset", names (139, NameOrder::random), 139, plainValue, settingsBytes, 600),
          ownedFileLimits());
}

void BM_StateBlockAllNamesNew (benchmark::State& state)
{
    read (state,
          document ("KZVVeskZQ", "param", names (1 << 16, (NameOrder) state.range (0)), 1024, "1", 512 * 1024, 63),
          stateBlockLimits());
}

void BM_StateBlockWithinTheLimits (benchmark::State& state)
{
    const auto limits = stateBlockLimits();
    read (state,
          document ("KZVVeskZQ", "param", names (limits.maximumNames - 2, (NameOrder) state.range (0)), 1000,
                    plainValue, 512 * 1024, limits.maximumTotalAttributes / 1000),
          limits);
}
} // namespace

BENCHMARK (BM_SettingsAllNamesNew)->DenseRange (0, 2)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SettingsWithinTheLimits)->DenseRange (0, 2)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SettingsOf600Presets)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_StateBlockAllNamesNew)->DenseRange (0, 2)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_StateBlockWithinTheLimits)->DenseRange (0, 2)->Iterations (3)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
