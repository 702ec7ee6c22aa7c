#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What of the data folder is the user's data: its regular files, found as a user who keeps the
// folder, or parts of it, elsewhere and links them in expects, and none of the files that our
// own writers use or leave behind. Export, the backup before an import and their checks all
// see the folder through this one listing. No state; any thread.
namespace dataFolderFiles
{
// Whether a path relative to the data folder ("/" between its parts) names a file of ours that
// is no user data: the folder's lock file ".lock" and write-access probe ".tmp" at its top
// (with anything below them), a temporary file of an interrupted write anywhere
// (platform::isTemporaryFileName), and at its top the temporary files that earlier versions
// left beside the settings and preferences files: "<name>_temp<hex>[number].conf", hidden or
// not.
bool isLeftover (const juce::String& relativePath);

// Every regular file under the folder in a stable order, each named through the folder
// (folder.getChildFile (its relative path)). A folder that is a symbolic link is followed.
// Links inside it are followed to the files and folders the user owns, but never to what
// another user owns, nor to a folder around the data folder or inside it (that one is listed
// under its own name), and each folder is walked once, so a loop of links ends. Leftovers (isLeftover) and anything that is neither file nor
// folder (a pipe would block its reader) are skipped; links that lead nowhere are skipped.
//
// Fails, naming the place, when a folder cannot be read, a name is not UTF-8 (no package can
// keep it), the folders nest deeper than maximumDepth, or more than maximumFiles files are
// found; files holds what was found until then.
juce::Result list (const juce::File& folder, std::vector<juce::File>& files, int maximumFiles, int maximumDepth);
} // namespace dataFolderFiles
