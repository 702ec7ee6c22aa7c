#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Where a file lies, as far as caching next to it is concerned.
enum class DriveKind
{
    fixed,     // a local, non-removable disk
    removable, // a removable block device (a USB stick, a memory card)
    optical,   // an optical disc's file system
    network,   // a network file system (NFS, SMB/CIFS, 9P, AFS, Ceph, ...)
    unknown    // the path does not exist or cannot be examined
};

// The kind of drive the file (or, when it does not exist, its nearest existing parent folder)
// lies on. Linux: the file system type from statfs, and for block devices the "removable"
// attribute in sysfs of the device or its parent disk. Never asserts and never blocks on
// anything but the file system calls themselves.
DriveKind getDriveKind (const juce::File& file);

// A file system type name as found in /proc/self/mountinfo ("cifs", "nfs4", "iso9660", ...)
// classified on its own; fixed for anything not known to be otherwise.
DriveKind classifyFileSystemType (const juce::String& type);
} // namespace platform
