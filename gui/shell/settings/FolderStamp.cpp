/*
 * Stamps a folder's files in listing order, which the comparison of two stamps depends on.
 */
#include "gui/shell/settings/FolderStamp.h"

#include "gui/shell/settings/LocalData.h"

FolderStamp FolderStamp::of (const juce::File& folder)
{
    FolderStamp stamp;

    // A failed listing gives an empty stamp, equal to an empty folder's.
    for (const auto& file : localData::listFiles (folder))
        stamp.files.emplace_back (file.getRelativePathFrom (folder), platform::readFileStamp (file));

    return stamp;
}
