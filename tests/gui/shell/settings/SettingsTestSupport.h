#pragma once

#include "gui/shell/settings/SettingsOverlay.h"
#include "tests/gui/shell/ShellTestSupport.h"

#include <memory>
#include <vector>

namespace shellTest
{
// The messages an overlay sends, in order.
struct ActionLog : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.push_back (message); }
    std::vector<juce::String> messages;
};

// A settings overlay on a fixture's processor and scripted ports, without an editor.
inline std::unique_ptr<SettingsOverlay>
makeSettingsOverlay (EditorFixture& fixture, juce::AudioProcessor::WrapperType type, bool updateAvailable = false)
{
    return std::make_unique<SettingsOverlay> (
        "SETTINGS", type, fixture.state(), fixture.fakes().ports(), [updateAvailable] { return updateAvailable; },
        LocalDataJob::of (fixture.processor()));
}

// The maker's data folder of this test's home.
juce::File dataFolder();
} // namespace shellTest
