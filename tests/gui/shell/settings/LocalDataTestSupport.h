#pragma once

#include "gui/shell/settings/LocalData.h"
#include "tests/support/FileSystemSettings.h"
#include "tests/support/ScratchFolder.h"

#include <juce_core/juce_core.h>

#include <map>

// What the local data tests share: a data folder of their own with files of every kind, the
// content of a folder as a map, permissions, and a disk that fills.
namespace localDataTest
{
using kzvtest::permissionsOf;
using kzvtest::ScopedFileSizeLimit;

using Content = std::map<juce::String, juce::MemoryBlock>;

// Every file under a folder (listed as an export lists it) with its bytes, by relative path.
inline Content contentOf (const juce::File& folder)
{
    Content content;

    for (const auto& file : localData::listFiles (folder))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        content[file.getRelativePathFrom (folder)] = bytes;
    }

    return content;
}

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Bytes no compression would shrink, the same for the same seed.
inline juce::MemoryBlock noise (size_t size, juce::int64 seed)
{
    juce::MemoryBlock bytes (size);
    juce::Random random (seed);
    random.fillBitsRandomly (bytes.getData(), size);
    return bytes;
}

inline void write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();

    // The framework deletes a file it is to fill with nothing.
    if (bytes.isEmpty())
        file.create();
    else
        file.replaceWithData (bytes.getData(), bytes.getSize());
}

inline void write (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
}

// A fresh folder in the program's scratch folder.
inline juce::File freshFolder (const juce::String& name)
{
    const auto folder = kzvtest::scratchFolder().getNonexistentChildFile (name, {});
    folder.createDirectory();
    return folder;
}

// A data folder as an instance leaves it, with a preferences and a settings file that read
// strictly, presets in a sub-folder and a file large enough to need several writes.
inline juce::File makeDataFolder (const juce::File& where, juce::int64 seed = 1)
{
    const auto folder = where.getChildFile ("Kestrune");
    write (folder.getChildFile ("global.conf"),
           juce::String ("<Kestrune><id>") + juce::String (seed) + "</id></Kestrune>");
    write (folder.getChildFile ("KZV Vesk ZQ.conf"), juce::String ("<Kestrune><presets/></Kestrune>"));
    write (folder.getChildFile ("presets/bank.bin"), noise (200000, seed));
    write (folder.getChildFile ("presets/empty.txt"), juce::MemoryBlock());
    return folder;
}

// The names in a folder, links and hidden files included, sorted.
inline juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& child :
         folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (child.getFileName());

    names.sort (false);
    return names;
}
} // namespace localDataTest
