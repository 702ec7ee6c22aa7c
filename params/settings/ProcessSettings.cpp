#include "params/settings/ProcessSettings.h"

#include "params/settings/AppDataPath.h"
#include "params/settings/XmlFiles.h"

bool readSettingFromXml (const juce::XmlElement& root, const juce::String& section, const juce::String& key,
                         juce::String& out)
{
    const auto* element = findChildElement (root, section);

    if (element == nullptr || ! element->hasAttribute (key))
        return false;

    out = element->getStringAttribute (key);
    return true;
}

bool writeSettingToXml (juce::XmlElement& root, const juce::String& section, const juce::String& key,
                        const juce::String& value)
{
    if (! juce::XmlElement::isValidXmlName (section) || ! juce::XmlElement::isValidXmlName (key))
        return false;

    auto* element = findChildElement (root, section);

    if (element == nullptr)
        element = root.createNewChildElement (section);

    element->setAttribute (key, value);
    return true;
}

namespace
{
// The data folder's lock, which every write of the settings file holds from the re-read that
// comes before it to the rename; the folder is made first, so that its lock file can be.
platform::FileLock lockSettingsFolder (const juce::String& fileName)
{
    const juce::File file (makeAppDataPath (fileName));

    if (file != juce::File() && ! file.getParentDirectory().isDirectory())
        file.getParentDirectory().createDirectory();

    return lockFolderOf (file);
}
} // namespace

//==============================================================================
ProcessSettings& ProcessSettings::shared()
{
    static ProcessSettings settings;
    return settings;
}

void releaseSettingsDocument()
{
    ProcessSettings::shared().releaseSettingsDocument();
}

bool ProcessSettings::loadSettingsDocument (const juce::String& fileName, juce::String& fullPath,
                                            FileVersion* loadedVersion)
{
    const platform::ScopedLock documentLock (settingsDocumentLock);
    const platform::ScopedLock fileLock (presetFileLock);

    const juce::File folder (makeAppDataPath ({}));

    if (! folder.isDirectory())
        folder.createDirectory();

    if (! folder.isDirectory())
        return false;

    fullPath = makeAppDataPath (fileName);
    auto content = readXmlFile (fullPath.isNotEmpty() ? juce::File (fullPath) : juce::File());

    if (loadedVersion != nullptr)
        *loadedVersion = content.version;

    settingsFileDamaged = content.status == XmlFileContent::Status::damaged;

    switch (content.status)
    {
        case XmlFileContent::Status::missing:
            settingsDocument = std::make_unique<juce::XmlElement> (rootName);
            return true;

        case XmlFileContent::Status::parsed:
            settingsDocument = std::move (content.root);
            return tagNameMatches (*settingsDocument, rootName);

        case XmlFileContent::Status::damaged:
            // The document read before the damage (if any) stays: the settings read on, and the
            // next write keeps what it holds (commit).
            return false;

        case XmlFileContent::Status::unreadable:
            break;
    }

    settingsDocument.reset();
    return false;
}

void ProcessSettings::reloadSettingsIfChanged (const juce::String& fileName, juce::String& filePath)
{
    const platform::ScopedLock documentLock (settingsDocumentLock);

    if (settingsDocument != nullptr && filePath.isNotEmpty())
    {
        const juce::File file (filePath);

        if (file.existsAsFile() && ! settingsFileVersionSeen.differsFromDisk (file))
            return;
    }

    const platform::ScopedLock fileLock (presetFileLock);
    FileVersion loaded;

    if (loadSettingsDocument (fileName, filePath, &loaded))
    {
        settingsFileVersionSeen = loaded;
        ++settingsChangeCounter;
    }
}

void ProcessSettings::releaseSettingsDocument()
{
    const platform::ScopedLock documentLock (settingsDocumentLock);
    settingsDocument.reset();
}

//==============================================================================
bool ProcessSettings::getSetting (const juce::String& fileName, juce::String& filePath, const juce::String& section,
                                  const juce::String& key, juce::String& out)
{
    const platform::ScopedLock documentLock (settingsDocumentLock);

    if (settingsDocument == nullptr)
        reloadSettingsIfChanged (fileName, filePath);

    return settingsDocument != nullptr && readSettingFromXml (*settingsDocument, section, key, out);
}

bool ProcessSettings::setSetting (const juce::String& fileName, juce::String& filePath, const juce::String& section,
                                  const juce::String& key, const juce::String& value)
{
    const platform::ScopedLock documentLock (settingsDocumentLock);
    juce::String stored;

    if (settingsDocument != nullptr && readSettingFromXml (*settingsDocument, section, key, stored) && stored == value)
        return true;

    const platform::ScopedLock fileLock (presetFileLock);
    const auto folderLock = lockSettingsFolder (fileName);

    if (! folderLock.isLocked())
        return false;

    reloadSettingsIfChanged (fileName, filePath);

    if (! prepareForWrite (filePath))
        return false;

    auto updated = settingsDocument != nullptr ? std::make_unique<juce::XmlElement> (*settingsDocument)
                                               : std::make_unique<juce::XmlElement> (rootName);

    if (! writeSettingToXml (*updated, section, key, value))
        return false;

    return commit (std::move (updated), filePath);
}

bool ProcessSettings::storeRulerSettings (const ParamList& parameters, const juce::String& fileName,
                                          juce::String& filePath)
{
    const platform::ScopedLock documentLock (settingsDocumentLock);
    const platform::ScopedLock fileLock (presetFileLock);
    const auto folderLock = lockSettingsFolder (fileName);

    if (! folderLock.isLocked())
        return false;

    reloadSettingsIfChanged (fileName, filePath);

    // A damaged file stands for an empty document, and is only set aside once something is
    // to be written in its place: it never goes without a document to take its place.
    if (settingsDocument == nullptr && ! settingsFileDamaged)
        return false;

    const juce::XmlElement empty (rootName);
    const auto& current = settingsDocument != nullptr ? *settingsDocument : empty;
    const auto* stored = findChildElement (current, rulerSection);
    std::unique_ptr<juce::XmlElement> updated;

    for (int i = 0; i < parameters.getNumParameters(); ++i)
    {
        const auto& parameter = parameters.getParameter (i);

        if (parameter.getRulerValues().isEmpty())
            continue;

        if (stored != nullptr
            && (stored->hasAttribute (parameter.getId())
                || (parameter.hasShortId() && stored->hasAttribute (parameter.getShortId()))))
            continue;

        if (updated == nullptr)
            updated = std::make_unique<juce::XmlElement> (current);

        writeSettingToXml (*updated, rulerSection, parameter.getId(), parameter.getRulerText());
    }

    if (updated == nullptr)
        return true;

    return prepareForWrite (filePath) && commit (std::move (updated), filePath);
}

bool ProcessSettings::prepareForWrite (const juce::String& filePath)
{
    // A damaged file stands for an empty document; it is set aside when the new one takes its
    // place (commit).
    if (settingsFileDamaged && settingsDocument == nullptr && filePath.isNotEmpty())
        return true;

    return settingsDocument != nullptr;
}

bool ProcessSettings::commit (std::unique_ptr<juce::XmlElement> updated, const juce::String& filePath)
{
    const auto replaced = settingsFileDamaged ? ReplacedFile::damaged : ReplacedFile::intact;

    if (filePath.isEmpty() || ! writeXmlFile (*updated, juce::File (filePath), nullptr, replaced))
        return false;

    settingsFileDamaged = false;
    settingsDocument = std::move (updated);
    ++settingsChangeCounter;
    return true;
}
