/*
 * Checks that the entry names in a zip archive's central directory are valid UTF-8 without zero
 * bytes. The end record is searched from the file's tail to learn where the directory starts and
 * how many entries it has; the directory is then loaded into memory and walked entry by entry. An
 * archive without a readable directory passes, while a file that cannot be opened fails.
 */
#include "gui/shell/settings/ZipEntryNames.h"

#include "gui/shell/settings/ZipRecords.h"
#include "platform/Utf8Check.h"

#include <cstring>

namespace zipEntryNames
{
namespace
{
using namespace zipRecords;

constexpr std::size_t entrySize = directoryEntrySize;
constexpr juce::int64 searchedTail = 1048576;

juce::uint32 readInt (const char* p)
{
    return juce::ByteOrder::littleEndianInt (p);
}

juce::uint16 readShort (const char* p)
{
    return juce::ByteOrder::littleEndianShort (p);
}

// The integer at a position of the file; 0 where the file ends first, as a stream reads it.
juce::uint32 intAt (juce::InputStream& in, juce::int64 position)
{
    char bytes[4] = {};

    if (position < 0 || ! in.setPosition (position) || in.read (bytes, 4) != 4)
        return 0;

    return readInt (bytes);
}

// Zero entries stands for both an empty archive and no end record found; the caller treats them
// alike.
struct Directory
{
    juce::int64 offset = 0;
    int entries = 0;
};

// As JUCE's ZipFile searches: 22-byte steps back from the end, each step's bytes (with the
// first four of the step after it) searched from their start.
Directory findDirectory (juce::InputStream& in)
{
    Directory found;
    const auto total = in.getTotalLength();
    auto position = total;
    const auto lowest = juce::jmax ((juce::int64) 0, position - searchedTail);
    char buffer[32] = {};

    while (position > lowest)
    {
        position = juce::jmax ((juce::int64) 0, position - endOfDirectorySize);
        // Keeps the first four bytes of the previous, later step behind the new 22, so a signature
        // split across two steps is still seen. The highest index read is 21 + 3 = 25, within the
        // 32-byte buffer.
        std::memmove (buffer + endOfDirectorySize, buffer, 4);

        // A file shorter than one end record stops here with zero entries.
        if (! in.setPosition (position) || in.read (buffer, endOfDirectorySize) != endOfDirectorySize)
            return found;

        for (int i = 0; i < endOfDirectorySize; ++i)
        {
            if (readInt (buffer + i) != endOfDirectorySignature)
                continue;

            // The match may start anywhere in the buffer, so the record is read again from its own
            // start to put its fields at fixed offsets.
            in.setPosition (position + i);
            in.read (buffer, endOfDirectorySize);
            found.entries = readShort (buffer + 10);
            // Read as unsigned and then widened, so offsets above 2 GiB stay positive.
            found.offset = (juce::int64) readInt (buffer + 16);

            // Accepts a stored offset that is four bytes too high: with 1004 stored and the entry
            // signature found at 1000 instead, 1000 is used.
            if (found.offset >= 4 && intAt (in, found.offset) != directoryEntrySignature
                && intAt (in, found.offset - 4) == directoryEntrySignature)
                found.offset -= 4;

            return found;
        }
    }

    return found;
}
} // namespace

bool areValidUtf8 (const juce::File& archive)
{
    juce::FileInputStream in (archive);

    if (! in.openedOk())
        return false;

    const auto directory = findDirectory (in);
    const auto total = in.getTotalLength();

    // Besides letting an empty archive pass, this keeps the subtraction below positive.
    if (directory.entries == 0 || directory.offset < 0 || directory.offset >= total)
        return true;

    // Runs to the end of the file, so it includes the end record; the bounds checks in the loop
    // guard against reading past the file's data, not past the directory.
    const auto size = (std::size_t) (total - directory.offset);
    juce::MemoryBlock headers;

    if (! in.setPosition (directory.offset) || in.readIntoMemoryBlock (headers, (ssize_t) size) != size)
        return true; // JUCE reads no entry either

    const auto* data = static_cast<const char*> (headers.getData());
    std::size_t position = 0;

    for (int i = 0; i < directory.entries; ++i)
    {
        // A truncated directory ends the walk without failing; the names already checked decide
        // the result.
        if (position + entrySize > size)
            break;

        const auto* entry = data + position;
        const std::size_t nameLength = readShort (entry + 28);

        if (position + entrySize + nameLength > size)
            break;

        const auto* name = entry + entrySize;

        // A zero byte is valid UTF-8, so it needs its own test. The length check above must come
        // first, since both tests read the full name length.
        if (std::memchr (name, 0, nameLength) != nullptr || ! platform::isValidUtf8 (name, nameLength))
            return false;

        // The extra field and the entry comment follow the name and are skipped unchecked. Their
        // lengths may carry the position past the end, which the check at the top of the loop
        // catches.
        position += entrySize + nameLength + readShort (entry + 30) + readShort (entry + 32);
    }

    return true;
}
} // namespace zipEntryNames
