#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The user's data folder ("Kestrune" in the application-data folder, shared by every product
// and instance of the maker) as a package: export to a zip, import from one, delete, and the
// write-access check. No operation follows a symbolic link: links are skipped when files are
// listed, copied or deleted, and a package that holds one, or names a place outside the
// folder, is refused whole.
//
// Message thread; no lock: other instances rely on the settings reload rules.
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
    imported,     // the folder holds the package's content; the old one is in "Kestrune.old"
    unreadable,   // the package cannot be unpacked safely; nothing was touched
    invalid,      // no "global.conf" file at the package's top, or it or the product's settings file
                  // there does not read strictly; nothing was touched
    backupFailed, // the old content could not be saved; nothing was touched
    replaceFailed // the folder could not be replaced; it holds its old content
};

// Every regular file under the folder (recursively), skipping links and what lies behind
// them, in a stable order.
std::vector<juce::File> listFiles (const juce::File& folder);

// The folder's files as a stored (uncompressed) zip, each under its relative path, written to
// a temporary file beside target that replaces target only once complete.
juce::Result exportPackage (const juce::File& folder, const juce::File& target);

// The checks of a package before anything is unpacked: at most limits.entries entries and
// limits.inflatedBytes declared, no link entries, every name strict UTF-8 and inside the folder
// (packageEntry::checkName). importPackage checks the names' bytes before JUCE's ZipFile reads
// them too (zipEntryNames).
juce::Result checkPackage (juce::ZipFile& package, const PackageLimits& limits = {});

// Unpacks the checked package into the folder, entry by entry, counting the inflated bytes as
// they are written: an entry that gives more than it declares, or more than is left of
// limits.inflatedBytes, stops the unpacking before its excess is written. Entries of the same
// name replace each other; none is written through a link.
juce::Result unpackPackage (juce::ZipFile& package, const juce::File& into, const PackageLimits& limits = {});

// Unpacks the package into a fresh "Kestrune.temp" beside the folder, checks it, copies the
// folder's files into "Kestrune.old" (verified byte for byte), then swaps the unpacked folder
// in. "Kestrune.temp" is gone afterwards in every case; a package larger than
// limits.archiveBytes is not opened.
ImportResult importPackage (const juce::File& package, const juce::File& folder, const PackageLimits& limits = {});

// Deletes the folder and everything in it, never what links inside point to.
bool deleteFolder (const juce::File& folder);

// Copies every file of source into destination (same relative paths, replacing files of the
// same name, keeping others) and compares each copy with its original; false at the first
// failure.
bool copyFilesVerified (const juce::File& source, const juce::File& destination);

// True when both files hold the same bytes.
bool sameContent (const juce::File& a, const juce::File& b);

// Creates the folder when missing and the empty probe file ".tmp" in it, then deletes the
// probe: true when that worked. Without write access it first clears the read-only flags of
// the folder's files (not through links) and tries once more.
bool checkWriteAccess (const juce::File& folder);
} // namespace localData
