/*
 * Turns what the user does in the editor into calls on the state controller and the processor.
 * Buttons, action messages and menu results each have a map from source to handler;
 * addDispatchEntries must fill these before the listener callbacks look anything up, and a source
 * without an entry is ignored. Commands change the state controller first and tell the host
 * afterwards, so that the host is notified of the new state. Slider drags and wheel steps are
 * bracketed by begin and end calls, tracked in draggedParameters and wheelStepDepth.
 */
#include "gui/shell/editor/KestruneEditor.h"

#include "gui/shell/editor/EditorIds.h"
#include "gui/toolkit/widgets/BetterSlider.h"

#include <algorithm>

// Every toolbar button, action message and menu id that does something, and what it does.
// Features add their entries here; the help, settings, dialog and overlay entries come with
// those features.
void KestruneEditor::addDispatchEntries()
{
    // The handlers capture this, so they may run only while the editor lives.
    onButton (undoButton, [this] { undo(); });
    onButton (redoButton, [this] { redo(); });
    onButton (previousPresetButton, [this] { selectPreviousPreset(); });
    onButton (nextPresetButton, [this] { selectNextPreset(); });

    // The state button on show names the state selected; clicking it selects the other.
    onButton (stateAButton, [this] { selectAbState (true); });
    onButton (stateBButton, [this] { selectAbState (false); });
    onButton (copyAtoBButton, [this] { copyAbState (true); });
    onButton (copyBtoAButton, [this] { copyAbState (false); });
    onButton (editionButton, [this] { openProductPage(); });

    onAction (EditorAction::downloadUpdate, [this] { openProductPage(); });

    onMenuResult (EditorMenuId::revertPreset, [this] { revertCurrentPreset(); });
    onMenuResult (EditorMenuId::copyState, [this] { copyStateToClipboard(); });
    onMenuResult (EditorMenuId::pasteState, [this] { pasteStateFromClipboard(); });
    onMenuResult (EditorMenuId::scale100, [this] { setUiScale (1.0f); });
    onMenuResult (EditorMenuId::scale125, [this] { setUiScale (1.25f); });
    onMenuResult (EditorMenuId::scale150, [this] { setUiScale (1.5f); });

    addOverlayDispatchEntries();
    addSettingsDispatchEntries();
}

void KestruneEditor::onButton (juce::Button& button, std::function<void()> handler)
{
    // The button's address is the key, and registering the same button again replaces its earlier
    // handler.
    buttonHandlers[&button] = std::move (handler);
}

void KestruneEditor::onAction (const juce::String& message, std::function<void()> handler)
{
    actionHandlers[message] = std::move (handler);
}

void KestruneEditor::onMenuResult (int id, std::function<void()> handler)
{
    menuHandlers[id] = std::move (handler);
}

//==============================================================================
void KestruneEditor::buttonClicked (juce::Button* button)
{
    if (const auto entry = buttonHandlers.find (button); entry != buttonHandlers.end())
        entry->second();
}

void KestruneEditor::actionListenerCallback (const juce::String& message)
{
    if (const auto entry = actionHandlers.find (message); entry != actionHandlers.end())
        entry->second();
}

void KestruneEditor::handleMenuResult (int id)
{
    if (const auto entry = menuHandlers.find (id); entry != menuHandlers.end())
        entry->second();
}

void KestruneEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Each closes only what sent it: a banner's time-out, help mode's end or another
    // instance's news is no answer to the dialog.
    if (source == nullptr)
        return;

    // Sources are compared by address. Without the null check above, a null source would equal the
    // get() of a banner that does not exist.
    if (source == infoBanner.get())
        closeInfoBanner();
    else if (source == helpOverlay.get())
        closeHelpOverlay();
    else if (source == dialogOverlay)
        closeDialog();
}

void KestruneEditor::comboBoxChanged (juce::ComboBox* box)
{
    // Id 0 is JUCE's value for no selection, so there is no preset to load.
    if (box != &presetComboBox || box->getSelectedId() == 0)
        return;

    // Item ids are the preset index plus one, because JUCE reserves 0: id 1 selects preset 0.
    stateController.selectPresetIfValid (box->getSelectedId() - 1);
    kestruneProcessor.notifyHostOfChangedParameters();
    kestruneProcessor.refreshHostDisplay();
}

bool KestruneEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The whole modifier set must equal Ctrl, so Ctrl+Shift+C is passed on. Mouse buttons are
    // masked out first, so a held one does not block the shortcut.
    if (key.getModifiers().withoutMouseButtons() != juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))
        return false;

    // Lower-casing lets a key code of either 'C' or 'c' match.
    const auto character = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());

    if (character == 'c')
        copyStateToClipboard();
    else if (character == 'v')
        pasteStateFromClipboard();
    else
        return false;

    // The key counts as used even when the paste found nothing to apply.
    return true;
}

//==============================================================================
void KestruneEditor::sliderValueChanged (juce::Slider* slider)
{
    // Sliders of another type, or with a negative parameter index, are bound to no parameter and
    // change nothing here.
    if (auto* bound = dynamic_cast<BetterSlider*> (slider); bound != nullptr && bound->getParameterIndex() >= 0)
        kestruneProcessor.setParameterFromEditor (bound->getParameterIndex(), (float) bound->getValue());
}

void KestruneEditor::sliderDragStarted (juce::Slider* slider)
{
    // Set for every slider, including those bound to no parameter.
    sliderDragActive = true;

    if (auto* bound = dynamic_cast<BetterSlider*> (slider); bound != nullptr && bound->getParameterIndex() >= 0)
    {
        const int index = bound->getParameterIndex();
        // The host's gesture opens first and closes last, so the state controller's gesture lies
        // inside it.
        kestruneProcessor.beginHostGesture (index);
        stateController.beginParameterGesture (index);
        // Remembered so that endOpenGestures can close the gesture if the drag's end has not come
        // by then.
        draggedParameters.push_back (index);
    }
}

void KestruneEditor::sliderDragEnded (juce::Slider* slider)
{
    sliderDragActive = false;

    if (auto* bound = dynamic_cast<BetterSlider*> (slider); bound != nullptr && bound->getParameterIndex() >= 0)
    {
        const auto open = std::find (draggedParameters.begin(), draggedParameters.end(), bound->getParameterIndex());

        // A gesture is ended once: the editor's end may have closed it already.
        if (open == draggedParameters.end())
            return;

        // Taken off the list before the end calls, so a repeated end for this parameter finds
        // nothing open.
        draggedParameters.erase (open);
        stateController.endParameterGesture (bound->getParameterIndex());
        kestruneProcessor.endHostGesture (bound->getParameterIndex());
    }
}

void KestruneEditor::sliderWheelStepBegins (BetterSlider& slider)
{
    beginWheelStep (&slider);
}

void KestruneEditor::sliderWheelStepEnds (BetterSlider&)
{
    endWheelStep();
}

void KestruneEditor::sliderWheelLeft (BetterSlider& slider)
{
    endWheelRun (&slider);
}

void KestruneEditor::beginWheelStep (const void* control)
{
    // Steps may nest, and only the outermost creates wheelStep. For begin, begin, end, end the
    // depth goes 1, 2, 1, 0: the object is made at the first call and reset at the last.
    if (wheelStepDepth++ > 0)
        return;

    wheelStep.emplace (kestruneProcessor, control, wheelRunTimer.now());
    wheelRunTimer.stepped();
}

void KestruneEditor::endWheelStep()
{
    // An end without a begin leaves the depth at 0 rather than taking it negative, which would
    // upset the next step.
    if (wheelStepDepth > 0 && --wheelStepDepth == 0)
        wheelStep.reset();
}

void KestruneEditor::endOpenGestures()
{
    // The calls in this loop must not add to or erase from draggedParameters, which would
    // invalidate the iteration.
    for (const int index : draggedParameters)
    {
        stateController.endParameterGesture (index);
        kestruneProcessor.endHostGesture (index);
    }

    // With the list empty, a drag end that arrives later returns early and does not end the
    // gesture twice.
    draggedParameters.clear();
    sliderDragActive = false;
}

//==============================================================================
void KestruneEditor::undo()
{
    // False means there was no step to undo, so the host is not told of a change.
    if (! stateController.undo())
        return;

    kestruneProcessor.notifyHostOfChangedParameters();
    kestruneProcessor.refreshHostDisplay();
}

void KestruneEditor::redo()
{
    if (! stateController.redo())
        return;

    kestruneProcessor.notifyHostOfChangedParameters();
    kestruneProcessor.refreshHostDisplay();
}

void KestruneEditor::selectPreviousPreset()
{
    // Records nothing, and keeps the redo steps, when there is no preset before the current.
    if (! stateController.selectPreviousPreset())
        return;

    kestruneProcessor.notifyHostOfChangedParameters();
    kestruneProcessor.refreshHostDisplay();
}

void KestruneEditor::selectNextPreset()
{
    if (! stateController.selectNextPreset())
        return;

    kestruneProcessor.notifyHostOfChangedParameters();
    kestruneProcessor.refreshHostDisplay();
}

void KestruneEditor::selectAbState (bool useB)
{
    if (useB)
        stateController.selectB();
    else
        stateController.selectA();

    // Unlike a preset change, this reports the parameters without refreshing the host's display.
    kestruneProcessor.notifyHostOfChangedParameters();
}

void KestruneEditor::copyAbState (bool aToB)
{
    if (aToB)
        stateController.copyAtoB();
    else
        stateController.copyBtoA();

    kestruneProcessor.notifyHostOfChangedParameters();
}

void KestruneEditor::revertCurrentPreset()
{
    // No result is tested here, so the host is notified whether or not the revert changed a value.
    stateController.revertCurrentPreset();
    kestruneProcessor.notifyHostOfChangedParameters();
    kestruneProcessor.refreshHostDisplay();
}
