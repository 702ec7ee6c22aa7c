#pragma once

#include "gui/smartops/SmartActionComponent.h"
#include "tests/smartops/LearnControllerTestSupport.h"
#include "tests/support/FakeShellPorts.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace panelTest
{
// The product's parameter values as a list.
inline std::vector<double> valuesOf (StateController& state)
{
    std::vector<double> values;

    for (int i = 0; i < state.getNumParameters(); ++i)
        values.push_back (state.getValue (i));

    return values;
}

// A folder of its own below the temporary folder, removed with the object.
struct TemporaryFolder
{
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder = kzvtest::scratchFolder().getNonexistentChildFile ("kzv-panel", "", false);
};

// Writes seconds of pink noise as a 16-bit stereo WAV file.
inline bool writeNoiseFile (const juce::File& file, double seconds = 1.0, double rate = 44100.0)
{
    file.deleteFile();
    const auto signal = learnTest::pinkNoise (2, (int) (seconds * rate), 11, 0.2);
    juce::AudioBuffer<float> buffer (2, (int) signal[0].size());

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (float) signal[(size_t) c][(size_t) i]);

    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, 2, 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// A product processor with learned pink noise and recording writers, a panel over its
// controller and state controller, and scripted ports.
struct PanelFixture
{
    explicit PanelFixture (bool learn = true)
    {
        // The settings file is the process's: no history of an earlier test.
        state().setSetting ("reference_history", "files", {});
        controller().setResultWriters (writers);

        if (learn)
            learnTest::learnSignal (*processor, learnTest::pinkNoise (2, 2 * 48000, 5));

        makePanel();
    }

    ~PanelFixture()
    {
        panel.reset();
        controller().cancelOperation();
    }

    void makePanel()
    {
        panel = std::make_unique<SmartActionComponent> (&controller(), &state(), fakes.ports());
        panel->setSize (383, 700);
    }

    KestruneTemplateLearnController& controller() { return processor->getLearnController(); }
    StateController& state() { return processor->getStateController(); }

    // Waits until no request waits or runs.
    bool waitForOperations()
    {
        return learnTest::waitFor ([this] { return ! controller().isBusy(); });
    }

    // Pink noise as reference, then the operation, whose preview has run.
    void previewOperation (int operation)
    {
        SmartActionComponent::handleMenuResult (SmartActionComponent::pinkNoise, panel.get());
        SmartActionComponent::handleMenuResult (SmartActionComponent::firstOperation + operation, panel.get());
        ASSERT_TRUE (waitForOperations());
    }

    std::unique_ptr<KestruneVeskZQAudioProcessor> processor = learnTest::makeProcessor();
    std::shared_ptr<learnTest::RecordingWriters> writers = std::make_shared<learnTest::RecordingWriters>();
    kzvtest::FakeShellPorts fakes;
    std::unique_ptr<SmartActionComponent> panel;
};

// What a preview writes: band I at +3 dB and 1 kHz.
constexpr const char* previewFragment = "<KZVVeskZQ bandGain_1=\"3.00\" bandFreq_1=\"1000.00\"/>";
constexpr int gain1 = ProductParam::bandIndex (0, ProductParam::bandGain);
constexpr int frequency1 = ProductParam::bandIndex (0, ProductParam::bandFreq);

// The items of a menu, submenus included, in order.
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled;
    bool ticked;
};

inline std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();

        if (item.itemID != 0)
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }

    return items;
}

inline const MenuItem* findItem (const std::vector<MenuItem>& items, int id)
{
    for (const auto& item : items)
        if (item.id == id)
            return &item;

    return nullptr;
}
} // namespace panelTest
