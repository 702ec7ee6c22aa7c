/*
 * Provides the editor, processor and fixture that the shell tests run on. The test editor records
 * timer ticks, menu results and slider settings and passes them on to the real editor, ticks only
 * if asked to. The fixture builds a processor under a chosen wrapper type, which creates test
 * editors wired to the fakes, and takes both down in order.
 */
#include "tests/gui/shell/ShellTestSupport.h"

#include "params/settings/AppDataPath.h"
#include "params/settings/ProcessSettings.h"

namespace shellTest
{
TestEditor::~TestEditor() = default;

std::map<std::uint64_t, int>& TestEditor::ticksBySerial()
{
    // Static and keyed by serial, so the ticks of an editor can still be read after it is deleted.
    static std::map<std::uint64_t, int> ticks;
    return ticks;
}

void TestEditor::frameTimerCallback()
{
    // Counted even when the real tick is switched off below.
    ++clockTicks;
    ++ticksBySerial()[getSerial()];

    if (runsClockTicks)
    {
        if (looksBeforeTick)
            isShownOnScreen();

        KestruneEditor::frameTimerCallback();
    }

    if (onClockTick)
        onClockTick();
}

void TestEditor::handleMenuResult (int id)
{
    menuResults.push_back (id);
    KestruneEditor::handleMenuResult (id);
}

void TestEditor::applySliderMouseSettings (bool linear, int sensitivity, int incrementMode)
{
    sliderSettingsApplied.push_back ({ linear, sensitivity, incrementMode });
    KestruneEditor::applySliderMouseSettings (linear, sensitivity, incrementMode);
}

juce::AudioProcessorEditor* EditorTestProcessor::createEditor()
{
    return new TestEditor (*this, fakes.ports());
}

ScopedWrapperType::ScopedWrapperType (juce::AudioProcessor::WrapperType type)
    : previous (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
}

ScopedWrapperType::~ScopedWrapperType()
{
    // The type for new processors goes back to undefined, and the current wrapper type to what it
    // was before this scope.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
}

namespace
{
int fixturesAlive = 0;
} // namespace

EditorFixture::EditorFixture (juce::AudioProcessor::WrapperType type)
{
    // The first of a test starts from empty settings and preferences, whatever the tests
    // before it in this process stored.
    if (fixturesAlive++ == 0)
    {
        releaseSettingsDocument();
        juce::File (makeAppDataPath (KestruneAudioProcessor::settingsFileName)).deleteFile();
        juce::File (makeAppDataPath (KestruneAudioProcessor::preferencesFileName)).deleteFile();
    }

    // Needed only during construction, as a processor takes its wrapper type when it is created.
    const ScopedWrapperType wrapper (type);
    testProcessor = std::make_unique<EditorTestProcessor>();
}

EditorFixture::~EditorFixture()
{
    // The editor refers to its processor, so it has to go first.
    close();
    testProcessor.reset();
    --fixturesAlive;
}

TestEditor& EditorFixture::open()
{
    testProcessor->createEditorIfNeeded();
    return editor();
}

void EditorFixture::close()
{
    // Does nothing when no editor is open, since deleting a null pointer is allowed.
    delete testProcessor->getActiveEditor();
}

juce::String EditorFixture::setting (const juce::String& section, const juce::String& key)
{
    juce::String value;
    state().getSetting (section, key, value);
    return value;
}

void EditorFixture::setSetting (const juce::String& section, const juce::String& key, const juce::String& value)
{
    state().setSetting (section, key, value);
}

bool waitWithoutPumping (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

int countThreads()
{
    // Linux keeps one directory per thread of the process here.
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}
} // namespace shellTest
