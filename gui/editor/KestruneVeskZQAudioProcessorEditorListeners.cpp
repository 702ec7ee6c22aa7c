/*
 * Turns clicks, menu choices, mouse moves and the display's gestures into parameter writes and
 * processor commands. Single values go through write or writePlain to setParameterFromEditor; bulk
 * changes (level reset, sort, revert to the preset) are made in the state controller first and the
 * host is told afterwards. Handlers which also have a base version open the host gesture, call the
 * base and then look for their own control. Menus encode the chosen value in the item id, which
 * the result handlers subtract again. Selection, solo and the enabled state of the bands' ON
 * buttons depend on each other, so a change of selection by button refreshes the solo.
 */
#include "gui/editor/KestruneVeskZQAudioProcessorEditor.h"

#include "gui/shell/settings/SettingsOverlay.h"
#include "params/model/ParameterFlags.h"
#include "processor/DataIds.h"
#include "processor/InstanceRegistry.h"
#include "processor/ProductParameterIndex.h"

#include <utility>

// What the user does on the product editor: listeners write parameters and the frame tick
// mirrors them into the controls in the next frame. Each listener call is one user action for
// the host (ScopedHostGesture): every parameter it writes is one gesture. Message thread only.

namespace
{
using K = BandControls::Kind;
namespace P = ProductParam;

// One past the four source modes 0 to 3 that the analyser buttons write; the display mode button
// writes it when switched off.
constexpr int analyserModeHidden = 4;

// Reads the keys as they are now, because button callbacks carry no mouse event with modifiers.
bool altDown()
{
    return juce::ModifierKeys::currentModifiers.isAltDown();
}

// Shift alone adds to a selection; no Shift, or Ctrl with it, starts a new one.
bool replacesSelection()
{
    const auto m = juce::ModifierKeys::currentModifiers;
    return ! m.isShiftDown() || m.isCtrlDown();
}
} // namespace

// Takes a value already in the parameter's 0 to 1 range; use writePlain for a value in the
// parameter's own units, such as a mode number or decibels.
void KestruneVeskZQAudioProcessorEditor::write (int index, float normalised)
{
    product.setParameterFromEditor (index, normalised);
}

void KestruneVeskZQAudioProcessorEditor::writePlain (int index, double value)
{
    // The parameter's own range does the conversion, so callers need not know its limits or its
    // curve.
    write (index, stateController.getManager().getParameter (index).convertToNormalised (value));
}

void KestruneVeskZQAudioProcessorEditor::setBandSolo (bool on, bool force)
{
    // Without force a repeated state does nothing. Force is for callers for whom the state may be
    // the same but the selection has changed, so the buttons below must be set again.
    if (on == bandSoloState && ! force)
        return;

    bandSoloState = on;
    product.sendCommand (CommandId::setBandSolo, on);

    // With solo off every ON button is enabled; with solo on, just those of bands whose selected
    // parameter is set. The selection therefore has to be written before this call.
    for (auto& band : bands)
        band.activeButton.setEnabled (
            ! on || stateController.getBoolValue (BandControls::parameterIndex (band.band, K::selected)));
}

// Shift and Ctrl together switch solo on, and it goes off once both are up; releasing one of them
// changes nothing. soloFromModifierKeys records that the keys asked for it, so a solo switched on
// with the button alone survives a later key release.
void KestruneVeskZQAudioProcessorEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    if (modifiers.isShiftDown() && modifiers.isCtrlDown())
    {
        setBandSolo (true, true);
        soloFromModifierKeys = true;
    }
    else if (! modifiers.isShiftDown() && ! modifiers.isCtrlDown() && bandSoloState && soloFromModifierKeys)
    {
        setBandSolo (false, true);
        soloFromModifierKeys = false;
    }
}

void KestruneVeskZQAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // Opened before the base handler, so that what the base writes and what is written below
    // belong to the same user action.
    const KestruneAudioProcessor::ScopedHostGesture action (product);
    KestruneEditor::buttonClicked (button);

    // The bands' buttons are tried first; a true result means the click has been dealt with and
    // the search ends.
    for (auto& band : bands)
        if (bandButtonClicked (band, *button))
            return;

    // The toggle state as the click left it, that is the state the user asked for.
    const bool on = button->getToggleState();
    const float v = on ? 1.0f : 0.0f;
    auto& w = wideBand;
    auto& a = analyserButtons;

    // Buttons whose toggle state is the parameter value: on writes 1, off writes 0. Buttons with
    // inverted values or side effects are handled elsewhere and must not be added here.
    const std::pair<juce::Button*, int> plainToggles[] = {
        { &w.dynButton, P::wideDynActive },          { &w.releaseTypeButton, P::wideDynReleaseType },
        { &w.lookaheadButton, P::wideDynLookahead }, { &w.dynDirectionButton, P::wideDynDirection },
        { &filters.hpActiveButton, P::hpActive },    { &filters.lpActiveButton, P::lpActive },
        { &master.deltaButton, P::masterDelta },     { &master.eqGainButton, P::eqAutoGain },
    };

    for (auto& [candidate, index] : plainToggles)
    {
        if (candidate == button)
        {
            write (index, v);
            return;
        }
    }

    // The toggle state is ignored here: clicking the source that is already chosen writes the same
    // mode again. The numbers match the order of the sources in createDisplayMenu.
    const std::pair<juce::Button*, int> analyserModes[] = { { &a.inButton, 0 },
                                                            { &a.outButton, 1 },
                                                            { &a.scButton, 2 },
                                                            { &a.offButton, 3 } };

    for (auto& [candidate, mode] : analyserModes)
    {
        if (candidate == button)
        {
            writePlain (P::analyserMode, mode);
            return;
        }
    }

    if (button == &master.elTrimButton)
    {
        // Writes the opposite of the loudness difference kept in the frame data: a difference of 3
        // dB sets the master gain to -3 dB.
        writePlain (P::masterGain, -frame.loudnessMatchDb);
    }
    else if (button == &master.bypassButton)
    {
        if (altDown())
        {
            // Alt: every level parameter back to its default, bypass untouched.
            stateController.resetLevelParameters();
            // The reset changed the parameters in the state controller and not through write, so
            // the host has to be told separately.
            product.notifyHostOfChangedParameters();
            // The click has already flipped the button although bypass does not change, so it is
            // flipped back, without a notification that would count as another click.
            button->setToggleState (! on, juce::dontSendNotification);
        }
        else
        {
            write (P::masterBypass, v);
        }
    }
    else if (button == &master.orderByFreqButton)
    {
        orderBandsByFrequency();
    }
    else if (button == &master.soloButton)
    {
        // Not forced: the selection has not changed, so a repeated state needs no work.
        setBandSolo (on, false);
    }
    else if (button == &toolbar.displayModeButton)
    {
        if (on)
        {
            // displayModeState holds the source mode to show again; it starts as 1, the output.
            // The two commands after it ask for the display's curves again.
            writePlain (P::analyserMode, displayModeState);
            product.sendCommand (CommandId::invalidateDisplayCurve, {});
            product.sendCommand (CommandId::requestDynamicGainCurve, {});
        }
        else
        {
            writePlain (P::analyserMode, analyserModeHidden);
        }
    }
    else if (button == &toolbar.qualityButton)
    {
        // The button opens a menu and holds no state, so the toggle from the click is undone
        // silently.
        button->setToggleState (false, juce::dontSendNotification);
        showQualityMenu();
    }
    else if (button == &toolbar.smartOpsButton)
    {
        button->setToggleState (false, juce::dontSendNotification);

        // A click opens the panel but does not close it; while it is open nothing more happens
        // here.
        if (! smartOpsPanelOpen())
        {
            // With the display hidden, the curves are requested as when the display is switched
            // on. The analyser mode itself stays as it is.
            if (stateController.getIntValue (P::analyserMode) == analyserModeHidden)
            {
                product.sendCommand (CommandId::invalidateDisplayCurve, {});
                product.sendCommand (CommandId::requestDynamicGainCurve, {});
            }

            setSmartOpsOpen (true);
        }
    }
}

// Handles the click if the button belongs to this band and returns true, else returns false so
// that the caller tries the next one. Selection and ON change several bands' selection; the other
// buttons come down to one kind and one value, applied through groupEditing.
bool KestruneVeskZQAudioProcessorEditor::bandButtonClicked (BandControls& c, juce::Button& button)
{
    const int b = c.band;
    const bool on = button.getToggleState();
    auto idx = [] (int band, int k) { return BandControls::parameterIndex (band, k); };

    if (&button == &c.selectionButton)
    {
        // Bands that are not selected are skipped, so they get no needless write. This band
        // follows its toggle state: a click that turned it off leaves no band or filter selected.
        if (replacesSelection())
        {
            for (int i = 0; i < (int) bands.size(); ++i)
                if (i != b && stateController.getBoolValue (idx (i, K::selected)))
                    write (idx (i, K::selected), 0.0f);

            write (P::hpSelected, 0.0f);
            write (P::lpSelected, 0.0f);
            write (idx (b, K::selected), on ? 1.0f : 0.0f);
        }
        else
        {
            // With Shift alone a click adds and does not remove: the click may just have turned a
            // selected band's button off, so it is turned on again.
            button.setToggleState (true, juce::dontSendNotification);
            write (idx (b, K::selected), 1.0f);
        }

        // The state is passed unchanged but forced, because the enabled ON buttons depend on the
        // selection written above.
        setBandSolo (bandSoloState, true);
        return true;
    }

    if (&button == &c.activeButton)
    {
        // Read before the writes below, which may clear the flag.
        const bool wasSelected = stateController.getBoolValue (idx (b, K::selected));
        write (idx (b, K::active), on ? 1.0f : 0.0f);

        if (on)
        {
            // Switching a band on makes it the one selected band, whatever keys are held. Shift
            // makes a difference just for the filters, further down.
            for (int i = 0; i < (int) bands.size(); ++i)
                write (idx (i, K::selected), i == b ? 1.0f : 0.0f);
        }
        else if (wasSelected)
        {
            if (bandSoloState)
            {
                // Keeps to the solo rule that a band switched off here cannot be switched on again
                // while soloing. If it was the last active band, solo ends, which enables all the
                // buttons again.
                button.setEnabled (false);

                if (activeBandCount() == 0)
                    setBandSolo (false, false);
            }

            // Taken before the loop, which clears the selected flags as it goes.
            const auto selected = controlSets.selectedBands();

            // Switching off one of several selected bands switches off and deselects them all:
            // with bands 1, 3 and 4 selected, a click on band 3 turns off all three. A single
            // selected band stays selected here.
            if (selectedBandCount() >= 2)
            {
                for (int i = 0; i < (int) bands.size(); ++i)
                {
                    if (! selected[(size_t) i])
                        continue;

                    write (idx (i, K::selected), 0.0f);
                    write (idx (i, K::active), 0.0f);
                    // Without a notification, as a click callback for these bands would run this
                    // whole branch again.
                    bands[(size_t) i].activeButton.setToggleState (false, juce::dontSendNotification);
                }
            }
        }

        if (replacesSelection())
        {
            write (P::hpSelected, 0.0f);
            write (P::lpSelected, 0.0f);
        }

        return true;
    }

    float value = 0.0f;
    int kind = -1;
    // Band 0's parameter stands for all the bands in the conversion to a normalised value, which
    // relies on the bands sharing one range.
    auto& dynActive = stateController.getManager().getParameter (idx (0, K::dynActive));

    // The toggle gives plain 0 or 1; with Alt the plain value is 2 whatever the toggle says. The
    // wideband and side-chain mode buttons below are inverted: on writes 0.
    if (&button == &c.dynButton)
        kind = K::dynActive, value = dynActive.convertToNormalised (altDown() ? 2.0 : (on ? 1.0 : 0.0));
    else if (&button == &c.widebandButton)
        kind = K::dynSplit, value = on ? 0.0f : 1.0f;
    else if (&button == &c.releaseTypeButton)
        kind = K::dynReleaseType, value = on ? 1.0f : 0.0f;
    else if (&button == &c.lookaheadButton)
        kind = K::dynLookahead, value = on ? 1.0f : 0.0f;
    else if (&button == &c.scModeButton)
        kind = K::scType, value = on ? 0.0f : 1.0f;
    else if (&button == &c.dynDirectionButton)
        kind = K::dynDirection, value = on ? 1.0f : 0.0f;
    else if (&button == &c.lowShelfButton || &button == &c.bellButton || &button == &c.highShelfButton)
    {
        // The three buttons are a choice of one, so a click on the lit button must not turn it
        // off.
        button.setToggleState (true, juce::dontSendNotification);
        kind = K::type;
        // Three shapes over the 0 to 1 range: low shelf 0, bell 0.5, high shelf 1.
        value = &button == &c.lowShelfButton ? 0.0f : (&button == &c.bellButton ? 0.5f : 1.0f);
    }

    if (kind < 0)
        return false;

    // The value goes out with the set of selected bands, not with this band's number, so a group
    // is edited together.
    groupEditing.applyToSelectedBands (value, kind, controlSets.selectedBands());
    return true;
}

// Sorts the active bands by frequency and keeps the user on the band that was shown. Inactive
// bands are left out of the list, so they take no part in the sort.
void KestruneVeskZQAudioProcessorEditor::orderBandsByFrequency()
{
    std::vector<int> frequencies;

    for (int b = 0; b < (int) bands.size(); ++b)
        if (stateController.getBoolValue (BandControls::parameterIndex (b, K::active)))
            frequencies.push_back (BandControls::parameterIndex (b, K::freq));

    const int shown = controlSets.controlSet;
    // Just a single band, 0 to 5, is followed. For the group, the wide band or -1 the selection is
    // left alone.
    const bool bandShown = shown >= 0 && shown < ControlSets::groupSet;
    const double shownHz = bandShown ? stateController.getValue (BandControls::parameterIndex (shown, K::freq)) : 0.0;

    // The sort takes the state controller's lock and releases it before the host is told,
    // which waits for the callback lock.
    stateController.sortBands (frequencies);

    if (bandShown)
    {
        // The shown band is found again by its frequency: if band 4 held 200 Hz and the sort put
        // that in band 0, band 0 is selected. The comparison is exact, so it depends on the sort
        // moving values unaltered. With equal frequencies the lowest band wins; if no active band
        // matches, the selection stays.
        for (int b = 0; b < (int) bands.size(); ++b)
        {
            if (stateController.getBoolValue (BandControls::parameterIndex (b, K::active))
                && stateController.getValue (BandControls::parameterIndex (b, K::freq)) == shownHz)
            {
                for (int i = 0; i < (int) bands.size(); ++i)
                    stateController.setNormalisedWithUndo (BandControls::parameterIndex (i, K::selected),
                                                           i == b ? 1.0f : 0.0f);
                break;
            }
        }
    }

    // One notification for the sort and the new selection together, as neither went through write.
    product.notifyHostOfChangedParameters();
}

void KestruneVeskZQAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    const KestruneAudioProcessor::ScopedHostGesture action (product);
    KestruneEditor::comboBoxChanged (box);

    // The item's position is the plain parameter value, so the items must stand in the order of
    // the parameter's values.
    const std::pair<juce::ComboBox*, int> combos[] = {
        { &toolbar.channelsCombo, P::channels },
        { &toolbar.sidechainModeCombo, P::sidechainMode },
        { &filters.hpSlopeSlider, P::hpType },
        { &filters.lpSlopeSlider, P::lpType },
    };

    // A box without a selection has index -1, which is no value and is not written.
    for (auto& [candidate, index] : combos)
        if (candidate == box && box->getSelectedItemIndex() >= 0)
            writePlain (index, box->getSelectedItemIndex());
}

void KestruneVeskZQAudioProcessorEditor::actionListenerCallback (const juce::String& message)
{
    if (message != "Data_GUI_WarningPopup")
    {
        KestruneEditor::actionListenerCallback (message);
        return;
    }

    // The notices concern the AAX settings: open the settings on their page.
    closeInfoBanner();
    // Has to come before the overlay is fetched, as it is the settings overlay that is looked up.
    // The cast gives null for another or no overlay, and then no tab is chosen.
    openSettingsDialog();

    if (auto* settings = dynamic_cast<SettingsOverlay*> (getDialogOverlay()))
        settings->selectTab (SettingsOverlay::aaxTab);
}

//==============================================================================
juce::PopupMenu KestruneVeskZQAudioProcessorEditor::createQualityMenu()
{
    const int q = stateController.getIntValue (P::quality);
    const int mode = stateController.getIntValue (P::filterMode);
    const juce::Colour gold (0xfffed723);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&toolbarLookAndFeel);
    menu.addSectionHeader ("Quality");

    // An id is the quality value plus 1, because 0 is the result of a dismissed menu. The list is
    // in display order, not in value order: Precise has id 4 and so stands for quality 3.
    const std::pair<const char*, int> items[] = { { "Eco", 1 },
                                                  { "Precise", 4 },
                                                  { "Insane", 5 },
                                                  { "Precise+", 2 },
                                                  { "Insane+", 3 } };

    for (auto& [name, id] : items)
        menu.addItem (id, name, true, q == id - 1);

    menu.addSeparator();
    menu.addItem (10, "Set quality for all instances");
    menu.addSeparator();
    menu.addSectionHeader ("Curves");
    menu.addColouredItem (11, "Musical", gold.withRotatedHue (-0.01f), true, mode == 0);
    menu.addColouredItem (12, "Surgical", gold.withRotatedHue (0.02f), true, mode == 1);
    menu.addSeparator();
    menu.addItem (13, "Fixed Latency Mode", true, stateController.getBoolValue (P::fixedLatency));
    return menu;
}

void KestruneVeskZQAudioProcessorEditor::showQualityMenu()
{
    // The menu returns at once and answers later, when the editor may already be deleted; the safe
    // pointer is then null and the answer is dropped.
    juce::Component::SafePointer<KestruneVeskZQAudioProcessorEditor> safe (this);
    createQualityMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&toolbar.qualityButton),
                                       [safe] (int id) {
                                           if (safe != nullptr)
                                               safe->handleQualityResult (id);
                                       });
}

void KestruneVeskZQAudioProcessorEditor::handleQualityResult (int id)
{
    const KestruneAudioProcessor::ScopedHostGesture action (product);
    auto& qualityParameter = stateController.getManager().getParameter (P::quality);

    // The limit comes from the parameter: a maximum of 4 accepts ids 1 to 5. A dismissed menu
    // gives 0, which matches no branch.
    if (id >= 1 && id <= (int) qualityParameter.getMaximum() + 1)
    {
        writePlain (P::quality, id - 1);
    }
    else if (id == 10)
    {
        // Read once before the loop, so all instances get this editor's present value.
        const float value = stateController.getNormalisedValue (P::quality);
        InstanceRegistry::forEachInstance (
            [value] (KestruneAudioProcessor& instance) { instance.setParameterFromEditor (P::quality, value); });
    }
    else if (id == 11 || id == 12)
    {
        writePlain (P::filterMode, id - 11);
    }
    else if (id == 13)
    {
        write (P::fixedLatency, stateController.getBoolValue (P::fixedLatency) ? 0.0f : 1.0f);
    }
}

//==============================================================================
void KestruneVeskZQAudioProcessorEditor::bandRevertRequested (int handle)
{
    // Handles from 6 upwards are the filters and the wide band, which have no band parameters to
    // revert.
    if (handle < 0 || handle >= (int) bands.size())
        return;

    // The two indices mark a stretch of the band's parameters from gain to dynRelease, so the
    // order of the kinds decides what is reverted. The change bypasses write, hence the
    // notification.
    stateController.revertParametersToPreset (BandControls::parameterIndex (handle, K::gain),
                                              BandControls::parameterIndex (handle, K::dynRelease));
    product.notifyHostOfChangedParameters();
}

void KestruneVeskZQAudioProcessorEditor::eqRangeChanged (VeskDisplay*, int range)
{
    writePlain (P::displayEqRange, range);
}

void KestruneVeskZQAudioProcessorEditor::analyserRangeChanged (VeskDisplay*, int range)
{
    writePlain (P::displayFftRange, range);
}

void KestruneVeskZQAudioProcessorEditor::handleMenuResult (int id)
{
    const KestruneAudioProcessor::ScopedHostGesture action (product);
    KestruneEditor::handleMenuResult (id);

    // Ids up to 1000 belong to the base, which has handled them above. Beyond that each submenu
    // has its own thousand, and subtracting its first id gives the value: 2003 - 2001 is 2, the
    // third speed.
    if (id <= 1000)
        return;

    if (id < 2000)
        writePlain (P::analyserMode, id - 1001);
    else if (id < 3000)
        writePlain (P::analyserSpeed, id - 2001);
    else if (id < 4000)
        writePlain (P::displayFftRange, id - 3001);
    else if (id < 5000)
        writePlain (P::displayEqRange, id - 4001);
    else if (id < 6000)
        toggleReferenceOnDisplay();
    else if (id == 7000)
    {
        // The scale is set first, and the default size is read from the geometry after that.
        setUiScale (1.0f);
        setEditorSize (geometry.defaultWidth(), geometry.defaultHeight());
    }
}

// Flips the flag that also ticks the menu item. Switching off clears the curve at once with null
// pointers and a count of 0; switching on marks it as changed and, if there is usable learned
// input, fetches the levels into the frame data and asks for new curves.
void KestruneVeskZQAudioProcessorEditor::toggleReferenceOnDisplay()
{
    auto& panel = smartActionComponent;
    panel.showReferenceOnDisplay = ! panel.showReferenceOnDisplay;

    if (! panel.showReferenceOnDisplay)
    {
        display.setLearnedInputCurve (nullptr, nullptr, 0);
        return;
    }

    panel.referenceCurveChanged = true;
    auto& learn = product.getLearnController();

    if (learn.hasUsableLearnedInput())
    {
        learn.getLearnedLevels (frame.learnedLevels.data());
        product.sendCommand (CommandId::invalidateBandCurve, {});
    }
}

//==============================================================================
// Mouse events that no control takes. Positions are editor coordinates.

bool KestruneVeskZQAudioProcessorEditor::inBottomRightSquare (juce::Point<int> position, int side) const
{
    // The side is scaled with the interface. With a scaled side of 22 in an editor 1000 wide, x
    // counts from 978 on; there is no upper limit, so a position beyond the edge counts too.
    const int s = scaled (side);
    return position.x >= getWidth() - s && position.y >= getHeight() - s;
}

void KestruneVeskZQAudioProcessorEditor::mouseMove (const juce::MouseEvent& event)
{
    // The highlight's square of 22 is smaller than the 30 in which a press starts a resize.
    background.setGripHovered (inBottomRightSquare (event.getPosition(), 22));
}

void KestruneVeskZQAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    background.setGripHovered (false);
}

void KestruneVeskZQAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    const KestruneAudioProcessor::ScopedHostGesture action (product);
    KestruneEditor::mouseDown (event);

    const auto position = event.getPosition();
    const bool left = event.mods.isLeftButtonDown();

    if (left)
    {
        // A strip across the full width, 90 high and starting 250 above the bottom: at a scale of
        // 1 and a height of 700 it covers y 450 up to 540.
        const juce::Rectangle<int> bandStrip (0, getHeight() - scaled (250), getWidth(), scaled (90));
        // The label's bounds are relative to the controls panel, so the panel's position is added
        // to compare them with the editor's mouse position.
        const auto wideLabel = wideBand.wideBandLabel.getBounds() + controlsPanel.getPosition();

        // A click beside the controls deselects everything, which shows the wide band.
        if (bandStrip.contains (position) || wideLabel.contains (position))
        {
            for (int b = 0; b < (int) bands.size(); ++b)
                write (BandControls::parameterIndex (b, K::selected), 0.0f);

            write (P::hpSelected, 0.0f);
            write (P::lpSelected, 0.0f);
        }
    }

    lastMousePosition = position;
    // The left button alone starts a resize; any other press clears the flag, so a following drag
    // does not change the size.
    resizeDragActive = left && inBottomRightSquare (position, 30);
}

void KestruneVeskZQAudioProcessorEditor::mouseDrag (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();

    if (resizeDragActive)
    {
        background.setGripDragged (true);
        // The movement since the last event, not since the press, as it is added to the current
        // size: from 1000 by 600 a move of 5, -3 asks for 1005 by 597. setEditorSize may limit the
        // result.
        const auto delta = position - lastMousePosition;
        setEditorSize (getWidth() + delta.x, getHeight() + delta.y);
    }

    lastMousePosition = position;
}

void KestruneVeskZQAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    background.setGripDragged (false);
    resizeDragActive = false;
}

void KestruneVeskZQAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent& event,
                                                         const juce::MouseWheelDetails& wheel)
{
    // Events from a trackpad's momentum are ignored; they would keep switching bands after the
    // fingers have left.
    if (wheel.isInertial)
        return;

    const int h = controlsPanel.getHeight();
    const juce::Rectangle<int> bandRow (0, h - scaled (250), controlsPanel.getWidth(), scaled (102));

    if (! bandRow.contains (event.getPosition()))
        return;

    // Undoes a reversed scroll direction, so the same physical movement selects the same way.
    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    const KestruneAudioProcessor::ScopedHostGesture action (product);

    // Upwards goes to the next band from any set. The way back needs a single band on show, so
    // from the group or the wide band it does nothing.
    if (delta > 0.0f)
        selectNextBand();
    else if (controlSets.controlSet >= 0 && controlSets.controlSet < ControlSets::groupSet)
        selectPreviousBand();
}

//==============================================================================
// The display's gestures: each value it marked as changed is taken once and written.

void KestruneVeskZQAudioProcessorEditor::displayValuesChanged (VeskDisplay* changedDisplay)
{
    if (changedDisplay != &display)
        return;

    // Within the press's action while the display is pressed, and a wheel step within its run;
    // a double-click is an action of its own.
    const KestruneAudioProcessor::ScopedHostGesture action (product);

    // The mark is cleared before the write, so a value is written once even if the write leads
    // back here. Values without a mark cause no write and no host gesture.
    auto takeBool = [this] (TrackedBool& value, int index) {
        if (std::exchange (value.changed, false))
            write (index, value.value ? 1.0f : 0.0f);
    };
    auto takeFloat = [this] (TrackedFloat& value, int index) {
        if (std::exchange (value.changed, false))
            write (index, value.value);
    };
    // Integers are plain values and are converted; bools and floats above are written as
    // normalised ones.
    auto takeInt = [this] (TrackedInt& value, int index) {
        if (std::exchange (value.changed, false))
            writePlain (index, value.value);
    };

    for (int h = 0; h < 8; ++h)
    {
        const auto u = (size_t) h;
        const bool band = h < (int) bands.size();
        // Handles 0 to 5 are the bands, 6 the high-pass and 7 the low-pass. For a filter the
        // parameters must follow its selected index in the order selected, active, frequency,
        // type, as the offsets 0 to 3 below count on it.
        const int first = band ? BandControls::parameterIndex (h, 0) : (h == 6 ? P::hpSelected : P::lpSelected);

        takeBool (display.selectedFlags[u], first + (band ? K::selected : 0));
        takeBool (display.activeFlags[u], first + (band ? K::active : 1));
        takeFloat (display.frequencies[u], first + (band ? K::freq : 2));

        // The filters have no gain or Q to write.
        if (band)
        {
            takeFloat (display.gains[u], first + K::gain);
            takeFloat (display.qs[u], first + K::q);
        }

        takeInt (display.types[u], first + (band ? K::type : 3));
    }

    // Gain 8 is the wide band's, which has no other value on the display and so stands outside the
    // loop.
    takeFloat (display.gains[8], P::wideGain);
}

void KestruneVeskZQAudioProcessorEditor::displayWheelTurned (VeskDisplay* turnedDisplay, int handle)
{
    if (turnedDisplay != &display || handle < 0 || handle >= VeskDisplay::numHandles)
        return;

    // The values must be taken between begin and end for their writes to join the wheel run of
    // this handle. The end closes the step but not the run, which displayWheelLeft ends.
    beginWheelStep (&display.getHandle (handle));
    displayValuesChanged (turnedDisplay);
    endWheelStep();
}

void KestruneVeskZQAudioProcessorEditor::displayWheelLeft (VeskDisplay* leftDisplay, int handle)
{
    if (leftDisplay == &display && handle >= 0 && handle < VeskDisplay::numHandles)
        endWheelRun (&display.getHandle (handle));
}

void KestruneVeskZQAudioProcessorEditor::displayPressed (VeskDisplay* pressedDisplay)
{
    if (pressedDisplay != &display)
        return;

    // A press whose release never came (the display lost the mouse) ends here.
    displayAction.reset();
    displayAction.emplace (product);
}

void KestruneVeskZQAudioProcessorEditor::displayReleased (VeskDisplay* releasedDisplay)
{
    // Does nothing if no press is open.
    if (releasedDisplay == &display)
        displayAction.reset();
}

//==============================================================================
juce::PopupMenu KestruneVeskZQAudioProcessorEditor::createDisplayMenu()
{
    auto& s = stateController;
    const int mode = s.getIntValue (P::analyserMode);
    const int speed = s.getIntValue (P::analyserSpeed);
    const int fftRange = s.getIntValue (P::displayFftRange);
    const int eqRange = s.getIntValue (P::displayEqRange);

    juce::PopupMenu source, timing, analyserRange, magnitudeRange;
    const char* const sources[] = { "Input", "Output", "Sidechain", "Off" };

    // An id is 1001 plus the mode, which handleMenuResult takes apart again. While the display is
    // hidden the mode is 4 and no source is ticked.
    for (int i = 0; i < 4; ++i)
        source.addItem (1001 + i, sources[i], true, mode == i);

    const char* const speeds[] = { "Fast", "Normal", "Original" };

    for (int i = 0; i < 3; ++i)
        timing.addItem (2001 + i, speeds[i], true, speed == i);

    analyserRange.addItem (3001, "48 dB", true, fftRange == 0);
    analyserRange.addItem (3002, "96 dB", true, fftRange == 1);
    magnitudeRange.addItem (4001, "-/+ 12 dB", true, eqRange == 0);
    magnitudeRange.addItem (4002, "-/+ 24 dB", true, eqRange == 1);

    juce::PopupMenu menu;
    menu.addSectionHeader ("Analyzer");
    menu.addSubMenu ("Source", source);
    menu.addSubMenu ("Timing", timing);
    menu.addSubMenu ("Range", analyserRange);
    menu.addSeparator();
    menu.addSectionHeader ("EQ Filter Magnitude");
    menu.addSubMenu ("Range", magnitudeRange);
    menu.addSeparator();
    // A switch and not a choice of values: its id leads to toggleReferenceOnDisplay, and the tick
    // shows the panel's flag.
    menu.addItem (5001, "Show Didud Era Reference Curve", true, smartActionComponent.showReferenceOnDisplay);
    menu.addSeparator();
    menu.addItem (7000, "Reset Plugin Size To Default");
    menu.addSeparator();
    return menu;
}

void KestruneVeskZQAudioProcessorEditor::displayRightClicked (VeskDisplay*, const juce::MouseEvent& event)
{
    showContextMenu (event, createDisplayMenu());
}
