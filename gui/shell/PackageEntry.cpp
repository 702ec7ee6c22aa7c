#include "gui/shell/PackageEntry.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace packageEntry
{
namespace
{
// The number of continuation bytes after a lead byte and the smallest code point that form
// may carry (smaller ones are overlong); 0 continuation bytes for a byte that leads nothing.
struct Lead
{
    int continuations;
    juce::uint32 smallest;
    juce::uint32 bits;
};

Lead leadOf (unsigned char byte) noexcept
{
    if ((byte & 0xe0) == 0xc0)
        return { 1, 0x80, byte & 0x1fu };

    if ((byte & 0xf0) == 0xe0)
        return { 2, 0x800, byte & 0x0fu };

    if ((byte & 0xf8) == 0xf0)
        return { 3, 0x10000, byte & 0x07u };

    return { 0, 0, 0 };
}
} // namespace

bool isStrictUtf8 (const char* bytes, std::size_t count) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* end = p + count;

    while (p < end)
    {
        if (*p < 0x80)
        {
            ++p;
            continue;
        }

        const auto lead = leadOf (*p++);

        if (lead.continuations == 0 || end - p < lead.continuations)
            return false;

        auto codePoint = lead.bits;

        for (int i = 0; i < lead.continuations; ++i, ++p)
        {
            if ((*p & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (*p & 0x3fu);
        }

        if (codePoint < lead.smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }

    return true;
}

juce::Result checkName (const juce::String& storedName, juce::String& relativePath)
{
    // The framework keeps a stored name's bytes as they were: checked here before any other
    // use of the text.
    const char* bytes = storedName.toRawUTF8();
    const auto length = std::strlen (bytes);

    if (length == 0 || length > (std::size_t) maximumNameBytes)
        return juce::Result::fail ("entry name length");

    if (! isStrictUtf8 (bytes, length))
        return juce::Result::fail ("entry name not UTF-8");

    if (std::any_of (bytes, bytes + length, [] (char c) { return (unsigned char) c < 0x20 || c == 0x7f; }))
        return juce::Result::fail ("entry name with a control character");

    const auto path = storedName.replaceCharacter ('\\', '/');

    // The framework takes a path starting with "~" for one in a home folder.
    if (path.startsWithChar ('/') || path.startsWithChar ('~') || (path.length() > 1 && path[1] == ':'))
        return juce::Result::fail ("absolute entry name");

    const auto parts = juce::StringArray::fromTokens (path, "/", "");

    if (parts.size() > maximumNameParts)
        return juce::Result::fail ("entry name too deep");

    if (parts.contains (".."))
        return juce::Result::fail ("entry outside the package");

    relativePath = path;
    return juce::Result::ok();
}

juce::Result inflate (juce::ZipFile& zip, int index, juce::OutputStream& out, juce::int64 limit)
{
    const auto* entry = zip.getEntry (index);

    if (entry == nullptr)
        return juce::Result::fail ("no such entry");

    const auto declared = entry->uncompressedSize;

    if (declared < 0 || declared > limit)
        return juce::Result::fail ("package too large");

    const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return juce::Result::fail ("entry unreadable");

    constexpr int chunkSize = 65536;
    juce::HeapBlock<char> chunk (chunkSize);
    juce::int64 inflated = 0;

    for (;;)
    {
        // One byte more than the entry has left: enough to see that it gives too much.
        const auto wanted = (int) std::min<juce::int64> (chunkSize, declared - inflated + 1);
        const int got = in->read (chunk.get(), wanted);

        if (got <= 0)
            break;

        if (got > declared - inflated)
            return juce::Result::fail ("entry larger than declared");

        if (! out.write (chunk.get(), (size_t) got))
            return juce::Result::fail ("entry not written");

        inflated += got;
    }

    if (inflated != declared)
        return juce::Result::fail ("entry shorter than declared");

    return juce::Result::ok();
}
} // namespace packageEntry
