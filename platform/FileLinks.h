#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Whether this process may follow the symbolic link at link, by the rule the kernel applies
// where links are protected (fs.protected_symlinks), applied whatever the system's setting: in
// a folder that everyone may write to, or a sticky one (such as /tmp), only a link that this
// user or root owns is followed, so that no other user can lead our writes to this user's own
// files. Anywhere else every link is followed. False for anything that is not a link.
bool mayFollowLink (const juce::File& link);

// Where a write to file lands: the file itself or, when it is a symbolic link, the file at the
// end of its links (also when that file does not exist yet), so that a linked file is written
// through to its target and the link stays. Stops at a link that may not be followed
// (mayFollowLink) and gives that link; gives file back when the links go round in a loop.
juce::File resolveLinks (const juce::File& file);
} // namespace platform
