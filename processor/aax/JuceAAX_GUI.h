#pragma once

#include "processor/aax/AaxEditorView.h"
#include "processor/aax/AaxEffectGui.h"

#include <memory>

namespace AAXClasses
{
// The user interface of one AAX plug-in instance: while the host shows it, a view holding the
// editor of the processor that the instance's parameter object (JuceAAX_Processor) owns. The
// editor comes from the processor (createEditorIfNeeded), so this layer never names it: the
// plug-in's creation function installs the product's editor.
//
// Threads: the message thread only.
class JuceAAX_GUI : public AaxEffectGui
{
public:
    // The host's creation function.
    static std::unique_ptr<AaxEffectGui> create();

    JuceAAX_GUI() = default;

    // A view still open goes with its editor.
    ~JuceAAX_GUI() override;

    // Parameter objects of another kind give no view.
    void initialise (AaxEffectParameters& parameters) override;

    // Makes the view (once until deleteViewContainer) and puts it in the host's window when
    // there is one.
    void createViewContainer (AaxViewContainer& container) override;
    void deleteViewContainer() override;
    juce::Rectangle<int> getViewSize() const override;

    // The view and its editor while the host shows them; null otherwise.
    AaxEditorView* getView() const noexcept { return view.get(); }
    juce::AudioProcessorEditor* getEditor() const noexcept { return view != nullptr ? view->getEditor() : nullptr; }

private:
    juce::AudioProcessor* processor = nullptr;
    AaxViewContainer* container = nullptr;
    std::unique_ptr<AaxEditorView> view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceAAX_GUI)
};
} // namespace AAXClasses
