/*
 * Reads a finished zip back and compares it with the entries it should hold. verify starts from
 * the end record in the file's last bytes, loads the directory that it points to, and walks
 * directory and expected entries in step, so their order matters too. For each entry
 * checkLocalEntry compares the local header and the CRC of the stored bytes, and gives the place
 * where the next entry must start. Only one layout passes: uncompressed entries packed from offset
 * 0, then the directory, then the end record, with no gaps, extra fields or comments. The first
 * mismatch ends the check with a message.
 */
#include "gui/shell/settings/PackageCheck.h"

#include "gui/shell/settings/ZipRecords.h"

#include <cstring>
#include <zlib.h>

namespace packageCheck
{
namespace
{
using namespace zipRecords;

juce::uint32 int32At (const char* bytes, int offset)
{
    return juce::ByteOrder::littleEndianInt (bytes + offset);
}

juce::uint16 int16At (const char* bytes, int offset)
{
    return juce::ByteOrder::littleEndianShort (bytes + offset);
}

// A short read counts as a failure, so callers never look at a partly filled buffer.
bool readAt (juce::InputStream& in, juce::int64 position, void* into, int size)
{
    return in.setPosition (position) && in.read (into, size) == size;
}

juce::Result entryFailure (size_t index, const juce::String& what)
{
    return juce::Result::fail ("Entry " + juce::String ((int) index + 1) + " of the package: " + what + ".");
}

// The CRC of size bytes from the stream's position.
bool crcOfStream (juce::InputStream& in, juce::int64 size, juce::uint32& crc)
{
    constexpr int chunkSize = 65536;
    juce::HeapBlock<char> chunk (chunkSize);
    uLong running = ::crc32 (0L, Z_NULL, 0);

    while (size > 0)
    {
        // 150000 bytes are read as 65536, 65536 and 18928. A size of 0 skips the loop and gives
        // CRC 0, which is what an empty file has.
        const auto wanted = (int) juce::jmin<juce::int64> (chunkSize, size);

        if (in.read (chunk.get(), wanted) != wanted)
            return false;

        running = ::crc32 (running, reinterpret_cast<const Bytef*> (chunk.get()), (uInt) wanted);
        size -= wanted;
    }

    crc = (juce::uint32) running;
    return true;
}

// The entry's local header and stored bytes at position; its end in next.
juce::Result checkLocalEntry (juce::InputStream& in, size_t index, juce::int64 position, const Entry& expected,
                              const juce::MemoryBlock& name, juce::int64& next)
{
    char header[localHeaderSize];

    if (! readAt (in, position, header, localHeaderSize) || int32At (header, 0) != localHeaderSignature)
        return entryFailure (index, "no local header where the directory puts it");

    // Method 0 means stored, so the compressed and the inflated size must both equal the file's
    // size. The extra field's length must be 0, as the content is read straight after the name.
    if (int16At (header, 8) != 0 || int32At (header, 14) != expected.crc
        || (juce::int64) int32At (header, 18) != expected.size || (juce::int64) int32At (header, 22) != expected.size
        || int16At (header, 26) != name.getSize() || int16At (header, 28) != 0)
        return entryFailure (index, "its local header disagrees with the directory");

    juce::MemoryBlock localName (name.getSize());

    if (in.read (localName.getData(), (int) localName.getSize()) != (int) localName.getSize() || localName != name)
        return entryFailure (index, "its local header names another file");

    juce::uint32 crc = 0;

    // No seek is needed: reading the header and the name has left the stream at the entry's first
    // content byte.
    if (! crcOfStream (in, expected.size, crc))
        return entryFailure (index, "its bytes end early");

    if (crc != expected.crc)
        return entryFailure (index, "its bytes differ from the file's");

    // An entry at 0 with a 30-byte header, an 8-byte name and 100 bytes of content puts the next
    // one at 138.
    next = position + localHeaderSize + (juce::int64) name.getSize() + expected.size;
    return juce::Result::ok();
}
} // namespace

juce::uint32 crcOf (const void* data, size_t size)
{
    uLong crc = ::crc32 (0L, Z_NULL, 0);
    const auto* bytes = static_cast<const Bytef*> (data);

    while (size > 0)
    {
        // zlib takes the length as a uInt, which a size_t may exceed, so the data goes in parts of
        // at most 1 GiB: 2.5 GiB takes three calls.
        const auto part = (uInt) juce::jmin<size_t> (size, 1u << 30);
        crc = ::crc32 (crc, bytes, part);
        bytes += part;
        size -= part;
    }

    return (juce::uint32) crc;
}

juce::Result verify (const juce::File& archive, const std::vector<Entry>& expected)
{
    juce::FileInputStream in (archive);

    if (! in.openedOk())
        return juce::Result::fail ("The package cannot be read back.");

    const auto total = in.getTotalLength();
    char end[endOfDirectorySize];

    // The length is tested first, so that the position is never negative. The record is expected
    // at the very end, where an archive comment would displace it.
    if (total < endOfDirectorySize || ! readAt (in, total - endOfDirectorySize, end, endOfDirectorySize)
        || int32At (end, 0) != endOfDirectorySignature)
        return juce::Result::fail ("The package does not end with its directory.");

    const auto directorySize = (juce::int64) int32At (end, 12);
    const auto directoryStart = (juce::int64) int32At (end, 16);

    // The directory must end exactly where the end record starts. This also keeps directorySize
    // within the file's length before a buffer of that size is allocated.
    if (int16At (end, 4) != 0 || int16At (end, 6) != 0 || int16At (end, 8) != expected.size()
        || int16At (end, 10) != expected.size() || int16At (end, 20) != 0
        || directoryStart + directorySize != total - endOfDirectorySize)
        return juce::Result::fail ("The package's end record disagrees with its content.");

    juce::MemoryBlock directory ((size_t) directorySize);

    if (directorySize > 0 && ! readAt (in, directoryStart, directory.getData(), (int) directorySize))
        return juce::Result::fail ("The package's directory cannot be read.");

    const auto* bytes = static_cast<const char*> (directory.getData());
    juce::int64 position = 0, localPosition = 0;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& entry = expected[i];
        const auto* header = bytes + position;

        // The bounds test stands before the signature is read, so a directory that ends early
        // fails here without a read past the buffer.
        if (position + directoryEntrySize > directorySize || int32At (header, 0) != directoryEntrySignature)
            return entryFailure (i, "missing from the directory");

        const auto nameLength = (int) int16At (header, 28);
        const auto skipped = (juce::int64) int16At (header, 30) + int16At (header, 32);
        const auto* expectedName = entry.name.toRawUTF8();
        const juce::MemoryBlock name (expectedName, std::strlen (expectedName));

        // The name's extent and length are tested before memcmp, which keeps the comparison inside
        // both buffers.
        if (position + directoryEntrySize + nameLength > directorySize || (size_t) nameLength != name.getSize()
            || std::memcmp (header + directoryEntrySize, name.getData(), name.getSize()) != 0)
            return entryFailure (i, "the directory names another file than " + entry.name);

        // The offset recorded for the entry must be where the one before ended, so a gap or an
        // overlap between entries fails.
        if (int16At (header, 10) != 0 || skipped != 0 || int32At (header, 16) != entry.crc
            || (juce::int64) int32At (header, 20) != entry.size || (juce::int64) int32At (header, 24) != entry.size
            || (juce::int64) int32At (header, 42) != localPosition)
            return entryFailure (i, "the directory gives another size, CRC or place for " + entry.name);

        // localPosition goes in by value as the entry's start and is overwritten through next only
        // when the entry passes.
        if (const auto local = checkLocalEntry (in, i, localPosition, entry, name, localPosition); local.failed())
            return local;

        position += directoryEntrySize + nameLength;
    }

    // Both walks must end exactly: the directory has no bytes after its last entry, and the last
    // entry's content touches the directory's start. For an empty package both positions are 0.
    if (position != directorySize || localPosition != directoryStart)
        return juce::Result::fail ("The package holds more than its entries.");

    return juce::Result::ok();
}
} // namespace packageCheck
