#include "gui/shell/settings/LocalData.h"

#include "gui/shell/settings/DataFolderFiles.h"
#include "gui/shell/settings/FolderJobTurn.h"
#include "gui/shell/settings/FolderStamp.h"
#include "gui/shell/settings/FolderSwap.h"
#include "gui/shell/settings/PackageCheck.h"
#include "gui/shell/settings/PackageEntry.h"
#include "gui/shell/settings/ZipEntryNames.h"
#include "params/settings/XmlFiles.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DataFolder.h"
#include "platform/FileLinks.h"
#include "platform/FileLock.h"
#include "platform/FileSync.h"
#include "platform/Utf8Check.h"
#include "processor/KestruneAudioProcessor.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace localData
{
namespace
{
// True when a link lies on the way from root down to item (item included).
bool passesThroughLink (const juce::File& root, const juce::File& item)
{
    for (auto f = item; f != root && f.isAChildOf (root); f = f.getParentDirectory())
        if (f.isSymbolicLink())
            return true;

    return root.isSymbolicLink();
}

// The package's documents of ours read strictly, as they will be once imported: a package
// whose "global.conf" or product settings file is damaged would replace intact ones.
bool holdsReadableSettings (const juce::File& unpacked)
{
    const auto preferences = readXmlFile (unpacked.getChildFile ("global.conf"));

    if (preferences.status != XmlFileContent::Status::parsed || ! tagNameMatches (*preferences.root, "Kestrune"))
        return false;

    const auto settings =
        readXmlFile (unpacked.getChildFile (juce::String (KestruneAudioProcessor::productName) + ".conf"));
    return settings.status == XmlFileContent::Status::missing || settings.status == XmlFileContent::Status::parsed;
}

const char* pathOf (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

// Whether the item, as the file system finds it (links resolved), lies in the folder.
bool isInside (const juce::File& item, const juce::File& folder)
{
    std::error_code itemError, folderError;
    const auto itemPath = std::filesystem::weakly_canonical (pathOf (item), itemError).string() + "/";
    const auto folderPath = std::filesystem::weakly_canonical (pathOf (folder), folderError).string() + "/";
    return ! itemError && ! folderError && itemPath.rfind (folderPath, 0) == 0;
}

bool hasWriteAccess (const juce::File& folder)
{
    return ::access (pathOf (folder), W_OK) == 0;
}

juce::Result busy()
{
    return juce::Result::fail ("The local data is in use by another instance. Please try again.");
}

juce::Result cancelled()
{
    return juce::Result::fail ("The operation was cancelled.");
}

// Whether the folder's lock was missed because no one may make its lock file there (a folder
// the user cannot write to): no writer of ours can then change the folder's files either, as
// every one of them replaces a file through a new one beside it.
bool noOneCanLock (const juce::File& folder)
{
    return ! platform::lockFileOf (folder).existsAsFile() && ! hasWriteAccess (platform::resolveLinks (folder));
}

// A copy of the file, compared with it before it takes its name, with the file's permissions
// from the start. Not synced: the caller syncs all its copies at once.
bool copyFileVerified (const juce::File& original, const juce::File& copy)
{
    struct stat info;
    juce::FileInputStream in (original);

    if (::stat (pathOf (original), &info) != 0 || ! in.openedOk())
        return false;

    platform::AtomicFileWriter writer (copy, platform::AtomicFileWriter::Sync::byCaller);

    if (writer.getTemporaryFile() == juce::File()
        || ::chmod (pathOf (writer.getTemporaryFile()), info.st_mode & 07777) != 0)
        return false;

    writer.getStream().writeFromInputStream (in, -1);
    return writer
        .commit ([&original] (const juce::File& written) {
            return sameContent (original, written) ? juce::Result::ok() : juce::Result::fail ("copy differs");
        })
        .wasOk();
}

// The folder, made when missing with the permissions its original gives group and others; the
// owner may always fill it.
bool makeFolderLike (const juce::File& folder, const juce::File& original)
{
    if (folder.isDirectory())
        return ! folder.isSymbolicLink();

    struct stat info;
    return folder.createDirectory() && ::stat (pathOf (original), &info) == 0
           && ::chmod (pathOf (folder), (info.st_mode & 07777) | S_IRWXU) == 0;
}

// Temporary files of a copy into the folder that was cut short (no writer holds them: only an
// import writes there, under the data folder's lock).
void removeTemporaryFiles (const juce::File& folder)
{
    for (const auto& item :
         folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        if (item.isSymbolicLink())
            continue;

        if (item.isDirectory())
            removeTemporaryFiles (item);
        else if (platform::isTemporaryFileName (item.getFileName()))
            item.deleteFile();
    }
}

// The items in a folder, by the bytes of their names whatever they are; false when the folder
// cannot be read.
bool childrenOf (const std::filesystem::path& folder, std::vector<std::filesystem::path>& children)
{
    std::error_code error;
    std::filesystem::directory_iterator item (folder, error), end;

    for (; ! error && item != end; item.increment (error))
        children.push_back (item->path());

    return ! error;
}

// Write for the owner added where the user owns an item without it; group and others never
// gain anything, and no link is followed.
void grantOwnerWrite (const std::filesystem::path& path)
{
    struct stat info;

    if (::lstat (path.c_str(), &info) != 0 || S_ISLNK (info.st_mode))
        return;

    if (info.st_uid == ::geteuid() && (info.st_mode & S_IWUSR) == 0)
        ::chmod (path.c_str(), (info.st_mode & 07777) | S_IWUSR);

    if (! S_ISDIR (info.st_mode))
        return;

    std::vector<std::filesystem::path> children;
    childrenOf (path, children);

    for (const auto& child : children)
        grantOwnerWrite (child);
}

bool createAndDeleteProbe (const juce::File& folder)
{
    if (! platform::createPrivateFolder (folder))
        return false;

    const auto probe = folder.getChildFile (".tmp");

    // A link in the probe's place is removed, never written through.
    if (probe.isSymbolicLink())
        ::unlink (pathOf (probe));

    const int descriptor = ::open (pathOf (probe), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);

    if (descriptor < 0)
        return false;

    ::close (descriptor);
    return probe.deleteFile();
}

// Removes a scratch folder of an operation when the operation ends, however it ends.
struct ScratchRemover
{
    const juce::File& folder;

    ~ScratchRemover()
    {
        if (folder.exists() || folder.isSymbolicLink())
            deleteFolder (folder);
    }
};

// Moves the files under from into into by renaming them (same relative paths; a file of the
// same name is replaced, others stay; folders made on the way are made like from's). from is a
// scratch folder of ours on the same file system: no link in it.
bool moveTree (const juce::File& from, const juce::File& into)
{
    if (! into.exists() && ! into.isSymbolicLink())
        return ::rename (pathOf (from), pathOf (into)) == 0;

    if (into.isSymbolicLink() || ! into.isDirectory())
        return false;

    for (const auto& item :
         from.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        const auto target = into.getChildFile (item.getFileName());

        if (item.isDirectory())
        {
            if (! makeFolderLike (target, item) || ! moveTree (item, target))
                return false;
        }
        else if ((target.isSymbolicLink() && ! target.deleteFile()) || ::rename (pathOf (item), pathOf (target)) != 0)
        {
            return false;
        }
    }

    return true;
}

// moveTree, with every name it moved synced at once.
bool moveFilesInto (const juce::File& from, const juce::File& into)
{
    return moveTree (from, into) && platform::syncFileSystemOf (into) == 0;
}

struct FileToPack
{
    juce::String name;
    juce::MemoryBlock content;
    juce::Time modified;
};

// The folder's user data read whole, checked to fit a package that an import takes back.
juce::Result readFolder (const juce::File& folder, std::vector<FileToPack>& files, const TaskControl& control)
{
    std::vector<juce::File> found;
    files.clear();

    if (const auto listed = dataFolderFiles::list (folder, found, maximumEntries, packageEntry::maximumNameParts);
        listed.failed())
        return listed;

    juce::int64 total = 0;

    for (const auto& file : found)
    {
        if (control.stopped())
            return cancelled();

        FileToPack packed { file.getRelativePathFrom (folder), {}, file.getLastModificationTime() };
        juce::String checkedName;

        if (packageEntry::checkName (packed.name, checkedName).failed())
            return juce::Result::fail ("The local data holds a file whose name a package cannot keep: " + packed.name);

        if (! file.loadFileAsData (packed.content) || (juce::int64) packed.content.getSize() != file.getSize())
            return juce::Result::fail ("The file " + file.getFullPathName() + " could not be read.");

        total += (juce::int64) packed.content.getSize();

        if (total > maximumPackageBytes)
            return juce::Result::fail ("The local data is larger than a package may hold ("
                                       + juce::File::descriptionOfSizeInBytes (maximumPackageBytes) + ").");

        files.push_back (std::move (packed));
        control.report ((double) files.size() / (double) found.size());
    }

    return juce::Result::ok();
}

// The folder's lock, waited for in short turns up to the usual bound, and no longer once the
// owner of the work is going.
std::unique_ptr<platform::FileLock> lockFolder (const juce::File& folder, const TaskControl& control)
{
    constexpr int turnMilliseconds = 50;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + platform::dataFolderLockTimeoutMilliseconds;

    for (;;)
    {
        auto lock = std::make_unique<platform::FileLock> (platform::lockFileOf (folder), turnMilliseconds);

        if (lock->isLocked() || control.stopped() || juce::Time::getMillisecondCounterHiRes() >= deadline)
            return lock;
    }
}

// The folder's files read into files without its lock, then checked under it: when another
// writer changed them meanwhile, or the read met a file being replaced (gone, or another size
// than it was listed with), they are read again, under the lock.
juce::Result readFolderConsistently (const juce::File& folder, std::vector<FileToPack>& files,
                                     const TaskControl& control)
{
    const auto seen = FolderStamp::of (folder);
    const auto unlocked = readFolder (folder, files, control);

    if (control.stopped())
        return cancelled();

    const auto lock = lockFolder (folder, control);

    if (control.stopped())
        return cancelled();

    // A folder no one may write to is read as it is.
    if (! lock->isLocked())
        return noOneCanLock (folder) ? unlocked : busy();

    if (unlocked.wasOk() && FolderStamp::of (folder) == seen)
        return unlocked;

    return readFolder (folder, files, {});
}
} // namespace

std::vector<juce::File> listFiles (const juce::File& folder)
{
    std::vector<juce::File> files;

    if (dataFolderFiles::list (folder, files, maximumEntries, packageEntry::maximumNameParts).failed())
        files.clear();

    return files;
}

juce::Result exportPackage (const juce::File& folder, const juce::File& target, const TaskControl& control)
{
    // A package inside the folder would be packed by the next export, and written there
    // without the folder's lock.
    if (isInside (target, folder))
        return juce::Result::fail ("The package cannot be saved inside the local data folder.");

    // No import swaps the folder while it is read.
    const FolderJobTurn turn (folder, control);

    if (! turn.mayGoOn())
        return cancelled();

    std::vector<FileToPack> files;

    if (const auto read = readFolderConsistently (folder, files, control.part (0.0, 0.6)); read.failed())
        return read;

    juce::ZipFile::Builder builder;
    std::vector<packageCheck::Entry> expected;

    for (const auto& file : files)
    {
        // The builder takes a file's stream as it is (a file it reads itself, it would store as
        // a link entry when it is a link).
        builder.addEntry (new juce::MemoryInputStream (file.content, false), 0, file.name, file.modified);
        expected.push_back ({ file.name, (juce::int64) file.content.getSize(),
                              packageCheck::crcOf (file.content.getData(), file.content.getSize()) });
    }

    platform::AtomicFileWriter writer (target);

    // A place the package may not go (a link that another user made) is refused at once.
    if (writer.getTemporaryFile() == juce::File())
        return juce::Result::fail ("The package could not be saved: " + writer.commit().getErrorMessage());

    builder.writeToStream (writer.getStream(), nullptr);
    control.report (0.8);

    bool verified = false;
    const auto committed = writer.commit ([&expected, &verified] (const juce::File& written) {
        const auto check = packageCheck::verify (written, expected);
        verified = check.wasOk();
        return check;
    });

    if (committed.wasOk())
    {
        control.report (1.0);
        return juce::Result::ok();
    }

    if (! verified)
        return juce::Result::fail ("The package could not be written to " + target.getFullPathName() + ".");

    return juce::Result::fail ("The package could not be saved as " + target.getFullPathName() + ".");
}

juce::Result checkPackage (juce::ZipFile& package, const PackageLimits& limits)
{
    const int count = package.getNumEntries();

    if (count > limits.entries)
        return juce::Result::fail ("too many entries");

    juce::int64 declared = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto* entry = package.getEntry (i);

        if (entry == nullptr || entry->isSymbolicLink)
            return juce::Result::fail ("link entry");

        declared += entry->uncompressedSize;

        if (entry->uncompressedSize < 0 || declared > limits.inflatedBytes)
            return juce::Result::fail ("package too large");

        juce::String path;
        const auto name = packageEntry::checkName (entry->filename, path);

        if (name.failed())
            return name;
    }

    return juce::Result::ok();
}

juce::Result unpackPackage (juce::ZipFile& package, const juce::File& into, const PackageLimits& limits,
                            const TaskControl& control)
{
    juce::int64 left = limits.inflatedBytes;

    for (int i = 0; i < package.getNumEntries(); ++i)
    {
        if (control.stopped())
            return cancelled();

        control.report ((double) i / (double) package.getNumEntries());
        const auto* entry = package.getEntry (i);
        juce::String path;

        if (entry == nullptr || entry->isSymbolicLink)
            return juce::Result::fail ("link entry");

        if (const auto name = packageEntry::checkName (entry->filename, path); name.failed())
            return name;

        // Our own files in a package (an earlier version's export may hold them) are not
        // brought back: the lock file belongs to the folder, leftovers to no one.
        if (dataFolderFiles::isLeftover (path.trimCharactersAtEnd ("/")))
            continue;

        const auto target = into.getChildFile (path);
        const bool isFolder = path.endsWithChar ('/');

        // The name was checked; the place it gives is checked as well.
        if (! target.getFullPathName().startsWith (into.getFullPathName() + juce::File::getSeparatorString()))
            return juce::Result::fail ("entry outside the package");

        const auto folder = isFolder ? target : target.getParentDirectory();

        if (passesThroughLink (into, folder) || ! folder.createDirectory() || passesThroughLink (into, folder))
            return juce::Result::fail ("entry folder not made");

        if (isFolder)
            continue;

        // An earlier entry of the same name is replaced; a link in its place is refused.
        if (target.isSymbolicLink())
            return juce::Result::fail ("entry not replaced");

        platform::AtomicFileWriter writer (target, platform::AtomicFileWriter::Sync::byCaller);

        if (const auto written = packageEntry::inflate (package, i, writer.getStream(), left); written.failed())
            return written;

        if (writer.commit().failed())
            return juce::Result::fail ("entry not written");

        left -= entry->uncompressedSize;
    }

    // Every entry's bytes and name on the disk, at once.
    if (platform::syncFileSystemOf (into) != 0)
        return juce::Result::fail ("entries not synced");

    return juce::Result::ok();
}

ImportResult importPackage (const juce::File& package, const juce::File& folder, const PackageLimits& limits,
                            const TaskControl& control)
{
    // A linked data folder is replaced behind its link, which stays the user's: the scratch
    // folder lies beside the folder the link leads to, so that the swap renames within one file
    // system. The backup lies where the user looks for it, beside the folder as it is named.
    const auto real = platform::resolveLinks (folder);
    const auto temp = real.getSiblingFile (real.getFileName() + ".temp");
    const auto old = folder.getSiblingFile (folder.getFileName() + ".old");

    // The scratch folders beside the folder are the turn's: no other export or import reads,
    // swaps or removes them meanwhile, and what is in them now was left by one cut short. The
    // turn's lock file lies beside the folder too.
    platform::createPrivateFolder (real.getParentDirectory());
    const FolderJobTurn turn (folder, control);

    if (! turn.mayGoOn())
        return ImportResult::cancelled;

    // Starts empty: nothing of an earlier attempt, and no link, is written into.
    if (temp.exists() || temp.isSymbolicLink())
        deleteFolder (temp);

    // The scratch folder, which after the swap holds the old content, goes once the folder's
    // lock is let go.
    const ScratchRemover removeTemp { temp };

    // The framework reads an archive's whole directory into memory: a file beyond any
    // package's size is not opened.
    if (package.getSize() > limits.archiveBytes)
        return ImportResult::unreadable;

    if (temp.exists() || ! platform::createPrivateFolder (temp))
        return ImportResult::unreadable;

    if (! zipEntryNames::areValidUtf8 (package))
        return ImportResult::unreadable;

    {
        juce::ZipFile zip (package);

        if (checkPackage (zip, limits).failed() || unpackPackage (zip, temp, limits, control.part (0.0, 0.6)).failed())
            return control.stopped() ? ImportResult::cancelled : ImportResult::unreadable;
    }

    const auto conf = temp.getChildFile ("global.conf");

    if (! conf.existsAsFile() || conf.isSymbolicLink() || ! holdsReadableSettings (temp))
        return ImportResult::invalid;

    // The lock file lives in the folder: a missing folder is made first.
    if (! platform::createPrivateFolder (real))
        return ImportResult::replaceFailed;

    if (old.isSymbolicLink())
        return ImportResult::backupFailed;

    removeTemporaryFiles (old);

    // The backup is copied without the folder's lock, so that other instances write on
    // meanwhile, into a scratch folder of its own (an import that fails leaves "Kestrune.old" as
    // it was), and copied again under the lock when one of them wrote or the copy met a file
    // being replaced.
    const auto staged = old.getSiblingFile (old.getFileName() + ".temp");
    deleteFolder (staged);
    const ScratchRemover removeStaged { staged };
    const auto seen = FolderStamp::of (folder);
    const bool copiedUnlocked = copyFilesVerified (folder, staged, control.part (0.6, 0.95));

    if (control.stopped())
        return ImportResult::cancelled;

    const auto lock = lockFolder (folder, control);

    if (control.stopped())
        return ImportResult::cancelled;

    if (! lock->isLocked())
        return ! noOneCanLock (folder) ? ImportResult::busy
               : copiedUnlocked        ? ImportResult::replaceFailed
                                       : ImportResult::backupFailed;

    if ((! copiedUnlocked || FolderStamp::of (folder) != seen)
        && ! (deleteFolder (staged) && copyFilesVerified (folder, staged)))
        return ImportResult::backupFailed;

    // Only names move under the lock: the backup into "Kestrune.old", the unpacked folder into
    // the folder's place.
    if (! moveFilesInto (staged, old))
        return ImportResult::backupFailed;

    if (! folderSwap::replace (real, temp))
        return ImportResult::replaceFailed;

    control.report (1.0);
    return ImportResult::imported;
}

juce::Result deleteContent (const juce::File& folder)
{
    const auto real = platform::resolveLinks (folder);

    if (! real.isDirectory())
        return juce::Result::ok();

    const platform::FileLock lock (platform::lockFileOf (folder), platform::dataFolderLockTimeoutMilliseconds);

    if (! lock.isLocked())
        return juce::Result::fail (noOneCanLock (folder)
                                       ? "The local data folder " + real.getFullPathName()
                                             + " cannot be written. Nothing has been deleted."
                                       : "The local data is in use by another instance. Nothing has been deleted.");

    // remove_all removes a link, not what it leads to.
    const std::filesystem::path path (real.getFullPathName().toStdString());
    const std::filesystem::path lockName (platform::lockFileOf (real).getFileName().toStdString());
    std::vector<std::filesystem::path> items, left;

    if (! childrenOf (path, items))
        return juce::Result::fail ("The local data folder " + real.getFullPathName() + " cannot be read.");

    for (const auto& item : items)
    {
        std::error_code error;

        if (item.filename() != lockName)
            std::filesystem::remove_all (item, error);
    }

    if (! childrenOf (path, left))
        return juce::Result::fail ("The local data folder " + real.getFullPathName() + " cannot be read.");

    for (const auto& item : left)
    {
        if (item.filename() == lockName)
            continue;

        const auto name = item.string();
        return juce::Result::fail ("The local data could not be deleted completely: "
                                   + (platform::isValidUtf8 (name.data(), name.size())
                                          ? juce::String::fromUTF8 (name.data(), (int) name.size())
                                          : "a file in " + real.getFullPathName())
                                   + " is left.");
    }

    return juce::Result::ok();
}

bool deleteFolder (const juce::File& folder)
{
    // A folder of ours may hold the permissions of the user's data, read-only ones among them.
    grantOwnerWrite (folder);

    // JUCE deletes a link itself, never what it points to, unless told to follow.
    return folder.deleteRecursively (false);
}

bool copyFilesVerified (const juce::File& source, const juce::File& destination, const TaskControl& control)
{
    const auto real = platform::resolveLinks (source);

    if (! real.isDirectory())
        return ! real.exists();

    std::vector<juce::File> files;

    if (destination.isSymbolicLink() || ! makeFolderLike (destination, real)
        || dataFolderFiles::list (source, files, maximumEntries, packageEntry::maximumNameParts).failed())
        return false;

    size_t copied = 0;

    for (const auto& file : files)
    {
        const auto relative = file.getRelativePathFrom (source);
        const auto parts = juce::StringArray::fromTokens (relative, "/", "");

        // Each folder on the way is made like its original, and none is a link.
        for (int depth = 1; depth < parts.size(); ++depth)
        {
            const auto path = parts.joinIntoString ("/", 0, depth);

            if (destination.getChildFile (path).isSymbolicLink()
                || ! makeFolderLike (destination.getChildFile (path), source.getChildFile (path)))
                return false;
        }

        const auto copy = destination.getChildFile (relative);

        if (copy.isSymbolicLink() && ! copy.deleteFile())
            return false;

        if (control.stopped() || ! copyFileVerified (file, copy))
            return false;

        control.report ((double) ++copied / (double) files.size());
    }

    // Every copy's bytes and name on the disk, at once.
    return platform::syncFileSystemOf (destination) == 0;
}

bool sameContent (const juce::File& a, const juce::File& b)
{
    if (a.getSize() != b.getSize())
        return false;

    juce::FileInputStream first (a), second (b);

    if (! first.openedOk() || ! second.openedOk())
        return false;

    constexpr int chunkSize = 65536;
    juce::HeapBlock<char> x (chunkSize), y (chunkSize);

    for (;;)
    {
        const int readA = first.read (x.get(), chunkSize);
        const int readB = second.read (y.get(), chunkSize);

        if (readA != readB || readA < 0)
            return false;

        if (readA == 0)
            return true;

        if (std::memcmp (x.get(), y.get(), (size_t) readA) != 0)
            return false;
    }
}

void grantOwnerWrite (const juce::File& item)
{
    grantOwnerWrite (std::filesystem::path (item.getFullPathName().toStdString()));
}

bool checkWriteAccess (const juce::File& folder)
{
    // A linked folder is checked where it leads: the probe goes there.
    const auto real = platform::resolveLinks (folder);

    if (real.isDirectory() && ! hasWriteAccess (real))
        grantOwnerWrite (real);

    if (createAndDeleteProbe (real))
        return true;

    if (real.isDirectory() && ! hasWriteAccess (real))
        grantOwnerWrite (real);

    return createAndDeleteProbe (real);
}
} // namespace localData
