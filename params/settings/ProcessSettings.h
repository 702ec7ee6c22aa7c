#pragma once

#include "params/model/ParamList.h"
#include "params/settings/DeferredWrites.h"
#include "params/settings/FileVersion.h"
#include "platform/CriticalSection.h"
#include "platform/FileLock.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

// Settings are attributes of section elements under the document's root: a section is the
// first child element whose tag name equals it in any letter case, a key an attribute of
// exactly that name.

// False, with out unchanged, when the section or the key is missing.
bool readSettingFromXml (const juce::XmlElement& root, const juce::String& section, const juce::String& key,
                         juce::String& out);

// Sets the attribute, appending the section's element at the end of the root when there is
// none; an existing attribute keeps its place. False, with nothing changed, when the section
// or the key is no XML name (the document could not be written out and read back).
bool writeSettingToXml (juce::XmlElement& root, const juce::String& section, const juce::String& key,
                        const juce::String& value);

// The product's settings file ("KZV Vesk ZQ.conf": settings by section and key, and the user
// presets) as one process holds it: one in-memory copy of the document shared by every
// instance, its two locks and the counter that tells editors the settings changed. Other
// processes, and the other plug-in formats loaded into this one, share it only through the
// file; they each have their own ProcessSettings. Tests create several to stand in for them.
//
// The document is loaded when first needed. Before anything is written, the file is compared
// with the version last loaded (FileVersion: write and change times to the nanosecond, size,
// inode, and content while the stamp is too recent to tell) and re-read when it differs, so no writer's settings or
// presets are lost to another's stale copy. Reading a setting never re-reads a loaded
// document.
//
// Locks, always taken in this order: the state controller's lock, settingsDocumentLock,
// presetFileLock, and last the data folder's lock (lockFolderOf). presetFileLock guards the
// file itself within the process: every read and write of it, the preset operations of
// ParamManager included, holds it. The folder's lock keeps out every other writer, in other
// processes and in the other plug-in formats of this one: every write holds it from the
// re-read of a changed file to the rename, so no write is made from a copy another writer
// has overtaken.
//
// No caller waits for another writer's hold on the folder: under the locks of the process the
// folder's lock is only tried. A setting that finds the folder kept is held in the document at
// once (every instance of the process reads it) and written by the process's deferred writes
// (DeferredWrites) as soon as the folder is free, after a re-read that it is applied to again,
// so that no other writer's change is lost; so is a setting the user drags through
// (setSettingWhenQuiet), once the dragging has stopped. Waits for the folder's lock happen
// only before any lock of the process is taken (lockDataFolder, and the deferred writes), so
// that no thread of a host waits behind them.
class ProcessSettings
{
public:
    ProcessSettings();
    ~ProcessSettings();

    // The one every instance of this process uses.
    static ProcessSettings& shared();

    platform::CriticalSection& getSettingsDocumentLock() noexcept { return settingsDocumentLock; }
    platform::CriticalSection& getPresetFileLock() noexcept { return presetFileLock; }

    // The state controller's operations, for its file name and the full path it keeps (which
    // every load rewrites).

    // Loads the document when none is loaded; false when there is none then, or the setting
    // is missing.
    bool getSetting (const juce::String& fileName, juce::String& filePath, const juce::String& section,
                     const juce::String& key, juce::String& out);

    // Stores the setting in the document and the file, after re-reading a file that changed,
    // all under the data folder's lock. A value equal to the one held writes nothing. When
    // another writer keeps the folder, the setting is held in the document and its write
    // deferred. True when the file holds the value afterwards, or will once the folder is free;
    // false when there is no document (a file that cannot be read is never written over; a
    // damaged one is set aside as the new file takes its place), the names are no XML names,
    // the value holds what XML cannot carry or the write failed, and then the document is
    // unchanged.
    bool setSetting (const juce::String& fileName, juce::String& filePath, const juce::String& section,
                     const juce::String& key, const juce::String& value);

    // As setSetting, for a setting that is only filled in when the file holds none (a default
    // written on the first start): another writer's value, even one that arrives before the
    // deferred write, is never replaced.
    bool setSettingIfMissing (const juce::String& fileName, juce::String& filePath, const juce::String& section,
                              const juce::String& key, const juce::String& value);

    // As setSetting for a value the user moves through many steps (a slider dragged): held in
    // the document at once, and written once no further value came for quietMilliseconds.
    bool setSettingWhenQuiet (const juce::String& fileName, juce::String& filePath, const juce::String& section,
                              const juce::String& key, const juce::String& value);

    // Writes the settings held for a later write now, or, while the folder is kept, as soon as it
    // is free (on the deferred writes' thread in both cases; no wait here).
    void writeHeldSettingsSoon();

    // Whether settings are held in the document that the file does not hold yet.
    bool hasHeldSettings() const;

    // The data folder's lock, waited for (platform::dataFolderLockTimeoutMilliseconds; the folder
    // made first when missing) by a writer that must know whether it wrote: taken before any lock
    // of the process.
    platform::FileLock lockDataFolder (const juce::String& fileName);

    static constexpr int quietMilliseconds = 400;

    // Re-reads the file under presetFileLock when no document is loaded, the file is missing or
    // it differs from the version last loaded. A successful load bumps the change counter; a
    // failed one changes neither, so the next check loads again. Takes settingsDocumentLock
    // (the operations above call it with the lock held).
    void reloadSettingsIfChanged (const juce::String& fileName, juce::String& filePath);

    // Writes the ruler text of every parameter that has ruler values and no entry in section
    // "snap" yet (under its id or its short id) under its id, deferred as setSetting defers. False
    // when an addition could not be written.
    bool storeRulerSettings (const ParamList& parameters, const juce::String& fileName, juce::String& filePath);

    // Reads the file into the document (a missing file gives an empty root "Kestrune"; one
    // that cannot be read, no document) and sets fullPath. A damaged file (one that does not
    // read strictly, readXmlFile) leaves the document read before it, if any, so settings read
    // on; the next write puts that document, or an empty one, in its place and sets the file
    // aside (setAsideDamagedFile) as it does. True only for a document whose root is
    // "Kestrune"; a foreign root becomes the document all the same. False, changing nothing,
    // when the maker folder cannot be created. Takes both locks.
    bool loadSettingsDocument (const juce::String& fileName, juce::String& fullPath,
                               FileVersion* loadedVersion = nullptr);

    // Frees the document; the next operation that needs it loads it again. The version seen
    // and the change counter carry on.
    void releaseSettingsDocument();

    // Bumped after every successful load and every write of the document. Read by every
    // editor's frame tick without a lock.
    int getChangeCounter() const noexcept { return settingsChangeCounter.load(); }

    static constexpr const char* rootName = "Kestrune";
    static constexpr const char* rulerSection = "snap";

private:
    // A setting to be written: always, or only where the file holds none under the key (nor
    // under the other key, a parameter's short id).
    struct Change
    {
        juce::String section, key, value, otherKey;
        bool onlyWhenMissing = false;
    };

    enum class Timing
    {
        now,
        whenQuiet
    };

    bool store (const juce::String& fileName, juce::String& filePath, std::vector<Change> changes, Timing timing);

    // Applies the change to a document; false when it changed nothing. The names must be XML names.
    static bool apply (juce::XmlElement& root, const Change& change);

    // Whether the document holds the change already.
    static bool holds (const juce::XmlElement& root, const Change& change);

    // The held changes applied to a document just loaded; those only to be filled in that the
    // file now holds are dropped.
    void applyHeld();

    // Writes the document with what is held, once the folder's lock is had within
    // lockWaitMilliseconds (taken before the process's locks): the deferred writes' work.
    DeferredWrites::Outcome writeHeld (int lockWaitMilliseconds);

    void scheduleHeldWrite (int delayMilliseconds);

    // Before a write, with both locks held: whether there is a document to write into (a
    // damaged file with no document read before it stands for an empty one).
    bool prepareForWrite (const juce::String& filePath);

    // Writes the updated document and, on success, makes it the document and forgets what was
    // held. A damaged file is set aside only as the complete new file takes its place.
    bool commit (std::unique_ptr<juce::XmlElement> updated, const juce::String& filePath);

    platform::CriticalSection settingsDocumentLock;
    platform::CriticalSection presetFileLock;
    std::unique_ptr<juce::XmlElement> settingsDocument;
    FileVersion settingsFileVersionSeen;
    bool settingsFileDamaged = false; // the last load found the file damaged
    std::atomic<int> settingsChangeCounter { 0 };

    // Held in the document for a later write (guarded by settingsDocumentLock), with the file
    // they go to.
    std::vector<Change> held;
    juce::String heldFileName, heldFilePath;
    const juce::String heldWriteKey;

    JUCE_DECLARE_NON_COPYABLE (ProcessSettings)
};

// Releases the process-wide document; the processor calls it when the last instance of the
// process goes.
void releaseSettingsDocument();
