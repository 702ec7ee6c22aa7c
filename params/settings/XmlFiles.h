#pragma once

#include "params/settings/FileVersion.h"
#include "platform/DataFolder.h"
#include "platform/FileLock.h"
#include "platform/StrictXml.h"

#include <juce_core/juce_core.h>

#include <memory>

// The one text format of every XML file the system writes: the default header declaring
// UTF-8, attribute lists wrapped only beyond 255 columns, CR LF line ends.
const juce::XmlElement::TextFormat& xmlTextFormat();

// Element names of the system's documents match whatever their letter case. (JUCE's
// hasTagName matches so too, but asserts when only the case differs.)
bool tagNameMatches (const juce::XmlElement& element, juce::StringRef name);

// The first child element with that name, in any letter case; nullptr when there is none.
juce::XmlElement* findChildElement (const juce::XmlElement& parent, juce::StringRef name);

// The bounds of every document read from our own files (settings, preferences, presets).
platform::XmlLimits ownedFileLimits();

// A file read as an XML document, strictly (platform::readStrictXml within ownedFileLimits).
struct XmlFileContent
{
    enum class Status
    {
        missing,    // no file at the path (or its attributes cannot be read)
        unreadable, // it exists, but its content cannot be read
        damaged,    // it was read, but is not a well-formed document within the limits (truncated, empty,
                    // corrupt, too large, or with a DTD or processing instruction)
        parsed
    };

    Status status = Status::missing;
    std::unique_ptr<juce::XmlElement> root;
    FileVersion version; // the file as it was read
};

XmlFileContent readXmlFile (const juce::File& file);

// What a write takes the place of: an intact file (or none), or a damaged one that still holds
// what the user may want back.
enum class ReplacedFile
{
    intact,
    damaged
};

// Writes the document with xmlTextFormat, complete or not at all (platform::AtomicFileWriter:
// every byte checked, synced, renamed over the file; a linked file is written through to its
// target). A document that would not read back strictly as itself (holdsSameContent) within
// ownedFileLimits (a character XML cannot carry, a name JUCE writes but no reader takes, a
// document beyond the limits) is refused before anything is written: the writer never leaves
// a file the next instance would have to set aside. A damaged file is set aside
// (setAsideDamagedFile) only once the new document is complete on the disk, just before it
// takes the file's name, so a failed write leaves it where it was. False when anything failed
// (the file is then unchanged). On success, writtenVersion (when given) becomes the version
// just written.
bool writeXmlFile (const juce::XmlElement& document, const juce::File& file, FileVersion* writtenVersion = nullptr,
                   ReplacedFile replaced = ReplacedFile::intact);

// The lock that every read-modify-write of a file in the data folder holds from its read to
// its rename, and anything that moves or removes the folder's files: the FileLock of the
// folder that holds file (platform::lockFileOf), which excludes other processes and the
// other plug-in formats in this one. Waits up to waitMilliseconds; a writer that does not get it
// writes nothing and reports the failure (or hands the write on, DeferredWrites). A wait is only
// made before any lock of the process is taken; under them the lock is only tried (a wait of 0).
// The folder must exist.
platform::FileLock lockFolderOf (const juce::File& file,
                                 int waitMilliseconds = platform::dataFolderLockTimeoutMilliseconds);

// A document read to be changed and written back, and what its write takes the place of.
struct XmlFileUpdate
{
    std::unique_ptr<juce::XmlElement> root;
    ReplacedFile replaced = ReplacedFile::intact;
};

// Reads a document so that it can be changed and written back, with the folder's lock held
// (lockFolderOf): an intact document as it stands; in place of a missing or a damaged one, a
// new empty root named rootName (a damaged file is set aside when the new document is
// written: pass replaced on to writeXmlFile). With requireRoot, a document whose root has
// another name counts as damaged. No root when the folder cannot be made or the file cannot
// be read.
XmlFileUpdate readXmlFileForUpdate (const juce::File& file, const juce::String& rootName, bool requireRoot);

// Renames a damaged file aside (the file at the end of its links, in its own folder) to
// "<name>.damaged" or, when copies exist, "<name>.damaged.<n>" with n one more than the
// newest copy's (so the numbers tell the copies' age; an existing file is never replaced),
// so that a new document can take its place without destroying what the old one still holds.
// Keeps the newest keptDamagedCopies copies and removes older ones, so copies never fill the
// folder and never block a save. Posts the notice that tells the user (DamagedFileNotices).
// False when it could not be moved. The caller holds the folder's lock. keptAs (when given)
// becomes the copy's name.
bool setAsideDamagedFile (const juce::File& file, juce::File* keptAs = nullptr);

// How many copies of damaged files of one name are kept.
constexpr int keptDamagedCopies = 5;
