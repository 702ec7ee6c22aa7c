#include "params/settings/XmlFiles.h"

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

namespace
{
// JUCE's parser takes any "</" as the end of the open element, even one cut off before its
// name or ">", so a file truncated inside a closing tag would parse as a shorter document.
// A whole document ends with the root's closing tag (or the root is empty and self-closed).
bool endsWithRootElement (const juce::String& text, const juce::XmlElement& root)
{
    auto end = text.trimEnd();

    if (end.endsWith ("/>") && root.getFirstChildElement() == nullptr)
        return true;

    if (! end.endsWithChar ('>'))
        return false;

    end = end.dropLastCharacters (1).trimEnd();
    return end.endsWithIgnoreCase ("</" + root.getTagName());
}
} // namespace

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

        in.readIntoMemoryBlock (content);

        if (in.getStatus().failed())
            return result;
    }

    result.version = FileVersion (stamp, content.getData(), content.getSize(), seenAt);

    juce::MemoryInputStream stream (content, false);
    const auto text = stream.readEntireStreamAsString();
    auto root = juce::XmlDocument (text).getDocumentElement();

    if (root != nullptr && endsWithRootElement (text, *root))
    {
        result.root = std::move (root);
        result.status = XmlFileContent::Status::parsed;
    }
    else
    {
        result.status = XmlFileContent::Status::damaged;
    }

    return result;
}

bool writeXmlFile (const juce::XmlElement& document, const juce::File& file, FileVersion* writtenVersion)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    juce::MemoryOutputStream text;
    document.writeTo (text, xmlTextFormat());

    const juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.write (text.getData(), text.getDataSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // Taken before the rename, so the new stamp is never older than it and the version
    // counts as recent: a writer that follows within the same tick is told apart by content.
    const auto seenAt = FileVersion::wallClockNanoseconds();

    if (! temporary.getFile().replaceFileIn (file))
        return false;

    if (writtenVersion != nullptr)
        *writtenVersion = FileVersion (platform::readFileStamp (file), text.getData(), text.getDataSize(), seenAt);

    return true;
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
    const auto aside = file.getParentDirectory().getNonexistentChildFile (file.getFileName(), ".damaged", true);
    return file.moveFileTo (aside);
}
