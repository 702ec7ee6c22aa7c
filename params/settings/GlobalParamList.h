#pragma once

#include "params/model/ParamList.h"
#include "params/settings/FileVersion.h"

#include <memory>

// The seven maker-wide preferences, shared by every product and instance of the maker through
// the file "global.conf" in the maker's folder: root element "Kestrune", one child element per
// preference named by its id, holding the preference's text. Elements that other programs of
// the maker put there are kept.
//
// Each instance has its own list; instances share only the file. The last writer wins, and
// every instance picks up another's write at its next check (refreshIfChanged, at most once a
// second). The list takes no lock: the processor builds and destroys it, and the editor's
// frame tick and the settings overlay use it on the message thread.
//
// No save waits for another writer: one that finds the data folder kept is handed to the
// process's deferred writes (DeferredWrites), with the values as they are, and made as soon as
// the folder is free, also when the list is gone by then. While a save of the list waits, the
// list's own values stand: a change another writer makes meanwhile is not loaded over them.
class GlobalParamList : public ParamList
{
public:
    enum Index : int
    {
        sliderMode,              // "velocity" or "linear" slider dragging
        mouseSensitivity,        // 1 to 200
        useOpenGL,               // "no" or "yes"
        checkForUpdate,          // "no" or "yes"
        showUpdateNotifications, // "no" or "yes"
        cacheAnalysedAudioFiles, // "no" or "yes"
        randomId,                // "id": drawn once below 100000000, then kept in the file
        preferenceCount
    };

    // All seven preferences at their defaults; the id is a fresh random number until a file
    // that holds one is loaded.
    GlobalParamList();

    // Stores the name, loads the file (writing it with the current values when there is none)
    // and remembers its full path and the version seen.
    void setFileName (const juce::String& name);

    const juce::String& getFileName() const noexcept { return fileName; }
    const juce::String& getFullPath() const noexcept { return fullPath; }

    // Reads the preferences from the file in the maker's folder, or writes it when there is
    // none. A file that cannot be read or parsed, or has another root, changes nothing.
    void load (const juce::String& name);

    // Sets each preference from the text of the first child element named by its id; a text
    // that is not a value of the preference leaves it unchanged. Values are clamped to the
    // range, and every consumer is flagged.
    void applyXml (const juce::XmlElement& root);

    // Writes the preferences into the file, keeping everything else it holds, under the data
    // folder's lock from the read to the rename. A damaged file (or one with another root) is
    // renamed aside first, never overwritten; a file that exists but cannot be read is left
    // alone and nothing is written. When another writer keeps the folder, the write is deferred.
    // True when written, or deferred.
    bool save (const juce::String& name);

    // Saves once no further call came for ProcessSettings' quiet time (a value the user drags
    // through): on the deferred writes' thread, the caller never waits.
    void saveWhenQuiet();

    // Makes a save that waits for the quiet time now (on the deferred writes' thread): an editor
    // that closes.
    void saveHeldSoon();

    // Puts each stored preference's text into the root: into the first child element named by
    // its id (replacing its text, keeping its child elements), else into a new last child.
    void writeXml (juce::XmlElement& root) const;

    // save under the list's own file name; the list then knows its own write and does not
    // reload it.
    bool saveAndStamp();

    // Reloads the file when another writer changed it, looking at it at most once per second
    // of wall-clock time. True when it was reloaded (the values may have changed).
    bool refreshIfChanged();
    bool refreshIfChanged (juce::int64 nowMilliseconds);

    static constexpr juce::int64 refreshIntervalMilliseconds = 1000;

private:
    struct DeferredSave;

    bool isOwnFile (const juce::File& file) const;

    // The preferences' texts by id, as a deferred save writes them.
    std::vector<std::pair<juce::String, juce::String>> storedTexts() const;

    void deferSave (const juce::File& file, int delayMilliseconds);

    juce::String fileName;
    juce::String fullPath;
    FileVersion lastSeen;
    juce::int64 lastCheckTime = 0;
    std::shared_ptr<DeferredSave> deferredSave;
};
