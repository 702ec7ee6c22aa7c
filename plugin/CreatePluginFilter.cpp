#include "gui/editor/ProductEditorFactory.h"
#include "product/KestruneVeskZQAudioProcessor.h"

// The one creation function every plug-in wrapper calls, once per plug-in instance; the wrapper
// owns what it returns. The plug-in links the editor, so it installs the editor's factory first.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    installProductEditor();
    return new KestruneVeskZQAudioProcessor();
}
