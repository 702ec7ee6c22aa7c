/*
 * Ties one editor view to the host's view container. initialise takes the processor from the
 * parameter object, createViewContainer builds a view on it and attaches the view to the host's
 * native window, and deleteViewContainer, which the destructor runs too, removes it again.
 * initialise has to come first, because without a processor no view is made.
 */
#include "processor/aax/JuceAAX_GUI.h"

#include "processor/aax/JuceAAX_Processor.h"

namespace AAXClasses
{
std::unique_ptr<AaxEffectGui> JuceAAX_GUI::create()
{
    return std::make_unique<JuceAAX_GUI>();
}

JuceAAX_GUI::~JuceAAX_GUI()
{
    deleteViewContainer();
}

void JuceAAX_GUI::initialise (AaxEffectParameters& parameters)
{
    auto* instance = dynamic_cast<JuceAAX_Processor*> (&parameters);
    processor = instance != nullptr ? &instance->getPluginInstance() : nullptr;
}

void JuceAAX_GUI::createViewContainer (AaxViewContainer& hostContainer)
{
    container = &hostContainer;

    if (processor == nullptr)
        return;

    // A repeated call keeps the existing view. Its callback captures this object and not the
    // container, so resize requests go to the container stored last.
    if (view == nullptr)
        view = std::make_unique<AaxEditorView> (*processor, [this] (int width, int height) {
            // With no container there is nobody to refuse the size, so the request counts as
            // granted.
            return container == nullptr || container->setViewSize (width, height);
        });

    if (auto* window = container->getNativeWindow())
    {
        view->addToDesktop (0, window);
        view->setVisible (true);
    }
}

void JuceAAX_GUI::deleteViewContainer()
{
    view.reset();
    container = nullptr;
}

juce::Rectangle<int> JuceAAX_GUI::getViewSize() const
{
    return view != nullptr ? view->getLocalBounds() : juce::Rectangle<int>();
}
} // namespace AAXClasses
