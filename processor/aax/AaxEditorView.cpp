/*
 * Owns the processor's editor as its child and follows the editor's size, keeping the last
 * accepted bounds to fall back on.
 */
#include "processor/aax/AaxEditorView.h"

AaxEditorView::AaxEditorView (juce::AudioProcessor& processor, SizeRequest request) : requestSize (std::move (request))
{
    setOpaque (true);
    editor.reset (processor.createEditorIfNeeded());

    if (editor == nullptr)
        return;

    // The editor's initial size counts as accepted without asking the host.
    lastAcceptedBounds = editor->getLocalBounds();
    setSize (lastAcceptedBounds.getWidth(), lastAcceptedBounds.getHeight());
    addAndMakeVisible (*editor);
}

AaxEditorView::~AaxEditorView()
{
    editor.reset();
}

void AaxEditorView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void AaxEditorView::childBoundsChanged (juce::Component* child)
{
    if (child != editor.get() || restoringSize)
        return;

    // Dropping the position means an editor that only moves requests nothing.
    const auto wanted = editor->getBounds().withPosition (0, 0);

    if (wanted == lastAcceptedBounds)
        return;

    // Without a request function, any new size is accepted.
    if (requestSize == nullptr || requestSize (wanted.getWidth(), wanted.getHeight()))
    {
        lastAcceptedBounds = wanted;
        setSize (wanted.getWidth(), wanted.getHeight());
        return;
    }

    // The host keeps its window as it is: so does the editor.
    const juce::ScopedValueSetter<bool> restoring (restoringSize, true);
    // This re-enters childBoundsChanged, which returns at once while restoringSize is set.
    editor->setBounds (lastAcceptedBounds);
}
