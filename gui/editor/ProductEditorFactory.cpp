/*
 * Registers a captureless function that creates a new editor for a processor and hands on the
 * panel flag's pointer unchanged.
 */
#include "gui/editor/ProductEditorFactory.h"

#include "gui/editor/KestruneVeskZQAudioProcessorEditor.h"

void installProductEditor()
{
    KestruneVeskZQAudioProcessor::setEditorFactory (
        [] (KestruneVeskZQAudioProcessor& processor, bool* panelOpenFlag) -> juce::AudioProcessorEditor* {
            return new KestruneVeskZQAudioProcessorEditor (processor, panelOpenFlag);
        });
}
