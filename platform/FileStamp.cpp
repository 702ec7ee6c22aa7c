/*
 * Fills a file's stamp from a single stat call, so that its fields come from one look at the same
 * inode.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

namespace platform
{
FileStamp readFileStamp (const juce::File& file)
{
    struct stat info;

    // Any stat failure, not just a missing file, gives the default stamp with exists false.
    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    FileStamp stamp;
    stamp.exists = true;
#if defined(__APPLE__)
    stamp.writeTimeNanoseconds = int64_t (info.st_mtimespec.tv_sec) * 1000000000 + info.st_mtimespec.tv_nsec;
    stamp.changeTimeNanoseconds = int64_t (info.st_ctimespec.tv_sec) * 1000000000 + info.st_ctimespec.tv_nsec;
#else
    // Seconds are widened before multiplying, so the product is 64-bit: 2 s and 5 ns give
    // 2000000005.
    stamp.writeTimeNanoseconds = int64_t (info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changeTimeNanoseconds = int64_t (info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
#endif
    stamp.size = int64_t (info.st_size);
    stamp.device = uint64_t (info.st_dev);
    stamp.inode = uint64_t (info.st_ino);
    return stamp;
}
} // namespace platform
