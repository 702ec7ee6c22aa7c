/*
 * Vets the stored name and copies out the content of one zip entry, reporting a refusal as a
 * juce::Result with a short reason. checkName goes from raw bytes to path parts, each test resting
 * on the ones before it; inflate holds the stream against the size the entry declares. Neither
 * function calls the other, so a caller who needs both has to ask for both.
 */
#include "gui/shell/settings/PackageEntry.h"

#include "platform/Utf8Check.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace packageEntry
{
juce::Result checkName (const juce::String& storedName, juce::String& relativePath)
{
    // The framework keeps a stored name's bytes as they were: checked here before any other
    // use of the text.
    const char* bytes = storedName.toRawUTF8();
    const auto length = std::strlen (bytes);

    if (length == 0 || length > (std::size_t) maximumNameBytes)
        return juce::Result::fail ("entry name length");

    if (! platform::isValidUtf8 (bytes, length))
        return juce::Result::fail ("entry name not UTF-8");

    if (std::any_of (bytes, bytes + length, [] (char c) { return (unsigned char) c < 0x20 || c == 0x7f; }))
        return juce::Result::fail ("entry name with a control character");

    const auto path = storedName.replaceCharacter ('\\', '/');

    // The framework takes a path starting with "~" for one in a home folder.
    if (path.startsWithChar ('/') || path.startsWithChar ('~') || (path.length() > 1 && path[1] == ':'))
        return juce::Result::fail ("absolute entry name");

    // Backslashes are already slashes here, so "a\..\b" splits into "a", ".." and "b" and fails
    // below, while "a..b" is one part and passes.
    const auto parts = juce::StringArray::fromTokens (path, "/", "");

    if (parts.size() > maximumNameParts)
        return juce::Result::fail ("entry name too deep");

    if (parts.contains (".."))
        return juce::Result::fail ("entry outside the package");

    // Set only once the tests have passed; after a failure the caller's string is as it was.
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
        // With 100 bytes declared the first read asks for 101; once all 100 are in, it asks for 1,
        // and the loop ends when that read brings nothing.
        const int got = in->read (chunk.get(), wanted);

        if (got <= 0)
            break;

        if (got > declared - inflated)
            return juce::Result::fail ("entry larger than declared");

        if (! out.write (chunk.get(), (size_t) got))
            return juce::Result::fail ("entry not written");

        inflated += got;
    }

    // A read error ends the loop just as the end of the data does; the count tells whether
    // anything is missing.
    if (inflated != declared)
        return juce::Result::fail ("entry shorter than declared");

    return juce::Result::ok();
}
} // namespace packageEntry
