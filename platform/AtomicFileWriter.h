#pragma once

#include "platform/FileLinks.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace platform
{
// Whether a file name is one of the temporary names AtomicFileWriter gives: "." + the target's
// name + ".tmp-" + eight hexadecimal digits. Such files are leftovers of an interrupted write
// once no writer holds the folder's lock.
bool isTemporaryFileName (const juce::String& name);

// Whether a file name is a temporary name AtomicFileWriter gives for a target of that name.
bool isTemporaryFileNameOf (const juce::String& name, const juce::String& targetName);

// Replaces a file with new content completely or not at all, as a database writes: the
// content goes to a temporary file beside the target (beside the link's target for a linked
// file), every byte is checked to have arrived, the file is synced to the disk, renamed over
// the target, and the folder is synced. The target keeps its permissions; a new file gets the
// user's usual ones (the umask's), never wider. A link that another user made in a shared
// folder is never written through (resolveLinks): the write is refused, saying so. On any
// failure the temporary file is removed and the target is left as it was.
class AtomicFileWriter
{
public:
    enum class Sync
    {
        eachFile, // the file and its folder are synced by commit
        byCaller  // nothing is synced: a writer of many files syncs them all at once when done
                  // (platform::syncFileSystemOf), before anything relies on them
    };

    explicit AtomicFileWriter (const juce::File& target, Sync sync = Sync::eachFile);
    ~AtomicFileWriter();

    // The temporary file's stream; a write that fails (a full disk, a short write) makes it
    // and every later write return false, and commit() fail.
    juce::OutputStream& getStream();

    // The file the content goes to until commit renames it.
    juce::File getTemporaryFile() const;

    // Checks, syncs and renames. verify (when given) reads the synced temporary file and can
    // refuse it, so that an archive is read back before it replaces an earlier one.
    juce::Result commit (const std::function<juce::Result (const juce::File&)>& verify = {});

private:
    class Stream;

    juce::File target;
    const Sync sync;
    juce::File temporary;
    std::unique_ptr<Stream> stream;
    juce::Result opened = juce::Result::ok();
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (AtomicFileWriter)
};

// The whole content in one AtomicFileWriter.
juce::Result replaceFileContent (const juce::File& target, const void* data, size_t size);
} // namespace platform
