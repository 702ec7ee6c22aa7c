/*
 * Builds a zip in memory and can store it on disk. Callers fill Entry values and pass them to
 * make, directly or through write. Each entry's header and data go to the archive stream while its
 * directory record collects in a second one, which is appended after the last entry and followed
 * by the closing record.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Zip archives written byte by byte, so that a test can give an entry any name (bytes that are
// not UTF-8 included) and declare any size for it, whatever it holds.
namespace zipBytes
{
struct Entry
{
    std::string name;    // the stored name's bytes, as they are
    std::string content; // the bytes the entry inflates to
    bool deflated = false;
    long long declaredSize = -1; // the size the directory claims; -1: the content's
};

// Little-endian, as zip requires, and only the low 16 bits are kept, so name lengths and entry
// counts must stay below 65536.
inline void put16 (juce::MemoryOutputStream& out, int value)
{
    out.writeShort ((short) value);
}

inline void put32 (juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeInt ((int) value);
}

inline juce::MemoryBlock deflate (const std::string& content)
{
    juce::MemoryOutputStream compressed;

    {
        // Raw deflate without a zlib header is what method 8 holds. The compressor writes its last
        // bytes when destroyed, so the inner scope must end before the block is read.
        juce::GZIPCompressorOutputStream zip (compressed, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
        zip.write (content.data(), content.size());
    }

    return compressed.getMemoryBlock();
}

inline juce::MemoryBlock make (const std::vector<Entry>& entries)
{
    juce::MemoryOutputStream out, directory;

    for (const auto& entry : entries)
    {
        const auto data =
            entry.deflated ? deflate (entry.content) : juce::MemoryBlock (entry.content.data(), entry.content.size());
        // Five bytes of content are declared as 5 by default and as 1000 with declaredSize 1000; 0
        // counts as a claim too. The stored size stays the real one.
        const auto declared =
            (juce::uint32) (entry.declaredSize >= 0 ? entry.declaredSize : (long long) entry.content.size());
        // Taken before the header is written, because the directory record must point at the
        // header's first byte.
        const auto offset = (juce::uint32) out.getPosition();
        const int method = entry.deflated ? 8 : 0;

        put32 (out, 0x04034b50);
        // 0x0800 declares the name to be UTF-8 whatever its bytes are; 0x21 is the DOS date 1
        // January 1980 (month 1 * 32 + day 1).
        for (const int value : { 20, 0x0800, method, 0, 0x21 })
            put16 (out, value);
        put32 (out, 0);
        put32 (out, (juce::uint32) data.getSize());
        put32 (out, declared);
        put16 (out, (int) entry.name.size());
        put16 (out, 0);
        out.write (entry.name.data(), entry.name.size());
        out.write (data.getData(), data.getSize());

        put32 (directory, 0x02014b50);
        for (const int value : { 20, 20, 0x0800, method, 0, 0x21 })
            put16 (directory, value);
        put32 (directory, 0);
        put32 (directory, (juce::uint32) data.getSize());
        put32 (directory, declared);
        put16 (directory, (int) entry.name.size());
        for (const int value : { 0, 0, 0, 0 })
            put16 (directory, value);
        put32 (directory, 0);
        put32 (directory, offset);
        directory.write (entry.name.data(), entry.name.size());
    }

    const auto directoryOffset = (juce::uint32) out.getPosition();
    out.write (directory.getData(), directory.getDataSize());

    put32 (out, 0x06054b50);
    put16 (out, 0);
    put16 (out, 0);
    put16 (out, (int) entries.size());
    put16 (out, (int) entries.size());
    put32 (out, (juce::uint32) directory.getDataSize());
    put32 (out, directoryOffset);
    put16 (out, 0);
    return out.getMemoryBlock();
}

inline juce::File write (const juce::File& where, const juce::String& name, const std::vector<Entry>& entries)
{
    const auto file = where.getChildFile (name);
    const auto bytes = make (entries);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}
} // namespace zipBytes
