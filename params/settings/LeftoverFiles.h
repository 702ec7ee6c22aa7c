#pragma once

#include <juce_core/juce_core.h>

// Removes what interrupted writes left in a data folder: the temporary file of a writer that was
// killed, crashed or lost its power between making it and renaming it over its target. Only
// names that our writers give to the files named in fileNames: platform::AtomicFileWriter's
// (platform::isTemporaryFileName, for one of those targets) and the ones earlier versions'
// writers gave ("<stem>_temp<hex digits>[digits]<extension>"). Only plain files directly in
// the folder: nothing in a sub-folder, no link, never the lock file, never anything else. The
// temporary files of a file that is a link lie beside the link's target, and are removed there.
//
// Holds the folder's lock (lockFolderOf) meanwhile, so no live writer's file is taken; does
// nothing when the lock cannot be had within waitMilliseconds. Returns how many files went.
int removeLeftoverTemporaryFiles (const juce::File& folder, const juce::StringArray& fileNames, int waitMilliseconds);

// Whether name is a temporary name that one of our writers gives to a file called fileName.
bool isLeftoverNameOf (const juce::String& name, const juce::String& fileName);
