#include "params/settings/XmlFiles.h"

#include "params/settings/DamagedFileNotices.h"
#include "params/settings/XmlReadBack.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DataFolder.h"
#include "platform/FileLinks.h"
#include "platform/FileRename.h"
#include "platform/StrictXml.h"

#include <algorithm>
#include <sys/stat.h>
#include <utility>
#include <vector>

const juce::XmlElement::TextFormat& xmlTextFormat()
{
    static const auto format = [] {
        juce::XmlElement::TextFormat f;
        f.customEncoding = "UTF-8";
        f.addDefaultHeader = true;
        f.lineWrapLength = 255;
        f.newLineChars = "\r\n";
        return f;
    }();

    return format;
}

bool tagNameMatches (const juce::XmlElement& element, juce::StringRef name)
{
    return element.getTagName().equalsIgnoreCase (name);
}

juce::XmlElement* findChildElement (const juce::XmlElement& parent, juce::StringRef name)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (tagNameMatches (*child, name))
            return child;

    return nullptr;
}

platform::XmlLimits ownedFileLimits()
{
    platform::XmlLimits limits;
    limits.maximumBytes = 8 * 1024 * 1024;
    limits.maximumDepth = 16;
    limits.maximumElements = 200000;
    limits.maximumAttributes = 512;
    limits.maximumValueBytes = 1024 * 1024;
    limits.maximumTotalAttributes = 400000; // a preset holds some 280 (values and logical copy)
    limits.maximumNames = 4096;             // ours use a few hundred: parameters, sections, keys
    return limits;
}

XmlFileContent readXmlFile (const juce::File& file)
{
    XmlFileContent result;
    const auto seenAt = FileVersion::wallClockNanoseconds();
    const auto stamp = platform::readFileStamp (file);

    if (! stamp.exists)
        return result;

    result.status = XmlFileContent::Status::unreadable;

    if (file.isDirectory())
        return result;

    juce::MemoryBlock content;

    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return result;

        // One byte beyond the limit tells a file too large to be ours from one just at it.
        const auto limit = ownedFileLimits().maximumBytes;
        in.readIntoMemoryBlock (content, (ssize_t) limit + 1);

        if (in.getStatus().failed())
            return result;
    }

    result.version = FileVersion (stamp, content.getData(), content.getSize(), seenAt);

    auto read = platform::readStrictXml (content.getData(), content.getSize(), ownedFileLimits());
    result.root = std::move (read.root);
    result.status = result.root != nullptr ? XmlFileContent::Status::parsed : XmlFileContent::Status::damaged;
    return result;
}

bool writeXmlFile (const juce::XmlElement& document, const juce::File& file, FileVersion* writtenVersion,
                   ReplacedFile replaced)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    juce::MemoryOutputStream text;
    document.writeTo (text, xmlTextFormat());

    if (! readsBackAs (text.getData(), text.getDataSize(), document, ownedFileLimits()))
        return false;

    platform::AtomicFileWriter writer (file);
    writer.getStream().write (text.getData(), text.getDataSize());

    // Taken before the rename, so the new stamp is never older than it and the version
    // counts as recent: a writer that follows within the same tick is told apart by content.
    const auto seenAt = FileVersion::wallClockNanoseconds();

    juce::File damagedCopy;

    const auto setAside = [&] (const juce::File&) {
        return replaced == ReplacedFile::intact || ! file.exists() || setAsideDamagedFile (file, &damagedCopy)
                   ? juce::Result::ok()
                   : juce::Result::fail ("The damaged file could not be kept aside.");
    };

    if (writer.commit (setAside).failed())
    {
        // The rename after the copy was made failed: the damaged file goes back to its name.
        if (damagedCopy != juce::File())
            platform::renameWithoutReplacing (damagedCopy, platform::resolveLinks (file));

        return false;
    }

    if (writtenVersion != nullptr)
        *writtenVersion = FileVersion (platform::readFileStamp (file), text.getData(), text.getDataSize(), seenAt);

    return true;
}

platform::FileLock lockFolderOf (const juce::File& file, int waitMilliseconds)
{
    if (file == juce::File())
        return platform::FileLock (juce::File(), 0);

    return platform::FileLock (platform::lockFileOf (file.getParentDirectory()), waitMilliseconds);
}

XmlFileUpdate readXmlFileForUpdate (const juce::File& file, const juce::String& rootName, bool requireRoot)
{
    if (file == juce::File())
        return {};

    const auto folder = file.getParentDirectory();

    if (! platform::createPrivateFolder (folder))
        return {};

    auto content = readXmlFile (file);
    XmlFileUpdate update;

    switch (content.status)
    {
        case XmlFileContent::Status::unreadable:
            return {};

        case XmlFileContent::Status::parsed:
            if (! requireRoot || tagNameMatches (*content.root, rootName))
            {
                update.root = std::move (content.root);
                return update;
            }

            [[fallthrough]];

        case XmlFileContent::Status::damaged:
            update.replaced = ReplacedFile::damaged;
            break;

        case XmlFileContent::Status::missing:
            break;
    }

    update.root = std::make_unique<juce::XmlElement> (rootName);
    return update;
}

namespace
{
// The number a damaged copy's name carries: 0 for "<name>.damaged", n for "<name>.damaged.<n>"
// (decimal, no leading zero, at most nine digits); -1 for any other name.
int damagedCopyNumber (const juce::String& copyName, const juce::String& fileName)
{
    const auto stem = fileName + ".damaged";

    if (! copyName.startsWith (stem))
        return -1;

    const auto rest = copyName.substring (stem.length());

    if (rest.isEmpty())
        return 0;

    const auto digits = rest.substring (1);

    if (! rest.startsWithChar ('.') || digits.isEmpty() || digits.length() > 9 || digits.startsWithChar ('0')
        || ! digits.containsOnly ("0123456789"))
        return -1;

    return digits.getIntValue();
}

juce::File damagedCopyName (const juce::File& file, int number)
{
    const auto name = file.getFileName() + ".damaged";
    return file.getSiblingFile (number == 0 ? name : name + "." + juce::String (number));
}

bool isPlainFile (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

// Every name in the file's folder that a copy of it could have, with its number, oldest first.
std::vector<std::pair<int, juce::File>> damagedCopiesOf (const juce::File& file)
{
    std::vector<std::pair<int, juce::File>> copies;

    for (const auto& entry :
         juce::RangedDirectoryIterator (file.getParentDirectory(), false, "*", juce::File::findFilesAndDirectories,
                                        juce::File::FollowSymlinks::no))
    {
        const auto child = entry.getFile();

        if (const int number = damagedCopyNumber (child.getFileName(), file.getFileName()); number >= 0)
            copies.emplace_back (number, child);
    }

    std::sort (copies.begin(), copies.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    return copies;
}

// Removes the oldest copies beyond the newest keptDamagedCopies. Only plain files: a folder or
// a link that has a copy's name is not ours and stays (it still holds its number).
void removeOldDamagedCopies (const juce::File& file)
{
    auto copies = damagedCopiesOf (file);
    copies.erase (
        std::remove_if (copies.begin(), copies.end(), [] (const auto& c) { return ! isPlainFile (c.second); }),
        copies.end());

    for (size_t i = 0; i + (size_t) keptDamagedCopies < copies.size(); ++i)
        copies[i].second.deleteFile();
}
} // namespace

bool setAsideDamagedFile (const juce::File& file, juce::File* keptAs)
{
    // A linked file is set aside where it lives, and the link stays to be written through.
    const auto target = platform::resolveLinks (file);
    const auto copies = damagedCopiesOf (target);
    int number = copies.empty() ? 0 : copies.back().first + 1;

    // Another process that set a copy aside at the same moment takes a number: the next one
    // is tried, a few times.
    for (int attempt = 0; attempt < 16 && number <= 999999999; ++attempt, ++number)
    {
        const auto aside = damagedCopyName (target, number);

        switch (platform::renameWithoutReplacing (target, aside))
        {
            case platform::RenameResult::renamed:
                if (keptAs != nullptr)
                    *keptAs = aside;

                removeOldDamagedCopies (target);
                DamagedFileNotices::shared().post (file, aside);
                return true;

            case platform::RenameResult::targetExists:
                continue;

            case platform::RenameResult::failed:
                return false;
        }
    }

    return false;
}
