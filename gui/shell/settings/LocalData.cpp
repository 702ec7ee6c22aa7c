#include "gui/shell/settings/LocalData.h"

#include "gui/shell/settings/PackageEntry.h"
#include "gui/shell/settings/ZipEntryNames.h"
#include "params/settings/XmlFiles.h"
#include "processor/KestruneAudioProcessor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace localData
{
namespace
{
void collectFiles (const juce::File& folder, std::vector<juce::File>& into)
{
    auto children =
        folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
    std::sort (children.begin(), children.end());

    for (const auto& child : children)
    {
        if (child.isSymbolicLink())
            continue;

        if (child.isDirectory())
            collectFiles (child, into);
        else if (child.existsAsFile())
            into.push_back (child);
    }
}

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

bool renameItem (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

void clearReadOnly (const juce::File& folder)
{
    folder.setReadOnly (false, false);

    for (const auto& child :
         folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        if (child.isSymbolicLink())
            continue;

        if (child.isDirectory())
            clearReadOnly (child);
        else
            child.setReadOnly (false, false);
    }
}

bool createAndDeleteProbe (const juce::File& folder)
{
    if (folder.isSymbolicLink() || ! folder.createDirectory())
        return false;

    const auto probe = folder.getChildFile (".tmp");

    // A link in the probe's place is removed, never written through.
    if (probe.isSymbolicLink())
        ::unlink (probe.getFullPathName().toRawUTF8());

    const int descriptor = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_NOFOLLOW, 0644);

    if (descriptor < 0)
        return false;

    ::close (descriptor);
    return probe.deleteFile();
}
} // namespace

std::vector<juce::File> listFiles (const juce::File& folder)
{
    std::vector<juce::File> files;

    if (folder.isDirectory() && ! folder.isSymbolicLink())
        collectFiles (folder, files);

    return files;
}

juce::Result exportPackage (const juce::File& folder, const juce::File& target)
{
    juce::ZipFile::Builder builder;

    for (const auto& file : listFiles (folder))
        builder.addFile (file, 0, file.getRelativePathFrom (folder));

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    bool written = false;

    {
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (out.openedOk())
        {
            written = builder.writeToStream (out, nullptr);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    if (! written)
        return juce::Result::fail ("The package could not be written to " + target.getFullPathName() + ".");

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The package could not be saved as " + target.getFullPathName() + ".");

    return juce::Result::ok();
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

juce::Result unpackPackage (juce::ZipFile& package, const juce::File& into, const PackageLimits& limits)
{
    juce::int64 left = limits.inflatedBytes;

    for (int i = 0; i < package.getNumEntries(); ++i)
    {
        const auto* entry = package.getEntry (i);
        juce::String path;

        if (entry == nullptr || entry->isSymbolicLink)
            return juce::Result::fail ("link entry");

        if (const auto name = packageEntry::checkName (entry->filename, path); name.failed())
            return name;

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
        if (target.isSymbolicLink() || (target.exists() && ! target.deleteFile()))
            return juce::Result::fail ("entry not replaced");

        juce::FileOutputStream out (target);

        if (! out.openedOk())
            return juce::Result::fail ("entry not written");

        const auto written = packageEntry::inflate (package, i, out, left);
        out.flush();

        if (written.failed())
            return written;

        if (out.getStatus().failed())
            return out.getStatus();

        left -= entry->uncompressedSize;
    }

    return juce::Result::ok();
}

ImportResult importPackage (const juce::File& package, const juce::File& folder, const PackageLimits& limits)
{
    const auto temp = folder.getSiblingFile (folder.getFileName() + ".temp");
    const auto old = folder.getSiblingFile (folder.getFileName() + ".old");
    const auto replaced = folder.getSiblingFile (folder.getFileName() + ".replaced");

    // Starts empty: nothing of an earlier attempt, and no link, is written into.
    if (temp.exists() || temp.isSymbolicLink())
        deleteFolder (temp);

    struct TempRemover
    {
        const juce::File& folder;
        ~TempRemover()
        {
            if (folder.exists() || folder.isSymbolicLink())
                deleteFolder (folder);
        }
    } removeTemp { temp };

    // The framework reads an archive's whole directory into memory: a file beyond any
    // package's size is not opened.
    if (package.getSize() > limits.archiveBytes)
        return ImportResult::unreadable;

    if (temp.exists() || ! temp.createDirectory())
        return ImportResult::unreadable;

    if (! zipEntryNames::areValidUtf8 (package))
        return ImportResult::unreadable;

    {
        juce::ZipFile zip (package);

        if (checkPackage (zip, limits).failed() || unpackPackage (zip, temp, limits).failed())
            return ImportResult::unreadable;
    }

    const auto conf = temp.getChildFile ("global.conf");

    if (! conf.existsAsFile() || conf.isSymbolicLink() || ! holdsReadableSettings (temp))
        return ImportResult::invalid;

    if (folder.isSymbolicLink() || old.isSymbolicLink() || ! copyFilesVerified (folder, old))
        return ImportResult::backupFailed;

    // Two renames: the folder holds either its whole old or its whole new content.
    if (replaced.exists() || replaced.isSymbolicLink())
        deleteFolder (replaced);

    const bool hadFolder = folder.exists();

    if (hadFolder && ! renameItem (folder, replaced))
        return ImportResult::replaceFailed;

    if (! renameItem (temp, folder))
    {
        if (hadFolder)
            renameItem (replaced, folder);

        return ImportResult::replaceFailed;
    }

    if (hadFolder)
        deleteFolder (replaced);

    return ImportResult::imported;
}

bool deleteFolder (const juce::File& folder)
{
    // JUCE deletes a link itself, never what it points to, unless told to follow.
    return folder.deleteRecursively (false);
}

bool copyFilesVerified (const juce::File& source, const juce::File& destination)
{
    if (! source.isDirectory())
        return ! source.exists();

    if (destination.isSymbolicLink() || ! destination.createDirectory())
        return false;

    for (const auto& file : listFiles (source))
    {
        const auto copy = destination.getChildFile (file.getRelativePathFrom (source));

        if (passesThroughLink (destination, copy.getParentDirectory()))
            return false;

        if (copy.isSymbolicLink() && ! copy.deleteFile())
            return false;

        if (! copy.getParentDirectory().createDirectory() || ! file.copyFileTo (copy) || ! sameContent (file, copy))
            return false;
    }

    return true;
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

bool checkWriteAccess (const juce::File& folder)
{
    if (folder.exists() && ! folder.hasWriteAccess())
        clearReadOnly (folder);

    if (createAndDeleteProbe (folder))
        return true;

    if (folder.exists() && ! folder.hasWriteAccess())
        clearReadOnly (folder);

    return createAndDeleteProbe (folder);
}
} // namespace localData
