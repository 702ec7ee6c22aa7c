/*
 * Converts between a band table and its XML form. Writing builds the whole document in memory
 * before handing it to the file writer. Loading passes through stages that each end in an error
 * text for the user: existence, bounded read, strict parse, root tag, then the entries in order.
 * Both directions share the tag and attribute names below, so changing one changes what is written
 * and what is accepted.
 */
#include "smartops/ReferenceFile.h"

#include "params/settings/XmlFiles.h"
#include "platform/NumberText.h"
#include "platform/StrictXml.h"

#include <cmath>
#include <optional>

namespace
{
// Hz; with room for the rounding of a frequency written as expected + 0.1.
constexpr double frequencyTolerance = 0.1 + 1.0e-9;
constexpr int significantDigits = 6;

const char* const rootTag = "Reference";
const char* const entryTag = "Entry";
const char* const frequencyAttribute = "freq";
const char* const gatedAttribute = "value1";
const char* const averageAttribute = "value2";
const char* const percentileAttribute = "value3";

referenceFile::LoadResult failure (const juce::String& error)
{
    referenceFile::LoadResult result;
    result.error = error;
    return result;
}

// The attribute's leading number, as the framework reads a double attribute; nothing when the
// attribute is missing or holds no finite number.
std::optional<double> numberAttribute (const juce::XmlElement& element, const char* name)
{
    if (! element.hasAttribute (name))
        return std::nullopt;

    // Only the leading number counts, so text after it does not make the attribute invalid.
    const auto parsed = platform::parseLeadingNumber (element.getStringAttribute (name));

    if (! parsed)
        return std::nullopt;

    return parsed->value;
}

// Ours hold 49 entries of four attributes; comments and foreign elements are allowed.
platform::XmlLimits referenceLimits()
{
    platform::XmlLimits limits;
    limits.maximumBytes = (std::size_t) referenceFile::maximumFileSize;
    limits.maximumDepth = 16;
    limits.maximumElements = 10000;
    limits.maximumAttributes = 64;
    limits.maximumValueBytes = 4096;
    limits.maximumTotalAttributes = 10000;
    limits.maximumNames = 512;
    return limits;
}

// The file's bytes, or nothing when it cannot be read or is larger than any reference file.
std::optional<juce::MemoryBlock> readBoundedBytes (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    juce::MemoryBlock content;
    // Asks for one byte more than the limit, 1048577 in all, so that a file that is too large
    // shows up as such instead of being cut off and parsed as if complete.
    in.readIntoMemoryBlock (content, (ssize_t) referenceFile::maximumFileSize + 1);

    if (in.getStatus().failed() || (juce::int64) content.getSize() > referenceFile::maximumFileSize)
        return std::nullopt;

    return content;
}
} // namespace

namespace referenceFile
{
juce::String formatNumber (double value)
{
    return platform::formatSignificant (value, significantDigits);
}

// bandFrequencies must point to at least as many values as the table has bands, as the loop reads
// one for each.
std::unique_ptr<juce::XmlElement> createDocument (const double* bandFrequencies, const BandTable& table)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);

    for (std::size_t band = 0; band < table.size(); ++band)
    {
        auto* entry = root->createNewChildElement (entryTag);
        entry->setAttribute (frequencyAttribute, formatNumber (bandFrequencies[band]));
        entry->setAttribute (gatedAttribute, formatNumber (table[band].gated));
        entry->setAttribute (averageAttribute, formatNumber (table[band].average));
        entry->setAttribute (percentileAttribute, formatNumber (table[band].percentile));
    }

    return root;
}

bool write (const juce::File& file, const double* bandFrequencies, const BandTable& table)
{
    return writeXmlFile (*createDocument (bandFrequencies, table), file);
}

LoadResult load (const juce::File& file, const double* expectedBandFrequencies)
{
    // The default File is tested separately so that an unset path gives the same message as a
    // missing file.
    if (file == juce::File() || ! file.existsAsFile())
        return failure ("File doesn't exist");

    const auto bytes = readBoundedBytes (file);

    if (! bytes)
        return failure ("Invalid file format");

    const auto root = platform::readStrictXml (bytes->getData(), bytes->getSize(), referenceLimits()).root;

    if (root == nullptr || ! tagNameMatches (*root, rootTag))
        return failure ("Invalid file format");

    LoadResult result;
    // Bands without an entry keep this floor level, so a file with 10 entries still loads, with
    // the remaining bands at the floor.
    result.table = makeLevelBandTable (BandStatistics::floorLevel);
    std::size_t accepted = 0;

    // accepted counts matched entries, not elements visited: it picks both the expected frequency
    // and the table row, so skipped elements leave no gap. Once the table is full, later elements
    // are not looked at.
    for (auto* entry = root->getFirstChildElement(); entry != nullptr && accepted < result.table.size();
         entry = entry->getNextElement())
    {
        if (! tagNameMatches (*entry, entryTag))
            continue;

        const auto frequency = numberAttribute (*entry, frequencyAttribute);
        const auto gated = numberAttribute (*entry, gatedAttribute);
        const auto average = numberAttribute (*entry, averageAttribute);
        const auto percentile = numberAttribute (*entry, percentileAttribute);

        if (! (frequency && gated && average && percentile))
            return failure ("No frequency/value attributes");

        const double expected = expectedBandFrequencies[accepted];

        // Six significant digits leave one decimal at 45254.8 Hz, a rounding error of up to 0.05
        // Hz, which the tolerance covers. The negated comparison also refuses a NaN difference.
        if (! (std::abs (*frequency - expected) <= frequencyTolerance))
            return failure ("Frequency value of " + formatNumber (expected) + " expected for point #"
                            + juce::String ((int) accepted + 1));

        // The row takes average before gated, whereas the file has gated in value1 and average in
        // value2; swapping them here would compile and mix up the curves.
        result.table[accepted++] = { *average, *gated, *percentile };
    }

    result.loaded = true;
    return result;
}
} // namespace referenceFile
