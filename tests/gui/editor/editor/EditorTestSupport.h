#pragma once

#include "gui/editor/KestruneVeskZQAudioProcessorEditor.h"
#include "product/KestruneVeskZQAudioProcessor.h"
#include "tests/support/FakeShellPorts.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace juce
{
template <typename ValueType>
void PrintTo (const Rectangle<ValueType>& rectangle, std::ostream* stream)
{
    *stream << rectangle.toString();
}
} // namespace juce

namespace editorTest
{
// A product processor and its editor at an interface scale, with scripted desktop ports.
struct EditorFixture
{
    explicit EditorFixture (float scale = 1.0f)
    {
        processor = std::make_unique<KestruneVeskZQAudioProcessor>();
        makeEditor (scale);
    }

    ~EditorFixture()
    {
        editor.reset();
        processor.reset();
    }

    void makeEditor (float scale = 1.0f)
    {
        editor.reset();
        state().setSetting ("ui_scale", "scale", juce::String (scale, 2));
        editor = std::make_unique<KestruneVeskZQAudioProcessorEditor> (*processor, processor->getSmartOpsOpenFlag(),
                                                                       fakes.ports());
        editor->setUiScale (scale);
    }

    // Frames of the base's tick, which lifts the fade-in curtain by the fourth.
    void tick (int frames = 4)
    {
        for (int i = 0; i < frames; ++i)
            editor->frameTimerCallback();
    }

    // What the frame tick does after a change: the set for the selection, laid out, and the
    // control states.
    void refresh()
    {
        editor->switchControlSet (editor->controlSetForSelection(), true);
        editor->markControlStatesDirty();
        editor->updateControlStates();
    }

    float normalised (int index) { return state().getNormalisedValue (index); }

    StateController& state() { return processor->getStateController(); }

    // Sets a parameter and mirrors it into its button, as the frame tick does.
    void setBandToggle (int band, int kind, bool on)
    {
        processor->setParameterFromEditor (BandControls::parameterIndex (band, kind), on ? 1.0f : 0.0f);
        auto& controls = editor->getBand (band);
        auto& button = kind == BandControls::selected ? controls.selectionButton : controls.activeButton;
        button.setToggleState (on, juce::dontSendNotification);
    }

    // Wideband mode: WB lit, split off.
    void setWideband (int band, bool on)
    {
        processor->setParameterFromEditor (BandControls::parameterIndex (band, BandControls::dynSplit),
                                           on ? 0.0f : 1.0f);
        editor->getBand (band).widebandButton.setToggleState (on, juce::dontSendNotification);
    }

    // Sets a mode parameter to its integer value.
    void setMode (int index, int value)
    {
        auto& parameter = state().getManager().getParameter (index);
        processor->setParameterFromEditor (index, parameter.convertToNormalised ((double) value));
    }

    kzvtest::FakeShellPorts fakes;
    std::unique_ptr<KestruneVeskZQAudioProcessor> processor;
    std::unique_ptr<KestruneVeskZQAudioProcessorEditor> editor;
};
} // namespace editorTest
