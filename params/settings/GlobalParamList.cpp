#include "params/settings/GlobalParamList.h"

#include "params/kinds/DiscreteParameter.h"
#include "params/settings/AppDataPath.h"
#include "params/settings/XmlFiles.h"

namespace
{
constexpr auto rootName = "Kestrune";
} // namespace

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

    if (file == juce::File()
        || (! file.getParentDirectory().isDirectory() && ! file.getParentDirectory().createDirectory()))
        return false;

    // From the read to the rename: another instance's preference or another program's element
    // written meanwhile is never lost.
    const auto folderLock = lockFolderOf (file);

    if (! folderLock.isLocked())
        return false;

    auto update = readXmlFileForUpdate (file, rootName, true);

    if (update.root == nullptr)
        return false;

    writeXml (*update.root);

    FileVersion written;

    if (! writeXmlFile (*update.root, file, &written, update.replaced))
        return false;

    if (isOwnFile (file))
        lastSeen = written;

    return true;
}

void GlobalParamList::writeXml (juce::XmlElement& root) const
{
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& preference = getParameter (i);

        if ((preference.getStyle() & ParameterStyle::notStored) != 0)
            continue;

        auto* element = findChildElement (root, preference.getId());

        if (element != nullptr)
            element->deleteAllTextElements();
        else
            element = root.createNewChildElement (preference.getId());

        element->addTextElement (preference.getText());
    }
}

bool GlobalParamList::saveAndStamp()
{
    return save (fileName);
}

void GlobalParamList::refreshIfChanged()
{
    refreshIfChanged (juce::Time::currentTimeMillis());
}

void GlobalParamList::refreshIfChanged (juce::int64 nowMilliseconds)
{
    // A clock set back counts as time gone by, so checks never stall until it catches up.
    if (nowMilliseconds >= lastCheckTime && nowMilliseconds - lastCheckTime < refreshIntervalMilliseconds)
        return;

    lastCheckTime = nowMilliseconds;

    if (lastSeen.differsFromDisk (juce::File (fullPath)))
        load (fileName);
}
