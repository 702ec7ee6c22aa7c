#include "platform/DriveKind.h"

namespace platform
{
namespace
{
juce::File existingPathOf (juce::File file)
{
    while (! file.exists())
    {
        const auto parent = file.getParentDirectory();

        if (parent == file)
            return {};

        file = parent;
    }

    return file;
}

// The mount entry (fields of /proc/self/mountinfo) whose mount point holds the path and is
// the longest such; its file system type and its device numbers.
struct MountEntry
{
    juce::String type;
    juce::String device; // "major:minor"
};

MountEntry findMount (const juce::String& path)
{
    MountEntry best;
    int bestLength = -1;
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/mountinfo").loadFileAsString());

    for (const auto& line : lines)
    {
        // id parent major:minor root mountpoint options [optional fields] - type source options
        const auto separator = line.indexOf (" - ");

        if (separator < 0)
            continue;

        juce::StringArray head, tail;
        head.addTokens (line.substring (0, separator), " ", "");
        tail.addTokens (line.substring (separator + 3), " ", "");

        if (head.size() < 5 || tail.isEmpty())
            continue;

        // Mount points escape spaces and the like as octal sequences.
        const auto mountPoint = head[4].replace ("\\040", " ").replace ("\\011", "\t").replace ("\\134", "\\");
        const bool contains = mountPoint == "/" || path == mountPoint || path.startsWith (mountPoint + "/");

        if (contains && mountPoint.length() > bestLength)
        {
            bestLength = mountPoint.length();
            best = { tail[0], head[2] };
        }
    }

    return best;
}

bool isRemovableBlockDevice (const juce::String& majorMinor)
{
    if (majorMinor.isEmpty() || majorMinor.startsWith ("0:"))
        return false;

    // The device's own folder; a partition's parent folder is its disk's.
    const auto device = juce::File ("/sys/dev/block/" + majorMinor).getLinkedTarget();

    for (const auto& folder : { device, device.getParentDirectory() })
    {
        const auto attribute = folder.getChildFile ("removable");

        if (attribute.existsAsFile())
            return attribute.loadFileAsString().trim() == "1";
    }

    return false;
}
} // namespace

DriveKind classifyFileSystemType (const juce::String& type)
{
    static const juce::StringArray network { "nfs",   "nfs4", "cifs",      "smb3",           "smbfs",  "smb2",
                                             "9p",    "afs",  "ceph",      "fuse.sshfs",     "davfs",  "fuse.davfs2",
                                             "ncpfs", "coda", "glusterfs", "fuse.glusterfs", "lustre", "gfs2" };

    if (network.contains (type))
        return DriveKind::network;

    if (type == "iso9660" || type == "udf")
        return DriveKind::optical;

    return DriveKind::fixed;
}

DriveKind getDriveKind (const juce::File& file)
{
    const auto existing = existingPathOf (file);

    if (existing == juce::File())
        return DriveKind::unknown;

    const auto mount = findMount (existing.getFullPathName());

    if (mount.type.isEmpty())
        return DriveKind::unknown;

    const auto kind = classifyFileSystemType (mount.type);

    if (kind != DriveKind::fixed)
        return kind;

    return isRemovableBlockDevice (mount.device) ? DriveKind::removable : DriveKind::fixed;
}
} // namespace platform
