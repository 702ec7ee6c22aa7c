#include "processor/KestruneVeskZQAudioProcessor.h"

namespace
{
constexpr auto firstVersionWithWideGains = "1.3.0";
constexpr double legacyMaxGain = 12.0;
} // namespace

void KestruneVeskZQAudioProcessor::stateRestored (const juce::String& savedVersion)
{
    using namespace ProductParam;

    // A relink the audio thread saw before the restore asked to copy values the restore has
    // replaced.
    for (auto& copies : pendingSidechainCopies)
        copies = 0;

    if (parseVersionNumber (savedVersion) >= parseVersionNumber (firstVersionWithWideGains))
        return;

    for (int band = 0; band < numBands; ++band)
        stateController.setRangeKeepingValue (bandIndex (band, bandGain), -legacyMaxGain, legacyMaxGain, 0.0);

    stateController.setRangeKeepingValue (wideGain, -legacyMaxGain, legacyMaxGain, 0.0);
}
