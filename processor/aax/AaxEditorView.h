#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// What an AAX host shows of one instance: the processor's editor, at the editor's size. When
// the editor changes its size, the host is asked for the new one; a size the host refuses
// puts the editor back to the last size it accepted.
//
// Threads: the message thread only.
class AaxEditorView : public juce::Component
{
public:
    // Asks the host for a view size (width, height); false when the host refuses it.
    using SizeRequest = std::function<bool (int, int)>;

    // The processor's editor (createEditorIfNeeded): for the product, the editor that the
    // plug-in's creation function installed. Without one the view is empty.
    AaxEditorView (juce::AudioProcessor& processor, SizeRequest requestSize);

    // The editor goes first (it tells the processor, which then has no active editor).
    ~AaxEditorView() override;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    void paint (juce::Graphics&) override;
    void childBoundsChanged (juce::Component* child) override;

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    SizeRequest requestSize;
    juce::Rectangle<int> lastAcceptedBounds;
    bool restoringSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AaxEditorView)
};
