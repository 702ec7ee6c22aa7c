/*
 * Replaces a file as a whole: the constructor opens a temporary file next to the target, the
 * caller writes through getStream, and commit renames the finished file over the target. Until
 * that rename the target keeps its old content, and a failed or abandoned write removes the
 * temporary file. Errors are held back until commit, which reports a failed opening or the first
 * write error. So a caller may ignore the results of single writes, but not that of commit.
 */
#include "platform/AtomicFileWriter.h"

#include "platform/FileSync.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{
constexpr const char* temporaryMarker = ".tmp-";
constexpr int temporaryDigits = 8;

juce::Result failure (const juce::String& what, int error)
{
    return juce::Result::fail (what + ": " + juce::String (std::strerror (error)));
}

// For a target named a.xml this gives a name such as .a.xml.tmp-0000beef. The padding keeps the
// digit count fixed, which both name checks below rely on.
juce::String temporaryNameFor (const juce::File& target)
{
    return "." + target.getFileName() + temporaryMarker
           + juce::String::toHexString ((juce::uint32) juce::Random::getSystemRandom().nextInt())
                 .paddedLeft ('0', temporaryDigits);
}

} // namespace

bool isTemporaryFileName (const juce::String& name)
{
    const auto marker = name.lastIndexOf (temporaryMarker);

    // A marker position of at least 2 leaves room for the dot and one character of the target's
    // name: .a.tmp-0000beef passes, .tmp-0000beef does not. A missing marker gives -1 and fails as
    // well.
    if (! name.startsWithChar ('.') || marker < 2)
        return false;

    const auto digits = name.substring (marker + (int) std::strlen (temporaryMarker));
    return digits.length() == temporaryDigits && digits.containsOnly ("0123456789abcdef");
}

bool isTemporaryFileNameOf (const juce::String& name, const juce::String& targetName)
{
    const auto prefix = "." + targetName + temporaryMarker;
    // The exact length keeps similar names apart: .a.tmp-b.tmp-0000beef starts with the prefix for
    // target a, but belongs to target a.tmp-b.
    return name.startsWith (prefix) && name.length() == prefix.length() + temporaryDigits && isTemporaryFileName (name);
}

//==============================================================================
// Writes through a buffer to a file descriptor, looping over short writes and remembering the
// first error: the framework's file stream takes a short write for a complete one.
class AtomicFileWriter::Stream final : public juce::OutputStream
{
public:
    explicit Stream (int fileDescriptor) : descriptor (fileDescriptor) { buffer.reserve (bufferSize); }

    // Closes without flushing, so bytes still in the buffer are lost unless finish ran first.
    ~Stream() override { close(); }

    void flush() override
    {
        if (error != 0 || buffer.empty())
            return;

        const auto* data = buffer.data();
        auto left = buffer.size();

        while (left > 0)
        {
            const auto written = ::write (descriptor, data, left);

            if (written < 0)
            {
                // A signal interrupted the call before any byte was taken, so the same range is
                // tried again.
                if (errno == EINTR)
                    continue;

                error = errno;
                break;
            }

            // A write that took nothing would repeat for ever.
            if (written == 0)
            {
                error = ENOSPC;
                break;
            }

            data += written;
            left -= (size_t) written;
        }

        buffer.clear();
    }

    bool setPosition (juce::int64) override { return false; }

    juce::int64 getPosition() override { return position; }

    // True means the bytes were accepted, not that they are in the file: 70000 bytes written to an
    // empty buffer send 65536 on and leave 4464 waiting. After the first error every later call
    // fails.
    bool write (const void* data, size_t size) override
    {
        if (error != 0)
            return false;

        const auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto room = bufferSize - buffer.size();
            const auto taken = juce::jmin (room, size);
            buffer.insert (buffer.end(), bytes, bytes + taken);
            bytes += taken;
            size -= taken;
            position += (juce::int64) taken;

            if (buffer.size() == bufferSize)
                flush();

            if (error != 0)
                return false;
        }

        return true;
    }

    // Writes what is buffered, syncs (unless told not to) and closes; the error that stopped the
    // file, or 0.
    int finish (bool syncFile)
    {
        flush();

        if (error == 0)
        {
            // Position counts the bytes accepted, so a file of any other size is incomplete or was
            // changed by someone else, and is reported as an I/O error.
            struct stat info;

            if (syncFile && ::fsync (descriptor) != 0)
                error = errno;
            else if (::fstat (descriptor, &info) != 0)
                error = errno;
            else if ((juce::int64) info.st_size != position)
                error = EIO;
        }

        // close() stands first in the condition so that it runs even after an error; its own errno
        // counts only if nothing failed earlier.
        if (! close() && error == 0)
            error = errno;

        return error;
    }

    bool close()
    {
        if (descriptor < 0)
            return true;

        const bool closed = ::close (descriptor) == 0;
        // Reset even when closing failed, so the destructor's second call cannot close a
        // descriptor number that has since been given to another file.
        descriptor = -1;
        return closed;
    }

private:
    static constexpr size_t bufferSize = 65536;

    int descriptor;
    std::vector<char> buffer;
    juce::int64 position = 0;
    int error = 0;
};

//==============================================================================
AtomicFileWriter::AtomicFileWriter (const juce::File& targetFile, Sync syncMode)
    : target (resolveLinks (targetFile)), sync (syncMode)
{
    const auto folder = target.getParentDirectory();
    struct stat existing;
    const bool replaces = ::lstat (target.getFullPathName().toRawUTF8(), &existing) == 0;

    // What is left after resolving is a file or nothing; a link still there is one that may not
    // be followed or goes round in a loop, and renaming over it would put a file in its place.
    if (target.getFullPathName().isEmpty() || (replaces && ! S_ISREG (existing.st_mode)))
    {
        opened = juce::Result::fail (
            replaces && S_ISLNK (existing.st_mode) && ! mayFollowLink (target)
                ? target.getFullPathName()
                      + " is a link that another user made in a shared folder; it is not written through."
                : "Not a file: " + target.getFullPathName());
        // A stream without a file keeps getStream usable after a failed opening; commit then
        // returns the stored failure before it touches the stream.
        stream = std::make_unique<Stream> (-1);
        return;
    }

    int descriptor = -1;

    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt)
    {
        // The same folder keeps both names on one file system, which rename needs. O_EXCL refuses
        // a name that exists, and only that case draws a new one; other errors end the loop.
        temporary = folder.getChildFile (temporaryNameFor (target));

        // A replaced file's permissions are set once it is ours alone; a new one gets the
        // umask's.
        descriptor = ::open (temporary.getFullPathName().toRawUTF8(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, replaces ? 0600 : 0666);

        if (descriptor < 0 && errno != EEXIST)
            break;
    }

    if (descriptor < 0)
    {
        opened = failure ("Cannot create a file in " + folder.getFullPathName(), errno);
        temporary = juce::File();
        stream = std::make_unique<Stream> (-1);
        return;
    }

    // The group is set first because changing it can clear the set-user-ID and set-group-ID bits,
    // which fchmod then puts back. The mask removes the file type from the mode: 0100640 becomes
    // 0640.
    if (replaces)
    {
        // The group is kept where the user may give it; the permissions never widen.
        [[maybe_unused]] const auto grouped = ::fchown (descriptor, (uid_t) -1, existing.st_gid);
        ::fchmod (descriptor, existing.st_mode & 07777);
    }

    stream = std::make_unique<Stream> (descriptor);
}

AtomicFileWriter::~AtomicFileWriter()
{
    stream.reset();

    if (! committed && temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
}

juce::OutputStream& AtomicFileWriter::getStream()
{
    return *stream;
}

juce::File AtomicFileWriter::getTemporaryFile() const
{
    return temporary;
}

juce::Result AtomicFileWriter::commit (const std::function<juce::Result (const juce::File&)>& verify)
{
    if (opened.failed())
        return opened;

    if (committed)
        return juce::Result::fail ("Written already: " + target.getFullPathName());

    auto result = juce::Result::ok();

    // The content is synced before the rename, so that after a crash the target's name does not
    // lead to data that never reached the disk. `verify` gets the temporary file complete and
    // closed, and its failure stops the replacement.
    if (const auto error = stream->finish (sync == Sync::eachFile); error != 0)
        result = failure ("Cannot write " + target.getFullPathName(), error);
    else if (verify)
        result = verify (temporary);

    if (result.wasOk() && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        result = failure ("Cannot replace " + target.getFullPathName(), errno);

    if (result.failed())
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        temporary = juce::File();
        return result;
    }

    // From here the temporary name is gone and the destructor has nothing to remove. A folder sync
    // that fails below is still returned as a failure, although the target already has its new
    // content.
    committed = true;

    if (sync == Sync::byCaller)
        return juce::Result::ok();

    if (const auto error = syncFolder (target.getParentDirectory()); error != 0)
        return failure ("Cannot sync " + target.getParentDirectory().getFullPathName(), error);

    return juce::Result::ok();
}

juce::Result replaceFileContent (const juce::File& target, const void* data, size_t size)
{
    AtomicFileWriter writer (target);
    // The result can be dropped because the stream remembers its first error and commit returns
    // it.
    writer.getStream().write (data, size);
    return writer.commit();
}
} // namespace platform
