#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

// What a test sets for its own process's files while an object lives (how large a file may grow,
// the umask), and what it reads back of a folder: permission bits and names.
namespace kzvtest
{
// Files may grow to a given size in this process while the object lives, and a write beyond it
// fails part-way as on a full disk (the signal the limit raises is ignored meanwhile).
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileSizeLimit)
};

// Sets the process's umask while the object lives.
class ScopedUmask
{
public:
    explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
    ~ScopedUmask() { ::umask (previous); }

private:
    mode_t previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedUmask)
};

// The permission bits of the item itself (a link's own, not its target's); 0 when it is missing.
inline mode_t permissionsOf (const juce::File& item)
{
    struct stat info;
    return ::lstat (item.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The names in a folder (hidden ones and links too), sorted and joined with "|".
inline juce::String namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& child :
         folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (child.getFileName());

    names.sort (false);
    return names.joinIntoString ("|");
}
} // namespace kzvtest
