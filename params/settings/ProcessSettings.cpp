/*
 * Keeps a settings file as an XML document in memory, shared by the whole process, and merges
 * changes into the file that other writers change too. Reads are answered from the document. A
 * change goes through store, which writes at once when the data folder's lock is free, and
 * otherwise puts it into the document and the held list for writeHeld to write later. Both ways
 * end in commit. settingsDocumentLock is taken before presetFileLock, and nested calls take both
 * again, so they must be re-entrant; writeHeld waits for the folder's lock before it takes either.
 */
#include "params/settings/ProcessSettings.h"

#include "params/settings/AppDataPath.h"
#include "params/settings/XmlFiles.h"
#include "params/settings/XmlReadBack.h"
#include "platform/DataFolder.h"

#include <algorithm>

// An attribute that is present but empty counts as found. When false is returned, out keeps what
// the caller put there.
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
    // Checked before the section is looked up, so that a refused name leaves no empty element in
    // the root.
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
// The data folder's lock for the settings file, had within waitMilliseconds; the folder is made
// first, so that its lock file can be.
platform::FileLock lockSettingsFolder (const juce::String& fileName, int waitMilliseconds)
{
    const juce::File file (makeAppDataPath (fileName));

    if (file != juce::File())
        platform::createPrivateFolder (file.getParentDirectory());

    return platform::FileLock (file != juce::File() ? platform::lockFileOf (file.getParentDirectory()) : juce::File(),
                               waitMilliseconds);
}
} // namespace

//==============================================================================
ProcessSettings::ProcessSettings() : heldWriteKey (DeferredWrites::uniqueKey ("settings"))
{
    // Made before the first ProcessSettings, the deferred writes go after the last.
    DeferredWrites::shared();
}

ProcessSettings::~ProcessSettings()
{
    // The scheduled write calls back through this, so it is withdrawn before the object goes.
    DeferredWrites::shared().cancel (heldWriteKey);

    // One last try for what is held; it is given up when the folder stays kept.
    if (hasHeldSettings())
        writeHeld (DeferredWrites::lockWaitMilliseconds);
}

ProcessSettings& ProcessSettings::shared()
{
    static ProcessSettings settings;
    return settings;
}

void releaseSettingsDocument()
{
    ProcessSettings::shared().releaseSettingsDocument();
}

// Reads the file into settingsDocument and lays the held changes over it. A missing file gives an
// empty document and true; an unreadable one clears the document, which makes prepareForWrite
// refuse later writes. Once the folder is there, loadedVersion is filled even when false is
// returned.
bool ProcessSettings::loadSettingsDocument (const juce::String& fileName, juce::String& fullPath,
                                            FileVersion* loadedVersion)
{
    const platform::ScopedLock documentLock (settingsDocumentLock);
    const platform::ScopedLock fileLock (presetFileLock);

    const juce::File folder (makeAppDataPath ({}));

    if (! platform::createPrivateFolder (folder))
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
            applyHeld();
            return true;

        case XmlFileContent::Status::parsed:
            settingsDocument = std::move (content.root);
            applyHeld();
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

// Loads when there is no document or path yet, or when the file is gone or differs from the
// version seen. The version is remembered only after a successful load, so a damaged file is tried
// again at the next call.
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

// Drops the document but not the held changes: the next getSetting loads the file again, and
// applyHeld puts them back on top.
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

// True means that the value was written, was in the document already, or is held for a deferred
// write.
bool ProcessSettings::setSetting (const juce::String& fileName, juce::String& filePath, const juce::String& section,
                                  const juce::String& key, const juce::String& value)
{
    return store (fileName, filePath, { { section, key, value, {} } }, Timing::now);
}

bool ProcessSettings::setSettingIfMissing (const juce::String& fileName, juce::String& filePath,
                                           const juce::String& section, const juce::String& key,
                                           const juce::String& value)
{
    return store (fileName, filePath, { { section, key, value, {}, true } }, Timing::now);
}

bool ProcessSettings::setSettingWhenQuiet (const juce::String& fileName, juce::String& filePath,
                                           const juce::String& section, const juce::String& key,
                                           const juce::String& value)
{
    return store (fileName, filePath, { { section, key, value, {} } }, Timing::whenQuiet);
}

bool ProcessSettings::storeRulerSettings (const ParamList& parameters, const juce::String& fileName,
                                          juce::String& filePath)
{
    std::vector<Change> rulers;

    for (int i = 0; i < parameters.getNumParameters(); ++i)
    {
        const auto& parameter = parameters.getParameter (i);

        // The short id serves as the other key: a ruler the file holds under either id is left as
        // it is. All rulers go into one store call, so they cost one write at most.
        if (! parameter.getRulerValues().isEmpty())
            rulers.push_back ({ rulerSection, parameter.getId(), parameter.getRulerText(),
                                parameter.hasShortId() ? parameter.getShortId() : juce::String(), true });
    }

    return store (fileName, filePath, std::move (rulers), Timing::now);
}

void ProcessSettings::writeHeldSettingsSoon()
{
    if (hasHeldSettings())
        scheduleHeldWrite (0);
}

bool ProcessSettings::hasHeldSettings() const
{
    const platform::ScopedLock documentLock (settingsDocumentLock);
    return ! held.empty();
}

platform::FileLock ProcessSettings::lockDataFolder (const juce::String& fileName)
{
    return lockSettingsFolder (fileName, platform::dataFolderLockTimeoutMilliseconds);
}

//==============================================================================
namespace
{
// Whether the setting alone, as the file would hold it, reads back as itself: a value with a
// character XML cannot carry is refused before it is held, not by its write.
bool canBeWritten (const juce::String& section, const juce::String& key, const juce::String& value)
{
    juce::XmlElement root (ProcessSettings::rootName);

    if (! writeSettingToXml (root, section, key, value))
        return false;

    juce::MemoryOutputStream text;
    root.writeTo (text, xmlTextFormat());
    return readsBackAs (text.getData(), text.getDataSize(), root, ownedFileLimits());
}
} // namespace

// Whether the change has nothing left to do in this root. One that only fills a gap is satisfied
// by any value, even an empty one, under its key or its other key; an ordinary one needs exactly
// its own value.
bool ProcessSettings::holds (const juce::XmlElement& root, const Change& change)
{
    const auto* element = findChildElement (root, change.section);

    if (change.onlyWhenMissing)
        return element != nullptr
               && (element->hasAttribute (change.key)
                   || (change.otherKey.isNotEmpty() && element->hasAttribute (change.otherKey)));

    juce::String stored;
    return readSettingFromXml (root, change.section, change.key, stored) && stored == change.value;
}

// True only when the root was altered, which tells store whether a write is needed.
bool ProcessSettings::apply (juce::XmlElement& root, const Change& change)
{
    return ! holds (root, change) && writeSettingToXml (root, change.section, change.key, change.value);
}

// Runs after a load, with settingsDocumentLock held, so that reads go on seeing values that have
// not reached the file yet.
void ProcessSettings::applyHeld()
{
    if (settingsDocument == nullptr)
        return;

    // A value to be filled in that another writer filled in first is no longer needed.
    held.erase (std::remove_if (held.begin(), held.end(),
                                [this] (const Change& change) {
                                    return change.onlyWhenMissing && holds (*settingsDocument, change);
                                }),
                held.end());

    for (const auto& change : held)
        apply (*settingsDocument, change);
}

// Writes the changes or holds them; true also when nothing needed doing. With Timing::now only a
// folder kept by another writer leads to holding: a write that fails gives false, and the new
// changes are not held.
bool ProcessSettings::store (const juce::String& fileName, juce::String& filePath, std::vector<Change> changes,
                             Timing timing)
{
    for (const auto& change : changes)
        if (! juce::XmlElement::isValidXmlName (change.section) || ! juce::XmlElement::isValidXmlName (change.key))
            return false;

    const platform::ScopedLock documentLock (settingsDocumentLock);

    // A value the document holds already needs no write. (Whether one to be filled in is
    // missing, the file as it is now tells.)
    if (settingsDocument != nullptr)
        changes.erase (std::remove_if (changes.begin(), changes.end(),
                                       [this] (const Change& change) {
                                           return ! change.onlyWhenMissing && holds (*settingsDocument, change);
                                       }),
                       changes.end());

    if (changes.empty())
        return true;

    const platform::ScopedLock fileLock (presetFileLock);

    if (timing == Timing::now)
    {
        // Tried, never waited for: another writer keeps the folder for a moment at most, and the
        // change is then held for the deferred writes instead.
        const auto folderLock = lockSettingsFolder (fileName, 0);

        if (folderLock.isLocked())
        {
            // Checked again under the folder's lock, so that the copy written back contains what
            // other writers stored before.
            reloadSettingsIfChanged (fileName, filePath);

            if (! prepareForWrite (filePath))
                return false;

            // The changes go into a copy: when commit fails, settingsDocument does not show values
            // that were never written.
            auto updated = settingsDocument != nullptr ? std::make_unique<juce::XmlElement> (*settingsDocument)
                                                       : std::make_unique<juce::XmlElement> (rootName);
            // Held changes are in the document already, so apply may find nothing to do for them
            // although the file lacks them. With one held and a new gap filler already satisfied,
            // the file is still written.
            bool changed = ! held.empty();

            for (const auto& change : held)
                apply (*updated, change);

            // These follow the held ones, so the newer value wins. apply must stand first in the
            // condition: with changed in front, a true value would skip the remaining changes.
            for (const auto& change : changes)
                changed = apply (*updated, change) || changed;

            return ! changed || commit (std::move (updated), filePath);
        }
    }

    if (settingsDocument == nullptr)
        reloadSettingsIfChanged (fileName, filePath);

    if (! prepareForWrite (filePath))
        return false;

    // A value that can never be written would make each deferred write fail, and keep the rest of
    // the held list from the file.
    for (const auto& change : changes)
        if (! canBeWritten (change.section, change.key, change.value))
            return false;

    // A damaged file read with no document before it stands for an empty one.
    if (settingsDocument == nullptr)
        settingsDocument = std::make_unique<juce::XmlElement> (rootName);

    for (auto& change : changes)
    {
        if (! apply (*settingsDocument, change))
            continue;

        // A setting has one held entry: a drag through 10, 11 and 12 leaves only 12. Going back to
        // 10 replaces that too, since apply compared it with the document's 12, not with the file.
        const auto same = std::find_if (held.begin(), held.end(), [&change] (const Change& other) {
            return other.section.equalsIgnoreCase (change.section) && other.key == change.key;
        });

        if (same != held.end())
            *same = std::move (change);
        else
            held.push_back (std::move (change));
    }

    if (held.empty())
        return true;

    heldFileName = fileName;
    heldFilePath = filePath;
    ++settingsChangeCounter;
    scheduleHeldWrite (timing == Timing::whenQuiet ? quietMilliseconds : 0);
    return true;
}

void ProcessSettings::scheduleHeldWrite (int delayMilliseconds)
{
    DeferredWrites::shared().schedule (
        heldWriteKey, [this] (int lockWaitMilliseconds) { return writeHeld (lockWaitMilliseconds); },
        delayMilliseconds);
}

// Called by the deferred writes, and by the destructor for the last try. On retry, what is still
// needed stays held; done means that nothing is held any more.
DeferredWrites::Outcome ProcessSettings::writeHeld (int lockWaitMilliseconds)
{
    juce::String fileName;

    {
        const platform::ScopedLock documentLock (settingsDocumentLock);

        if (held.empty())
            return DeferredWrites::Outcome::done;

        // Copied out so that the document's lock is free during the wait below, and other threads
        // can go on reading and storing settings.
        fileName = heldFileName;
    }

    // Waited for before the process's locks are taken, so that no other thread waits behind it.
    const auto folderLock = lockSettingsFolder (fileName, lockWaitMilliseconds);

    if (! folderLock.isLocked())
        return DeferredWrites::Outcome::retry;

    // store takes these two first and the folder's lock after them, but without waiting for it, so
    // the opposite order here cannot leave the two waiting for each other.
    const platform::ScopedLock documentLock (settingsDocumentLock);
    const platform::ScopedLock fileLock (presetFileLock);

    // The file as another writer left it, with what is held applied again.
    reloadSettingsIfChanged (heldFileName, heldFilePath);

    // The list can have emptied meanwhile: a store committed it during the wait, or the reload
    // found each gap filled by another writer.
    if (held.empty())
        return DeferredWrites::Outcome::done;

    if (! prepareForWrite (heldFilePath))
        return DeferredWrites::Outcome::retry;

    auto updated = settingsDocument != nullptr ? std::make_unique<juce::XmlElement> (*settingsDocument)
                                               : std::make_unique<juce::XmlElement> (rootName);

    for (const auto& change : held)
        apply (*updated, change);

    return commit (std::move (updated), heldFilePath) ? DeferredWrites::Outcome::done : DeferredWrites::Outcome::retry;
}

// Whether a write has something to start from. Without a document only a damaged file may be
// replaced; one that could not be read gives false, so that an empty document does not overwrite
// its content.
bool ProcessSettings::prepareForWrite (const juce::String& filePath)
{
    // A damaged file stands for an empty document; it is set aside when the new one takes its
    // place (commit).
    if (settingsFileDamaged && settingsDocument == nullptr && filePath.isNotEmpty())
        return true;

    return settingsDocument != nullptr;
}

// Memory follows the file: the document, the held list and the counter change only once the write
// has succeeded, so a failure leaves the held changes for another try.
bool ProcessSettings::commit (std::unique_ptr<juce::XmlElement> updated, const juce::String& filePath)
{
    const auto replaced = settingsFileDamaged ? ReplacedFile::damaged : ReplacedFile::intact;

    // No version is asked for, so settingsFileVersionSeen still describes the file before this
    // write, and the next reloadSettingsIfChanged reads the new one in.
    if (filePath.isEmpty() || ! writeXmlFile (*updated, juce::File (filePath), nullptr, replaced))
        return false;

    settingsFileDamaged = false;
    settingsDocument = std::move (updated);
    // Both callers, store and writeHeld, have applied the held changes to updated by now, so
    // clearing the list loses none.
    held.clear();
    ++settingsChangeCounter;
    return true;
}
