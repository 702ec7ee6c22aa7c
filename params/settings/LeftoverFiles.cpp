/*
 * Deletes the temporary files that interrupted writes left beside a data folder's files. Under the
 * folder's lock, a first pass checks the names in the folder itself against the given file names;
 * a second follows each of those files that links elsewhere and looks beside its target. Both
 * passes share one removal step, which takes an entry only when its name matches and it is a
 * regular file.
 */
#include "params/settings/LeftoverFiles.h"

#include "platform/AtomicFileWriter.h"
#include "platform/DataFolder.h"
#include "platform/FileLinks.h"
#include "platform/FileLock.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool isHex (const juce::String& text, int maximumLength)
{
    return text.isNotEmpty() && text.length() <= maximumLength && text.containsOnly ("0123456789abcdef");
}

// juce::TemporaryFile's name for a target: the stem, "_temp", the hexadecimal digits of a
// random 32-bit number, then, when that name was taken, a number (after "_" when the digits
// end in a decimal digit), and the target's extension.
bool isFrameworkTemporaryName (const juce::String& name, const juce::String& fileName)
{
    const juce::File target (fileName);
    const auto head = target.getFileNameWithoutExtension() + "_temp";
    const auto tail = target.getFileExtension();

    // The length check leaves at least one character between head and tail, and keeps the two from
    // overlapping in a short name.
    if (! name.startsWith (head) || ! name.endsWith (tail) || name.length() <= head.length() + tail.length())
        return false;

    const auto middle = name.substring (head.length(), name.length() - tail.length());
    const auto underscore = middle.lastIndexOfChar ('_');

    // Up to eight hexadecimal digits with up to nine decimal ones right behind them. For
    // global.conf, global_temp1a2b3c4d.conf leaves 1a2b3c4d here, while global_temp1a2b3c45_2.conf
    // is split at its underscore below.
    if (underscore < 0)
        return isHex (middle, 8 + 9);

    const auto number = middle.substring (underscore + 1);
    return isHex (middle.substring (0, underscore), 8) && number.isNotEmpty() && number.length() <= 9
           && number.containsOnly ("0123456789");
}

bool isPlainFile (const juce::File& file)
{
    // lstat looks at the entry itself, so a link is not taken for the regular file it points to.
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

int removeMatching (const juce::File& folder, const std::function<bool (const juce::String&)>& matches)
{
    int removed = 0;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();

        // An entry that is already gone or cannot be unlinked is passed over and not counted.
        if (matches (file.getFileName()) && isPlainFile (file) && ::unlink (file.getFullPathName().toRawUTF8()) == 0)
            ++removed;
    }

    return removed;
}
} // namespace

bool isLeftoverNameOf (const juce::String& name, const juce::String& fileName)
{
    return platform::isTemporaryFileNameOf (name, fileName) || isFrameworkTemporaryName (name, fileName);
}

int removeLeftoverTemporaryFiles (const juce::File& folder, const juce::StringArray& fileNames, int waitMilliseconds)
{
    if (! folder.isDirectory())
        return 0;

    const platform::FileLock lock (platform::lockFileOf (folder), waitMilliseconds);

    if (! lock.isLocked())
        return 0;

    int removed = removeMatching (folder, [&fileNames] (const juce::String& name) {
        for (const auto& fileName : fileNames)
            if (isLeftoverNameOf (name, fileName))
                return true;

        return false;
    });

    for (const auto& fileName : fileNames)
    {
        const auto target = platform::resolveLinks (folder.getChildFile (fileName));

        // A target in the folder itself was covered by the first pass. Beside a link's target only
        // AtomicFileWriter's names count.
        if (target.getParentDirectory() != folder && target.getParentDirectory().isDirectory())
            removed += removeMatching (target.getParentDirectory(), [&target] (const juce::String& name) {
                return platform::isTemporaryFileNameOf (name, target.getFileName());
            });
    }

    return removed;
}
