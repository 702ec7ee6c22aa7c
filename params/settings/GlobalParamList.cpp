#include "params/settings/GlobalParamList.h"

#include "params/kinds/DiscreteParameter.h"
#include "params/settings/AppDataPath.h"
#include "params/settings/DeferredWrites.h"
#include "params/settings/ProcessSettings.h"
#include "params/settings/XmlFiles.h"
#include "platform/DataFolder.h"

#include <mutex>
#include <optional>
#include <utility>

namespace
{
constexpr auto rootName = "Kestrune";

using PreferenceTexts = std::vector<std::pair<juce::String, juce::String>>;

// Puts each text into the first child element named by its id (replacing its text, keeping its
// child elements), else into a new last child.
void putTexts (juce::XmlElement& root, const PreferenceTexts& texts)
{
    for (const auto& [id, text] : texts)
    {
        auto* element = findChildElement (root, id);

        if (element != nullptr)
            element->deleteAllTextElements();
        else
            element = root.createNewChildElement (id);

        element->addTextElement (text);
    }
}

enum class SaveResult
{
    written,
    busy,  // another writer keeps the folder
    failed // nothing was written
};

// The preferences into the file, keeping everything else it holds: under the data folder's lock,
// had within waitMilliseconds, from the read to the rename, so that another instance's
// preference or another program's element written meanwhile is never lost.
SaveResult writeTexts (const juce::File& file, const PreferenceTexts& texts, int waitMilliseconds, FileVersion& written)
{
    if (file == juce::File() || ! platform::createPrivateFolder (file.getParentDirectory()))
        return SaveResult::failed;

    const auto folderLock = lockFolderOf (file, waitMilliseconds);

    if (! folderLock.isLocked())
        return SaveResult::busy;

    auto update = readXmlFileForUpdate (file, rootName, true);

    if (update.root == nullptr)
        return SaveResult::failed;

    putTexts (*update.root, texts);
    return writeXmlFile (*update.root, file, &written, update.replaced) ? SaveResult::written : SaveResult::failed;
}

juce::String deferredSaveKey (const juce::File& file)
{
    return "preferences:" + file.getFullPathName();
}
} // namespace

// What a deferred save wrote, for the list that handed it on (which may be gone by then).
struct GlobalParamList::DeferredSave
{
    std::mutex mutex;
    std::optional<FileVersion> written;
};

GlobalParamList::GlobalParamList() : ParamList (preferenceCount)
{
    const auto choice = [this] (int index, const char* id, int maximum, int defaultValue, const char* texts) {
        setParameter (index, new DiscreteParameter (id, "", "", 0, maximum, defaultValue, texts, 0));
    };

    choice (sliderMode, "sliderMode", 1, 0, "velocity|linear");
    setParameter (mouseSensitivity, new DiscreteParameter ("mouseSensitivity", "", "", 1, 200, 100, "", 0));
    choice (useOpenGL, "useOpenGL", 1, 0, "no|yes");
    choice (checkForUpdate, "checkForUpdate", 1, 0, "no|yes");
    choice (showUpdateNotifications, "showUpdateNotifications", 1, 0, "no|yes");
    choice (cacheAnalysedAudioFiles, "cacheAnalyzedAudioFiles", 1, 0, "no|yes");
    choice (randomId, "id", 100000000, juce::Random().nextInt (100000000), "");
}

bool GlobalParamList::isOwnFile (const juce::File& file) const
{
    return fullPath.isNotEmpty() && file.getFullPathName() == fullPath;
}

void GlobalParamList::setFileName (const juce::String& name)
{
    fileName = name;
    fullPath = makeAppDataPath (name);
    load (name);
}

void GlobalParamList::load (const juce::String& name)
{
    const juce::File file (makeAppDataPath (name));
    auto content = readXmlFile (file);

    if (content.status == XmlFileContent::Status::missing)
    {
        save (name);
        return;
    }

    if (content.status == XmlFileContent::Status::parsed && tagNameMatches (*content.root, rootName))
        applyXml (*content.root);

    if (isOwnFile (file))
        lastSeen = content.version;
}

void GlobalParamList::applyXml (const juce::XmlElement& root)
{
    for (int i = 0; i < getNumParameters(); ++i)
    {
        auto& preference = getParameter (i);

        if (const auto* element = findChildElement (root, preference.getId()))
        {
            // The value read is set as it is, not through its normalised position, whose
            // float precision would move an id of eight digits.
            double value = 0.0;

            if (preference.textToValue (element->getAllSubText(), value))
                preference.setValue (juce::jlimit (preference.getMinimum(), preference.getMaximum(), value), true);
        }
    }
}

bool GlobalParamList::save (const juce::String& name)
{
    const juce::File file (makeAppDataPath (name));

    // A save that waits holds older values: this one takes its place.
    if (DeferredWrites::shared().isScheduled (deferredSaveKey (file)))
    {
        deferSave (file, 0);
        return true;
    }

    // Tried, never waited for: the callers are a host creating an instance and the editor.
    FileVersion written;

    switch (writeTexts (file, storedTexts(), 0, written))
    {
        case SaveResult::written:
            if (isOwnFile (file))
                lastSeen = written;

            return true;

        case SaveResult::busy:
            deferSave (file, 0);
            return true;

        case SaveResult::failed:
            break;
    }

    return false;
}

void GlobalParamList::saveWhenQuiet()
{
    deferSave (juce::File (fullPath), ProcessSettings::quietMilliseconds);
}

void GlobalParamList::saveHeldSoon()
{
    const juce::File file (fullPath);

    if (DeferredWrites::shared().isScheduled (deferredSaveKey (file)))
        deferSave (file, 0);
}

void GlobalParamList::deferSave (const juce::File& file, int delayMilliseconds)
{
    if (file == juce::File())
        return;

    if (deferredSave == nullptr)
        deferredSave = std::make_shared<DeferredSave>();

    DeferredWrites::shared().schedule (
        deferredSaveKey (file),
        [file, texts = storedTexts(), saved = deferredSave] (int waitMilliseconds) {
            FileVersion written;

            if (writeTexts (file, texts, waitMilliseconds, written) != SaveResult::written)
                return DeferredWrites::Outcome::retry;

            const std::lock_guard<std::mutex> guard (saved->mutex);
            saved->written = written;
            return DeferredWrites::Outcome::done;
        },
        delayMilliseconds);
}

PreferenceTexts GlobalParamList::storedTexts() const
{
    PreferenceTexts texts;

    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& preference = getParameter (i);

        if ((preference.getStyle() & ParameterStyle::notStored) == 0)
            texts.emplace_back (preference.getId(), preference.getText());
    }

    return texts;
}

void GlobalParamList::writeXml (juce::XmlElement& root) const
{
    putTexts (root, storedTexts());
}

bool GlobalParamList::saveAndStamp()
{
    return save (fileName);
}

bool GlobalParamList::refreshIfChanged()
{
    return refreshIfChanged (juce::Time::currentTimeMillis());
}

bool GlobalParamList::refreshIfChanged (juce::int64 nowMilliseconds)
{
    // A clock set back counts as time gone by, so checks never stall until it catches up.
    if (nowMilliseconds >= lastCheckTime && nowMilliseconds - lastCheckTime < refreshIntervalMilliseconds)
        return false;

    lastCheckTime = nowMilliseconds;

    // A save made for the list on the deferred writes' thread is the list's own write.
    if (deferredSave != nullptr)
    {
        const std::lock_guard<std::mutex> guard (deferredSave->mutex);

        if (deferredSave->written.has_value())
            lastSeen = *std::exchange (deferredSave->written, std::nullopt);
    }

    // Until a save that waits is made, the values it will write stand.
    if (DeferredWrites::shared().isScheduled (deferredSaveKey (juce::File (fullPath))))
        return false;

    if (! lastSeen.differsFromDisk (juce::File (fullPath)))
        return false;

    load (fileName);
    return true;
}
