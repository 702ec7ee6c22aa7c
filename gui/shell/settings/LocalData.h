#pragma once

#include "gui/shell/settings/TaskControl.h"

#include <juce_core/juce_core.h>

#include <vector>

// The user's data folder ("Kestrune" in the application-data folder, shared by every product
// and instance of the maker) as a package: export to a zip, import from one, delete, and the
// write-access check.
//
// Links: a data folder that is a symbolic link (dotfiles, a synced drive) is followed by every
// operation: the files behind it are exported, backed up, replaced and deleted, and the link
// stays a link. Inside the folder, an export and a backup follow links to what the user owns
// (dataFolderFiles::list); deleting and the write-access check never follow them, and an import
// never writes through one: a package that holds a link, or names a place outside the folder,
// is refused whole.
//
// Our own files in the folder (its lock file, the write-access probe, temporary files of
// interrupted writes) are no user data: never exported, backed up, nor imported from a package
// that holds them (such entries are skipped; the package stays valid).
//
// Every operation that replaces or deletes the folder's files holds the folder's lock
// (platform::FileLock on platform::lockFileOf), so that it sees no half-finished write of
// another instance and no writer sees half of it; export and import read the folder without it
// and hold it only to check that no writer changed the folder meanwhile (FolderStamp) and, for
// an import, for the swap, so that other instances' writes go on. Exports and imports of one
// folder take turns, from any thread, instance or process (FolderJobTurn): each waits for the
// one before to end, scratch folders and all. They run on a thread of their own (LocalDataJob),
// reporting their progress and that they wait, and stopping when told (TaskControl); a file
// written on the way is not synced on its own: each folder of them is, at once, at the end. Any
// thread but the message thread.
namespace localData
{
// Limits of a package accepted for import: its entries, the bytes they hold together once
// inflated, and the archive file's own size (the content stored, with room for the headers of
// every entry).
constexpr int maximumEntries = 10000;
constexpr juce::int64 maximumPackageBytes = 256 * 1024 * 1024;
constexpr juce::int64 maximumArchiveBytes = maximumPackageBytes + (juce::int64) maximumEntries * (2 * 1024 + 128);

struct PackageLimits
{
    int entries = maximumEntries;
    juce::int64 inflatedBytes = maximumPackageBytes;
    juce::int64 archiveBytes = maximumArchiveBytes;
};

enum class ImportResult
{
    imported,      // the folder holds the package's content; the old one is in "Kestrune.old"
    unreadable,    // the package cannot be unpacked safely (or the disk took it only in part); nothing
                   // was touched
    invalid,       // no "global.conf" file at the package's top, or it or the product's settings file
                   // there does not read strictly; nothing was touched
    backupFailed,  // the old content could not be saved; nothing was touched
    replaceFailed, // the folder could not be replaced; it holds its old content
    busy,          // another instance kept the folder's lock; nothing was touched
    cancelled      // told to stop before the swap (maybe while it waited for its turn); nothing
                   // was touched
};

// The folder's user data (dataFolderFiles::list within the package limits; empty when the
// folder cannot be listed whole).
std::vector<juce::File> listFiles (const juce::File& folder);

// The folder's user data as a stored (uncompressed) zip, each file under its relative path with
// its modification time. The files are read, then checked under the folder's lock to be as they
// were (and read again under it when not), so that the package holds no half-finished set of
// them (a folder the user cannot write to, where no lock file can be made, is read as it is: no
// writer of ours can change it either). The package goes to a temporary file beside target
// (beside the file a linked target leads to; a link that another user made is refused), is
// checked to have arrived whole, synced, read back entry by entry against the files
// (packageCheck::verify), and only then replaces target. It waits for its turn first, so that no
// import swaps the folder meanwhile. On any failure target is left as it was, and the message
// says what failed, for the user.
juce::Result exportPackage (const juce::File& folder, const juce::File& target, const TaskControl& control = {});

// The checks of a package before anything is unpacked: at most limits.entries entries and
// limits.inflatedBytes declared, no link entries, every name strict UTF-8 and inside the folder
// (packageEntry::checkName). importPackage checks the names' bytes before JUCE's ZipFile reads
// them too (zipEntryNames).
juce::Result checkPackage (juce::ZipFile& package, const PackageLimits& limits = {});

// Unpacks the checked package into the folder, entry by entry, counting the inflated bytes as
// they are written: an entry that gives more than it declares, or more than is left of
// limits.inflatedBytes, stops the unpacking before its excess is written. Each file is written
// completely or not at all (platform::AtomicFileWriter): a disk that fills fails the unpacking.
// Entries of the same name replace each other; none is written through a link; entries that
// name our own files (dataFolderFiles::isLeftover) are skipped. The files are synced all at
// once at the end.
juce::Result unpackPackage (juce::ZipFile& package, const juce::File& into, const PackageLimits& limits = {},
                            const TaskControl& control = {});

// Waits for its turn, then unpacks the package into a fresh scratch folder beside the folder
// ("Kestrune.temp", the user's alone; beside the folder a linked data folder leads to, so that
// the swap stays on one file system) and checks it; copies the folder's files into
// "Kestrune.old" (beside the folder as the user sees it; every copy verified byte for byte, with
// its original's permissions, and synced); then, under the folder's lock, copies them again only
// when another writer changed them meanwhile (FolderStamp), and swaps the unpacked folder in
// (folderSwap::replace). The scratch folder is gone afterwards in every case; a package larger
// than limits.archiveBytes is not opened. Told to stop, it stops before the swap (while it waits
// for its turn too).
ImportResult importPackage (const juce::File& package, const juce::File& folder, const PackageLimits& limits = {},
                            const TaskControl& control = {});

// Deletes the folder's content under its lock: everything in it (in the folder a link leads to)
// except its lock file, which stays for everyone who locks the folder, removing links inside
// rather than what they lead to. The message says what failed, for the user.
juce::Result deleteContent (const juce::File& folder);

// Deletes a folder of ours and everything in it (giving the owner write access where it lacks
// it), never what links inside point to; a link in the folder's place is removed itself.
bool deleteFolder (const juce::File& folder);

// Copies the user data of source (listFiles) into destination (same relative paths, replacing
// files of the same name, keeping others), each copy compared with its original before it
// takes its name and given its original's permissions, all synced at once at the end; folders
// made on the way give group and others what their originals give them. False at the first
// failure, and when told to stop.
bool copyFilesVerified (const juce::File& source, const juce::File& destination, const TaskControl& control = {});

// True when both files hold the same bytes.
bool sameContent (const juce::File& a, const juce::File& b);

// Adds write permission for the owner, and nothing else, to the item and everything under it
// that the user owns and lacks it, never through a link.
void grantOwnerWrite (const juce::File& item);

// Creates the folder when missing (for the user alone: platform::createPrivateFolder), follows
// it when it is a link, and creates the empty probe file ".tmp" in it, then deletes the probe:
// true when that worked. Without write access it first grants the owner write access to the folder and
// its content (grantOwnerWrite) and tries once more.
bool checkWriteAccess (const juce::File& folder);
} // namespace localData
