/*
 * Creates the processor while the framework's wrapper settings say AAX. A scope object makes those
 * settings and undoes them when it is destroyed, also if the creation throws.
 */
#include "processor/aax/AaxPlugInInstance.h"

namespace
{
class ScopedAaxAnnouncement
{
public:
    // The initialiser saves the old wrapper type before the body overwrites it.
    ScopedAaxAnnouncement() : previousLoadedAs (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_AAX;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    }

    ~ScopedAaxAnnouncement()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previousLoadedAs;
    }

private:
    const juce::AudioProcessor::WrapperType previousLoadedAs;

    JUCE_DECLARE_NON_COPYABLE (ScopedAaxAnnouncement)
};
} // namespace

std::unique_ptr<juce::AudioProcessor> createAaxPlugInInstance()
{
    // Has to be a named object: a temporary would be destroyed before createPluginFilter runs.
    const ScopedAaxAnnouncement announcement;
    std::unique_ptr<juce::AudioProcessor> instance (createPluginFilter());

    jassert (instance != nullptr && instance->wrapperType == juce::AudioProcessor::wrapperType_AAX);
    return instance;
}
