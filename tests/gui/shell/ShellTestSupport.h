#pragma once

#include "gui/shell/editor/KestruneEditor.h"
#include "product/KestruneVeskZQAudioProcessor.h"
#include "tests/support/FakeShellPorts.h"

#include <functional>
#include <map>
#include <memory>
#include <ostream>

namespace juce
{
// Rectangles and colours in failure messages.
template <typename ValueType>
void PrintTo (const Rectangle<ValueType>& rectangle, std::ostream* stream)
{
    *stream << rectangle.toString();
}

inline void PrintTo (const Colour& colour, std::ostream* stream)
{
    *stream << colour.toDisplayString (true);
}
} // namespace juce

namespace shellTest
{
// The editor base with its protected parts in reach of the tests. Ticks of its own clock are
// counted and, unless runsClockTicks is set, not run, so that logic tests run every tick
// themselves with tick().
class TestEditor : public KestruneEditor
{
public:
    using KestruneEditor::KestruneEditor;
    ~TestEditor() override;

    // The base tick, as a clock tick would run it.
    void tick() { KestruneEditor::frameTimerCallback(); }
    void tick (int frames)
    {
        for (int i = 0; i < frames; ++i)
            tick();
    }

    void frameTimerCallback() override;
    void handleMenuResult (int id) override;
    void applySliderMouseSettings (bool linear, int sensitivity, int incrementMode) override;

    // Every call of applySliderMouseSettings: linear, sensitivity, increment mode.
    struct SliderSettings
    {
        bool linear;
        int sensitivity;
        int incrementMode;
    };

    std::vector<SliderSettings> sliderSettingsApplied;

    bool runsClockTicks = false;
    // A clock tick looks whether the editor can be seen before the base's tick runs, as product
    // editors do to skip their frame work.
    bool looksBeforeTick = false;
    int clockTicks = 0;
    std::vector<int> menuResults;

    // Runs inside a clock tick, after the count (may delete the editor).
    std::function<void()> onClockTick;

    void stopClock() { timerThread->stop (5000); }
    void pauseClock (bool paused) { timerThread->setPaused (paused); }
    bool isClockRunning() const { return timerThread->isThreadRunning(); }

    using KestruneEditor::bannerClosesOnRestart;
    using KestruneEditor::contextMenuLookAndFeel;
    using KestruneEditor::copyAtoBButton;
    using KestruneEditor::copyBtoAButton;
    using KestruneEditor::curtain;
    using KestruneEditor::editionButton;
    using KestruneEditor::frameCounter;
    using KestruneEditor::helpButton;
    using KestruneEditor::latestVersion;
    using KestruneEditor::nextPresetButton;
    using KestruneEditor::overlayLookAndFeel;
    using KestruneEditor::parameterComponents;
    using KestruneEditor::presetComboBox;
    using KestruneEditor::previousPresetButton;
    using KestruneEditor::redoButton;
    using KestruneEditor::registeredSliders;
    using KestruneEditor::settingsButton;
    using KestruneEditor::sliderDragActive;
    using KestruneEditor::sliderSettingsDirty;
    using KestruneEditor::stateAButton;
    using KestruneEditor::stateBButton;
    using KestruneEditor::symbolLookAndFeel;
    using KestruneEditor::toolbarLeftInset;
    using KestruneEditor::toolbarLookAndFeel;
    using KestruneEditor::toolbarRightInset;
    using KestruneEditor::tooltipWindow;
    using KestruneEditor::undoButton;
    using KestruneEditor::updateAvailable;
    using KestruneEditor::updateBannerPhase;

    // The clock ticks that reached each editor, by serial; kept after the editor is gone, so
    // that a late tick would show.
    static std::map<std::uint64_t, int>& ticksBySerial();
};

// The product processor with the editor base as its editor, opened by the framework's
// createEditorIfNeeded; its editor reaches the desktop only through scripted ports.
class EditorTestProcessor : public KestruneVeskZQAudioProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override;

    // The editor open now, or nullptr.
    TestEditor* editor() const { return dynamic_cast<TestEditor*> (getActiveEditor()); }

    // A latency change as the processor raises it for the editor.
    void raiseLatencyNotice (int samples)
    {
        requestedLatency = samples;
        latencyChangePending = true;
    }

    kzvtest::FakeShellPorts fakes;
};

// Sets the wrapper type that processors created while it lives take.
class ScopedWrapperType
{
public:
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type);
    ~ScopedWrapperType();

private:
    const juce::AudioProcessor::WrapperType previous;
};

// A processor and its editor, closed and destroyed in that order.
class EditorFixture
{
public:
    explicit EditorFixture (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Undefined);
    ~EditorFixture();

    EditorTestProcessor& processor() { return *testProcessor; }
    StateController& state() { return testProcessor->getStateController(); }
    kzvtest::FakeShellPorts& fakes() { return testProcessor->fakes; }

    // Opens the editor (createEditorIfNeeded) and returns it.
    TestEditor& open();
    TestEditor& editor() { return *testProcessor->editor(); }
    void close();

    // A setting of the product's settings file.
    juce::String setting (const juce::String& section, const juce::String& key);
    void setSetting (const juce::String& section, const juce::String& key, const juce::String& value);

private:
    std::unique_ptr<EditorTestProcessor> testProcessor;
};

// Waits, without handling messages, until the condition holds or the time-out passes; true
// when it held.
bool waitWithoutPumping (const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

// The threads of this process.
int countThreads();
} // namespace shellTest
