// Reference files, audio files and their companion reference files, and the history of the
// files used last.

#include "gui/smartops/SmartActionComponent.h"

#include "params/state/StateController.h"
#include "platform/FileStamp.h"
#include "smartops/LearnController.h"

namespace
{
constexpr int historyLength = 16;

juce::String& lastReferenceFolder()
{
    static juce::String folder;
    return folder;
}
} // namespace

juce::String SmartActionComponent::getLastReferenceFolder()
{
    return lastReferenceFolder();
}

void SmartActionComponent::setLastReferenceFolder (const juce::String& folder)
{
    lastReferenceFolder() = folder;
}

juce::String SmartActionComponent::cleanFileName (const juce::String& text)
{
    return text.removeCharacters ("/\\?%*:|\"<>.");
}

juce::File SmartActionComponent::companionFileOf (const juce::File& audioFile, const juce::String& pattern)
{
    return audioFile.getSiblingFile (audioFile.getFileNameWithoutExtension()
                                     + pattern.fromFirstOccurrenceOf ("*", false, false));
}

//==============================================================================
bool SmartActionComponent::loadReference (const juce::String& path)
{
    // A path from the settings file may be anything; only a full path names a file.
    if (! juce::File::isAbsolutePath (path))
    {
        showAlert ("\n" + path);
        return false;
    }

    const juce::File file (path);
    const auto pattern = learnController->getReferenceFilePattern();

    // Case-sensitive: "x.VESKZQREF" is taken for audio.
    if ("*" + file.getFileExtension() == pattern)
    {
        juce::String error;

        if (! learnController->loadReferenceFile (file, &error))
        {
            showAlert (error + "\n" + file.getFileName());
            return false;
        }

        setReferenceName (file.getFileNameWithoutExtension());
        addToReferenceHistory (path);
        return true;
    }

    const auto companion = companionFileOf (file, pattern);
    juce::String error;

    // The companion is used only when it was written after the audio file last changed; its
    // load is tried only then, so a stale companion never replaces the reference.
    if (companion.existsAsFile())
    {
        const auto audioStamp = platform::readFileStamp (file);
        const auto companionStamp = platform::readFileStamp (companion);

        if (audioStamp.exists && audioStamp.writeTimeNanoseconds < companionStamp.writeTimeNanoseconds
            && learnController->loadReferenceFile (companion, &error))
        {
            setReferenceName (file.getFileNameWithoutExtension());
            addToReferenceHistory (path);
            return true;
        }
    }

    // Kept with the controller, which owns the analysis: a later panel names and caches it.
    auto& session = learnController->panelSession;

    if (! learnController->startFileAnalysis (file))
    {
        showAlert (error + "\n" + file.getFileName());
        return false;
    }

    session.analysedFileName = file.getFileNameWithoutExtension();
    session.analysedFilePath = file.getFullPathName();
    session.analysisStopped = false;
    return true;
}

void SmartActionComponent::setReferenceName (const juce::String& name)
{
    showReferenceCurve();
    referenceButton.setButtonText (name);
    learnController->panelSettings.set ("reference_name", name);
    runOperation();
}

void SmartActionComponent::addToReferenceHistory (const juce::String& path)
{
    juce::String value;
    stateController->getSetting ("reference_history", "files", value);

    juce::StringArray entries;
    entries.addTokens (value, "|", "");

    if (path.isNotEmpty())
        entries.insert (0, path);

    entries.removeDuplicates (false);

    for (int i = entries.size(); --i >= 0;)
        if (entries[i].isEmpty() || i >= historyLength || ! juce::File::isAbsolutePath (entries[i])
            || ! juce::File (entries[i]).existsAsFile())
            entries.remove (i);

    stateController->setSetting ("reference_history", "files", entries.joinIntoString ("|"));
}

void SmartActionComponent::loadReferenceHistory()
{
    referenceHistory.clear();
    juce::String value;
    stateController->getSetting ("reference_history", "files", value);

    juce::StringArray entries;
    entries.addTokens (value, "|", "");
    entries.removeDuplicates (false);
    referenceHistory.addArray (entries);
}
