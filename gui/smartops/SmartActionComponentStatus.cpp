// The per-frame update: a finished file analysis, the status texts, the controls and curves.

#include "gui/smartops/SmartActionComponent.h"

#include "platform/DriveKind.h"
#include "processor/KestruneAudioProcessor.h"
#include "smartops/LearnController.h"

namespace
{
// Opaque ARGB values for the plot highlights that updateControls sets on the learned, reference
// and result layers.
constexpr juce::uint32 inputColour = 0xff0099ff;
constexpr juce::uint32 referenceColour = 0xff999999;
constexpr juce::uint32 operationColour = 0xffcc0066;
} // namespace

// While a file is analysed, this function writes the status texts itself; otherwise it first
// collects an analysis that has just ended, then lets updateStatusTexts write them. Controls come
// before curves, and both run in either case.
void SmartActionComponent::updateStatus()
{
    if (isFileAnalysisRunning())
    {
        bigStatusLabel.setText ("ANALYZING FILE", juce::dontSendNotification);
        learnButton.setButtonText ("STOP");
        // Rounded down to steps of five: 37 shows as 35.
        const auto progress = learnController->getFileAnalysisProgress() / 5 * 5;
        const auto text = "Progress " + juce::String (progress) + "%";

        // The partly analysed curve, refreshed at every 5 %.
        if (text != smallStatusLabel.getText())
        {
            // The label doubles as the memory of the last step shown, so the curve is redrawn once
            // per step and not in each frame.
            smallStatusLabel.setText (text, juce::dontSendNotification);
            showReferenceCurve();
        }
    }
    else
    {
        finishFileAnalysis();
        updateStatusTexts();
    }

    updateControls();
    updateCurves();
    learnController->updateLearning (selectedOperation);
}

void SmartActionComponent::finishFileAnalysis()
{
    // Asked in each frame without a running analysis; false means there is nothing to collect.
    if (! learnController->finishFileAnalysis (true))
        return;

    auto& session = learnController->panelSession;
    // Taken and emptied in one go, so a later analysis can't pick up this file's path, name or
    // stop mark.
    const auto path = std::exchange (session.analysedFilePath, {});
    const auto name = std::exchange (session.analysedFileName, {});
    const bool stopped = std::exchange (session.analysisStopped, false);

    // A stopped analysis still becomes the active reference; only the caching below is left out
    // for it.
    setReferenceName (name);

    auto& preferences = learnController->getProcessor().getPreferences();

    // A stopped analysis holds only part of the file: it is no companion to trust later.
    if (stopped || path.isEmpty() || ! juce::File::isAbsolutePath (path)
        || preferences.getParameter (GlobalParamList::cacheAnalysedAudioFiles).getIntValue() != 1)
        return;

    const juce::File audioFile (path);
    const auto companion = companionFileOf (audioFile, learnController->getReferenceFilePattern());

    // The checks run left to right, so nothing is written unless the place is writable and the
    // drive is fixed. For a companion that doesn't exist yet, hasWriteAccess judges the folder. A
    // failed save stays silent, as the reference is already in use.
    if (companion.hasWriteAccess() && platform::getDriveKind (audioFile) == platform::DriveKind::fixed
        && learnController->saveReferenceFile (companion))
        addToReferenceHistory (companion.getFullPathName());
}

// Learned input is tested before running learning, so it wins if both hold. With learned input
// that is loud enough and an operation selected, both texts stay empty and the labels are cleared.
void SmartActionComponent::updateStatusTexts()
{
    juce::String learnText = "LEARN", big, small;

    if (learnController->hasLearnedInput())
    {
        if (learnController->isLearnedInputTooLow())
        {
            big = "NO AUDIO DETECTED";
            small = "Maybe a routing problem?";
        }
        else
        {
            learnText = "RE-LEARN";

            if (selectedOperation == -1)
            {
                big = "LEARNED";
                small = "Ready for operation!";
            }
        }
    }
    else if (learnController->isLearning())
    {
        learnText = "STOP";
        big = "ANALYZING...";
        // The missing signal goes before the low variance when both warnings are up.
        small = learnController->hasNoSignalWarning()      ? "Warning: Input too low"
                : learnController->hasLowVarianceWarning() ? "Low variance detected"
                                                           : "Press \"Stop\" anytime";
    }
    else
    {
        big = "READY TO LEARN";
        small = "Press \"Learn\" to analyze incoming audio";
    }

    learnButton.setButtonText (learnText);
    bigStatusLabel.setText (big, juce::dontSendNotification);
    smallStatusLabel.setText (small, juce::dontSendNotification);
}

void SmartActionComponent::updateControls()
{
    const bool usable = hasUsableLearnedInput() && ! isFileAnalysisRunning();
    const bool operation = hasOperation();
    const bool busy = learnController->isBusy();

    learnTargetsButton.setEnabled (! learnController->getOtherInstanceNames().isEmpty());

    // Acts only on a change, which keeps the marker from being repainted in each frame.
    if (operationButton.isEnabled() != usable)
    {
        operationButton.setEnabled (usable);
        markers[2].setEnabled (usable);
        operationLabel.setEnabled (usable);
        markers[2].repaint();
    }

    const bool bandsWanted = usable && ! targetButtons.isEmpty() && operation;

    // The label's visibility stands for the marker's too, so code elsewhere must switch both
    // together, as selectOperation does.
    if (bandsLabel.isVisible() != bandsWanted)
    {
        bandsLabel.setVisible (bandsWanted);
        markers[3].setVisible (bandsWanted);
    }

    spinner.setVisible (busy);

    for (auto& marker : rangeMarkers)
        marker.setEnabled (! busy);

    plot.setAlpha (busy ? 0.5f : 1.0f);
    applyButton.setEnabled (! busy && operation);
    cancelButton.setEnabled (! busy);

    // Flags 0 to 3 stand for FROM, TO, amount and Match Loudness; the targets start at
    // firstTarget. Without usable input or an operation all are false, which hides those controls
    // and disables the targets.
    const auto uses = usable && operation ? getTargetFlags (selectedOperation) : std::array<bool, 37> {};

    fromLabel.setVisible (uses[0]);
    fromSlider.setVisible (uses[0]);
    rangeMarkers[0].setVisible (uses[0]);
    toLabel.setVisible (uses[1]);
    toSlider.setVisible (uses[1]);
    rangeMarkers[1].setVisible (uses[1]);
    rangeLabel.setVisible (uses[2]);
    amountSlider.setVisible (uses[2]);
    matchLoudnessToggle.setVisible (uses[3]);

    const auto& axis = layers[resultLayer];
    // The sliders hold normalised values; the parameters turn them into frequencies and the result
    // layer's axis turns those into pixels.
    const double from = fromFreq.convertFromNormalised ((float) fromSlider.getValue());
    const double to = toFreq.convertFromNormalised ((float) toSlider.getValue());
    const int xf = (int) axis.frequencyToX ((float) from);
    const int xt = (int) axis.frequencyToX ((float) to);
    // Cut to whole pixels: 2 at scale 1, 5 at scale 2.
    const int markerWidth = (int) (2.5 * (double) scale);
    const auto placeMarker = [this, markerWidth] (SmartActionDisplayMarker& marker, int position) {
        // The position counts from the plot's left edge, so the plot's own offset is added.
        marker.setBounds (plot.getX() + position - 1, plot.getY(), markerWidth, plot.getHeight());
    };

    // The two ranges overlap, so FROM can lie above TO. Both markers then meet halfway: 300 and
    // 200 give 250.
    if (from > to)
    {
        placeMarker (rangeMarkers[0], (xf + xt) / 2);
        placeMarker (rangeMarkers[1], (xf + xt) / 2);
    }
    else
    {
        placeMarker (rangeMarkers[0], xf);
        placeMarker (rangeMarkers[1], xt);
    }

    const bool hideTargets = learnController->isLearnedInputTooLow() || learnController->hasNoSignalWarning()
                             || learnController->isLearning();

    for (int i = 0; i < targetButtons.size(); ++i)
    {
        // Button i reads flag firstTarget + i. The size test disables a button beyond the 37 flags
        // instead of reading past the array.
        const auto flag = (size_t) (SmartOperationRequest::firstTarget + i);
        targetButtons[i]->setEnabled (flag < uses.size() && uses[flag]);
        targetButtons[i]->setVisible (operation && ! hideTargets);
    }

    saveButton.setEnabled (learnController->hasLearnedInput() || learnController->hasReference());

    // Reads the visibility set from the flags above, so it has to come after them.
    const bool ranged =
        (fromSlider.isEnabled() || toSlider.isEnabled()) && (fromSlider.isVisible() || toSlider.isVisible());
    const int fade = ranged ? 16 : (int) (16.5 * (double) scale);
    const int left = ranged ? xf : 0;
    // Measured from the right edge: in a plot 600 wide with TO at 500 it is 100.
    const int right = ranged ? plot.getWidth() - (int) axis.frequencyToX ((float) to) : 0;

    const std::pair<Layer, juce::uint32> highlights[] = { { learnedLayer, inputColour },
                                                          { referenceLayer, referenceColour },
                                                          { resultLayer, operationColour } };

    for (const auto& [layer, colour] : highlights)
        layers[(size_t) layer].setHighlight (true, juce::Colour (colour), fade, fade, left, right, true, false);
}

void SmartActionComponent::updateCurves()
{
    if (! isFileAnalysisRunning())
    {
        if (learnController->isLearning())
        {
            // The controller writes through a bare pointer, so the vector must already have its
            // full length. On false the layer keeps its last curve.
            if (learnController->getAnalyserLevels (displayLevels.data()))
            {
                layers[analyserLayer].setData (displayFrequencies.data(), displayLevels.data(),
                                               (int) displayLevels.size(), 0, false);
                layers[analyserLayer].setVisible (true);
            }

            if (learnController->getCurrentBandLevels (learnedLevels.data()))
                layers[learnedLayer].setData (bandFrequencies.data(), learnedLevels.data(), (int) learnedLevels.size(),
                                              0, false);
        }
        else
        {
            layers[analyserLayer].setVisible (false);
        }
    }

    // A preview without new levels leaves the last result curve in place.
    if (! learnController->hasProcessedInputPreview (selectedOperation))
        layers[resultLayer].setVisible (false);
    else if (learnController->getProcessedLearnedLevels (selectedOperation, resultLevels.data()))
        layers[resultLayer].setData (bandFrequencies.data(), resultLevels.data(), (int) resultLevels.size(), 0, false);
}
