#include "params/settings/XmlFiles.h"

#include "params/settings/DamagedFileNotices.h"
#include "params/settings/XmlReadBack.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DataFolder.h"
#include "platform/FileRename.h"
#include "platform/StrictXml.h"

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

bool writeXmlFile (const juce::XmlElement& document, const juce::File& file, FileVersion* writtenVersion)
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

    if (writer.commit().failed())
        return false;

    if (writtenVersion != nullptr)
        *writtenVersion = FileVersion (platform::readFileStamp (file), text.getData(), text.getDataSize(), seenAt);

    return true;
}

platform::FileLock lockFolderOf (const juce::File& file)
{
    if (file == juce::File())
        return platform::FileLock (juce::File(), 0);

    return platform::FileLock (platform::lockFileOf (file.getParentDirectory()),
                               platform::dataFolderLockTimeoutMilliseconds);
}

std::unique_ptr<juce::XmlElement> readXmlFileForUpdate (const juce::File& file, const juce::String& rootName,
                                                        bool requireRoot)
{
    if (file == juce::File())
        return {};

    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory())
        return {};

    auto content = readXmlFile (file);

    switch (content.status)
    {
        case XmlFileContent::Status::unreadable:
            return {};

        case XmlFileContent::Status::parsed:
            if (! requireRoot || tagNameMatches (*content.root, rootName))
                return std::move (content.root);

            [[fallthrough]];

        case XmlFileContent::Status::damaged:
            if (! setAsideDamagedFile (file))
                return {};

            [[fallthrough]];

        case XmlFileContent::Status::missing:
            break;
    }

    return std::make_unique<juce::XmlElement> (rootName);
}

bool setAsideDamagedFile (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto first = file.getFileName() + ".damaged";

    for (int number = 0; number <= maximumDamagedCopies; ++number)
    {
        const auto aside = folder.getChildFile (number == 0 ? first : first + "." + juce::String (number));

        switch (platform::renameWithoutReplacing (file, aside))
        {
            case platform::RenameResult::renamed:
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
