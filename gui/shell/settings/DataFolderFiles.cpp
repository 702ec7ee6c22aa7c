/*
 * Walks the data folder depth first and collects its regular files, leaving out what our own
 * writers leave behind. The listing resolves the root and starts walkFolder, which reads a
 * folder's sorted names and hands them to visit; visit skips an entry, adds it, or goes back into
 * walkFolder one level deeper. One Walk is passed through the whole recursion and carries the
 * caller's vector, the limits and the folders already entered. A failure ends the walk and is
 * handed up unchanged, while a skipped entry counts as ok.
 */
#include "gui/shell/settings/DataFolderFiles.h"

#include "platform/AtomicFileWriter.h"
#include "platform/DataFolder.h"
#include "platform/Utf8Check.h"
#include "processor/KestruneAudioProcessor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dataFolderFiles
{
namespace
{
// Lower-case digits only. An empty text is refused, so a name with nothing after "_temp" does not
// match.
bool isHex (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789abcdef");
}

bool isDecimal (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

// What follows "_temp" in the framework's temporary names: up to eight hexadecimal digits of a
// random number, then perhaps the number that made the name unique, as "(2)", "_2" or "2".
bool isTemporarySuffix (const juce::String& suffix)
{
    if (suffix.endsWithChar (')'))
    {
        // In "1f3a(2)" the bracket is at 4, which leaves "1f3a" as the digits and "2" as the
        // number.
        const auto open = suffix.lastIndexOfChar ('(');
        return open > 0 && open <= 8 && isHex (suffix.substring (0, open))
               && isDecimal (suffix.substring (open + 1, suffix.length() - 1));
    }

    if (const auto underscore = suffix.lastIndexOfChar ('_'); underscore >= 0)
        return underscore > 0 && underscore <= 8 && isHex (suffix.substring (0, underscore))
               && isDecimal (suffix.substring (underscore + 1));

    // Without a separator only the position tells the two apart: "1f3a5b6c2" is eight digits and
    // then "2", while "1f3a2" passes whole as hexadecimal.
    return isHex (suffix.substring (0, 8)) && (suffix.length() <= 8 || isDecimal (suffix.substring (8)));
}

// The name juce::TemporaryFile gives a file written beside one of our two files.
bool isEarlierTemporaryName (juce::String name)
{
    if (name.startsWithChar ('.'))
        name = name.substring (1);

    for (const auto* file : { KestruneAudioProcessor::settingsFileName, KestruneAudioProcessor::preferencesFileName })
    {
        // Serves only to split the name from its extension; the leading separator makes the path
        // absolute, as juce::File expects.
        const juce::File own (juce::File::getSeparatorString() + file);
        const auto prefix = own.getFileNameWithoutExtension() + "_temp";
        const auto extension = own.getFileExtension();

        if (name.startsWith (prefix) && name.endsWith (extension)
            && isTemporarySuffix (name.substring (prefix.length(), name.length() - extension.length())))
            return true;
    }

    return false;
}

struct Walk
{
    // The caller's vector, only appended to: files already in it count towards maximumFiles.
    std::vector<juce::File>& files;
    int maximumFiles;
    int maximumDepth;
    juce::String rootPath;                       // the folder's real path, links resolved
    // Device and inode identify a folder whatever path or link led to it.
    std::set<std::pair<dev_t, ino_t>> walked {}; // every folder once
};

// Empty when the path cannot be resolved. Given null, realpath allocates its result, which is
// therefore freed here once copied.
juce::String realPathOf (const juce::File& item)
{
    char* resolved = ::realpath (item.getFullPathName().toRawUTF8(), nullptr);

    if (resolved == nullptr)
        return {};

    const auto path = juce::String::fromUTF8 (resolved);
    std::free (resolved);
    return path;
}

// The folder's entries by name, sorted; fails on a name that is not UTF-8.
juce::Result readNames (const juce::File& folder, juce::StringArray& names)
{
    DIR* directory = ::opendir (folder.getFullPathName().toRawUTF8());

    if (directory == nullptr)
        return juce::Result::fail ("The folder " + folder.getFullPathName() + " cannot be read.");

    auto result = juce::Result::ok();

    while (const auto* entry = ::readdir (directory))
    {
        const auto length = std::strlen (entry->d_name);

        if (! platform::isValidUtf8 (entry->d_name, length))
        {
            result = juce::Result::fail ("A file in " + folder.getFullPathName()
                                         + " has a name that is not UTF-8, which a package cannot keep.");
            // Leaves the loop, not the function, so that the directory is still closed.
            break;
        }

        const auto name = juce::String::fromUTF8 (entry->d_name, (int) length);

        if (name != "." && name != "..")
            names.add (name);
    }

    ::closedir (directory);
    // readdir promises no order; the sort gives the listing its stable one.
    names.sort (false);
    return result;
}

juce::Result walkFolder (Walk& walk, const juce::File& folder, const juce::String& prefix, int depth);

juce::Result visit (Walk& walk, const juce::File& item, const juce::String& relativePath, int depth)
{
    struct stat info;

    // The leftover test comes first, so a leftover folder is never entered. lstat describes a link
    // itself, and an entry gone since its name was read is skipped.
    if (isLeftover (relativePath) || ::lstat (item.getFullPathName().toRawUTF8(), &info) != 0)
        return juce::Result::ok();

    if (S_ISLNK (info.st_mode))
    {
        // Followed to what the user owns; a link that leads nowhere, or round in a loop, is
        // skipped.
        if (::stat (item.getFullPathName().toRawUTF8(), &info) != 0 || info.st_uid != ::geteuid())
            return juce::Result::ok();

        // A link to a folder around the data folder would hold the data folder again, and one
        // to a folder in it would hold that folder under a second name: the folder is walked
        // under its own name only.
        if (S_ISDIR (info.st_mode))
        {
            const auto target = realPathOf (item);
            // The closing slash keeps siblings apart: beside a root "/a/data/", a target
            // "/a/data2/" is not taken for a folder inside it.
            const auto targetFolder = target.trimCharactersAtEnd ("/") + "/";
            const auto rootFolder = walk.rootPath.trimCharactersAtEnd ("/") + "/";

            if (target.isEmpty() || rootFolder.startsWith (targetFolder) || targetFolder.startsWith (rootFolder))
                return juce::Result::ok();
        }
    }

    // For a followed link, info now describes the target, so links and plain entries share the
    // tests from here on.
    if (S_ISDIR (info.st_mode))
        return walkFolder (walk, item, relativePath + "/", depth + 1);

    if (! S_ISREG (info.st_mode))
        return juce::Result::ok();

    if ((int) walk.files.size() >= walk.maximumFiles)
        return juce::Result::fail ("The local data holds more than " + juce::String (walk.maximumFiles) + " files.");

    walk.files.push_back (item);
    return juce::Result::ok();
}

juce::Result walkFolder (Walk& walk, const juce::File& folder, const juce::String& prefix, int depth)
{
    struct stat info;

    // The insert both tests and marks the folder, before anything in it is read, so a link back to
    // it finds it already walked.
    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode)
        || ! walk.walked.insert ({ info.st_dev, info.st_ino }).second)
        return juce::Result::ok();

    // The root has depth 0: with a maximum of 2, "a/b" is still read and "a/b/c" fails.
    if (depth > walk.maximumDepth)
        return juce::Result::fail ("The folder " + folder.getFullPathName() + " lies too deep in the local data.");

    juce::StringArray names;

    if (const auto read = readNames (folder, names); read.failed())
        return read;

    for (const auto& name : names)
        if (const auto visited = visit (walk, folder.getChildFile (name), prefix + name, depth); visited.failed())
            return visited;

    return juce::Result::ok();
}
} // namespace

bool isLeftover (const juce::String& relativePath)
{
    const auto parts = juce::StringArray::fromTokens (relativePath, "/", "");

    if (parts.isEmpty())
        return false;

    const auto lockName = platform::lockFileOf (juce::File ("/")).getFileName();

    // Tests the first part only: ".tmp/x" is left out here, "x/.tmp" is not.
    if (parts[0] == lockName || parts[0] == ".tmp")
        return true;

    for (const auto& part : parts)
        if (platform::isTemporaryFileName (part))
            return true;

    // Deeper down, a file with such a name counts as the user's.
    return parts.size() == 1 && isEarlierTemporaryName (parts[0]);
}

juce::Result list (const juce::File& folder, std::vector<juce::File>& files, int maximumFiles, int maximumDepth)
{
    Walk walk { files, maximumFiles, maximumDepth, realPathOf (folder) };

    // A folder that does not exist adds no files and is no failure.
    if (walk.rootPath.isEmpty())
        return juce::Result::ok();

    return walkFolder (walk, folder, {}, 0);
}
} // namespace dataFolderFiles
