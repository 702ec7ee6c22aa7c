#include "gui/shell/editor/KestruneEditor.h"

#include "gui/shell/editor/EditorIds.h"
#include "gui/toolkit/widgets/BetterSlider.h"
#include "platform/NumberText.h"

#include <cmath>

float KestruneEditor::parseScaleText (const juce::String& text)
{
    const auto number = platform::parseLeadingNumber (text.replaceCharacter (',', '.'));
    return number.has_value() ? (float) number->value : 0.0f;
}

//==============================================================================
juce::PopupMenu KestruneEditor::buildContextMenu (const juce::PopupMenu& productItems)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&contextMenuLookAndFeel);

    for (juce::PopupMenu::MenuItemIterator item (productItems); item.next();)
        menu.addItem (item.getItem());

    menu.addSectionHeader ("User Interface Scale");
    menu.addItem (EditorMenuId::scale100, "100%", true, uiScale == 1.0f);
    menu.addItem (EditorMenuId::scale125, "125%", true, uiScale == 1.25f);
    menu.addItem (EditorMenuId::scale150, "150%", true, uiScale == 1.5f);

    menu.addSeparator();
    menu.addItem (EditorMenuId::renameInstance, "Instance: " + kestruneProcessor.getInstanceName(), true, false);

    menu.addSeparator();
    menu.addItem (EditorMenuId::copyState, "Copy State (Ctrl+C)");
    menu.addItem (EditorMenuId::pasteState, "Paste State (Ctrl+V)");
    menu.addItem (EditorMenuId::shareState, "Share State...");
    return menu;
}

void KestruneEditor::showContextMenu (const juce::MouseEvent& event, const juce::PopupMenu& productItems)
{
    const auto position = event.getScreenPosition();

    buildContextMenu (productItems)
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ position.x, position.y, 0, 0 }),
                        juce::ModalCallbackFunction::forComponent (menuResultCallback, this));
}

void KestruneEditor::menuResultCallback (int result, KestruneEditor* editor)
{
    // The framework passes null once the editor is gone.
    if (editor != nullptr)
        editor->handleMenuResult (result);
}

//==============================================================================
void KestruneEditor::setUiScale (float scale)
{
    if (scale == 1.25f)
    {
        uiScale = 1.25f;
        toolbarHeight = 35;
    }
    else if (scale == 1.5f)
    {
        uiScale = 1.5f;
        toolbarHeight = 42;
    }
    else
    {
        uiScale = 1.0f;
        toolbarHeight = 28;
    }

    applyUiScale();
    updateSizeForUiScale();
    stateController.setSetting ("ui_scale", "scale", platform::formatFixed (uiScale, 2));

    if (helpOverlay != nullptr)
        helpOverlay->setScale (uiScale);

    if (infoBanner != nullptr)
        infoBanner->setScale (uiScale);

    if (dialog != nullptr)
    {
        dialog->setScale (uiScale);

        if (dialogOverlay != nullptr)
            dialogOverlay->setScale (uiScale);
    }

    repaint();
}

void KestruneEditor::followEditorSizeInHostWindow()
{
    // The framework's VST2 wrapper on Linux hands a new editor size to the host and to its X
    // window but leaves its own component, the window's owner, at the old size; the next update of
    // the window's bounds from that component then puts the window back at the old size, cutting
    // off a larger editor or leaving a smaller one in a black frame. The owner follows here, which
    // also lets the window follow at once.
    auto* owner = getParentComponent();

    if (owner == nullptr || ! owner->isOnDesktop() || owner->getLocalBounds() == getBoundsInParent())
        return;

    if (kestruneProcessor.wrapperType == juce::AudioProcessor::wrapperType_VST)
        owner->setSize (getBoundsInParent().getRight(), getBoundsInParent().getBottom());
}

void KestruneEditor::updateSizeForUiScale()
{
    setSize (scaled (baseWidth), scaled (baseHeight) + toolbarHeight);
}

void KestruneEditor::applyUiScale()
{
    for (auto* scalable : std::initializer_list<juce::ScalableLookAndFeel*> {
             &toolbarLookAndFeel, &stateALookAndFeel, &stateBLookAndFeel, &symbolLookAndFeel, &overlayLookAndFeel,
             &contextMenuLookAndFeel })
        scalable->scale = uiScale;

    for (auto* slider : registeredSliders)
    {
        if (slider->scale == uiScale)
            continue;

        slider->scale = uiScale;
        slider->resized();
    }
}

void KestruneEditor::refreshUiScale()
{
    setUiScale (uiScale);
}

void KestruneEditor::refreshSliderTextBoxes()
{
    // Setting an unchanged text-box style does nothing in this framework: the relayout it
    // would trigger is asked for directly.
    for (auto* slider : registeredSliders)
    {
        slider->repaint();
        slider->lookAndFeelChanged();
    }
}
