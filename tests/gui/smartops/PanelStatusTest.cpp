/*
 * Checks what the panel shows for the state of its controller: the status texts, file progress,
 * restored settings, and which controls are visible or enabled. The state is brought about first,
 * by learning, previewing or setting values, and updateStatus then carries it over to the
 * controls, so a check made before that call would see the old display. The slider test goes the
 * other way and follows a drag from the control to the settings and the request that reaches the
 * writer.
 */
#include "tests/gui/smartops/PanelTestSupport.h"

using namespace panelTest;

namespace
{
// The three texts that change together, compared as one value so that a failure shows the whole
// row.
struct StatusTexts
{
    juce::String learn, big, small;

    bool operator== (const StatusTexts& other) const
    {
        return learn == other.learn && big == other.big && small == other.small;
    }
};

// GoogleTest prints failed comparisons through this operator; without it the output would be raw
// bytes.
std::ostream& operator<< (std::ostream& stream, const StatusTexts& texts)
{
    return stream << '"' << texts.learn << "\" / \"" << texts.big << "\" / \"" << texts.small << '"';
}

StatusTexts statusOf (SmartActionComponent& panel)
{
    // Updates before reading, so callers get the texts for the controller's present state.
    panel.updateStatus();
    return { panel.getLearnButton().getButtonText(), panel.getBigStatusLabel().getText(),
             panel.getSmallStatusLabel().getText() };
}

// The product's controller with a file analysis whose progress the test sets.
struct ScriptedProgressController : KestruneTemplateLearnController
{
    using KestruneTemplateLearnController::KestruneTemplateLearnController;

    int getFileAnalysisProgress() const override { return progress; }
    // Stays false even at 100, so the panel goes on treating the file as being analysed and the
    // progress alone decides the text.
    bool isFileAnalysisFinished() const override { return false; }

    int progress = 0;
};
} // namespace

TEST (PanelStatusTest, ShowsTheLearnStateInItsRows)
{
    {
        PanelFixture f (false);
        EXPECT_EQ (statusOf (*f.panel),
                   (StatusTexts { "LEARN", "READY TO LEARN", "Press \"Learn\" to analyze incoming audio" }));

        f.controller().startLearning();
        EXPECT_EQ (statusOf (*f.panel), (StatusTexts { "STOP", "ANALYZING...", "Press \"Stop\" anytime" }));
        f.controller().stopLearning();
    }

    {
        PanelFixture f (false);
        // One block of silence on two channels: learning completes, but the level is too low to be
        // of use.
        learnTest::learnSignal (*f.processor, productTest::Signal (2, std::vector<double> (48000, 0.0)));
        ASSERT_TRUE (f.controller().isLearnedInputTooLow());
        EXPECT_EQ (statusOf (*f.panel), (StatusTexts { "LEARN", "NO AUDIO DETECTED", "Maybe a routing problem?" }));
    }

    {
        PanelFixture f;
        EXPECT_EQ (statusOf (*f.panel), (StatusTexts { "RE-LEARN", "LEARNED", "Ready for operation!" }));

        // Once an operation has a result, both labels are cleared while the button still offers to
        // learn again.
        f.previewOperation (2);
        EXPECT_EQ (statusOf (*f.panel), (StatusTexts { "RE-LEARN", "", "" }));
    }
}

TEST (PanelStatusTest, FileProgressShowsInStepsOfFive)
{
    auto processor = learnTest::makeProcessor();
    ScriptedProgressController controller (*processor);
    kzvtest::FakeShellPorts fakes;
    SmartActionComponent panel (&controller, &processor->getStateController(), fakes.ports());
    panel.setSize (383, 700);

    const struct
    {
        int progress;
        // Rounded down to a multiple of five: 4 gives 0 and 99 gives 95.
        const char* text;
    } cases[] = { { 0, "Progress 0%" }, { 4, "Progress 0%" }, { 5, "Progress 5%" }, { 99, "Progress 95%" } };

    for (const auto& c : cases)
    {
        controller.progress = c.progress;
        panel.referenceCurveChanged = false;
        EXPECT_EQ (statusOf (panel), (StatusTexts { "STOP", "ANALYZING FILE", c.text })) << c.progress;
    }

    // The curve is refreshed only when the text moves.
    controller.progress = 97;
    panel.referenceCurveChanged = false;
    panel.updateStatus();
    EXPECT_FALSE (panel.referenceCurveChanged);
    controller.progress = 100;
    panel.updateStatus();
    EXPECT_TRUE (panel.referenceCurveChanged);
    EXPECT_TRUE (panel.getLayer (SmartActionComponent::referenceLayer).isVisible());
}

TEST (PanelStatusTest, AStoredOperationOutsideTheListShowsNoneAndStays)
{
    auto processor = learnTest::makeProcessor();
    auto& controller = processor->getLearnController();
    // The settings are filled in before the panel is made, because its constructor reads them.
    controller.panelSettings.set ("selectedOperation", "12");
    controller.panelSettings.set ("reference_name", "Old Mix");
    controller.panelSettings.set ("OP_PARAM_LOWEST_FREQ", "100");
    controller.panelSettings.set ("OP_PARAM_AMOUNT", "not a number");

    kzvtest::FakeShellPorts fakes;
    SmartActionComponent panel (&controller, &processor->getStateController(), fakes.ports());

    EXPECT_EQ (panel.getOperationButton().getButtonText(), "None");
    // The number is kept although the button shows None, so a stored choice this list does not
    // know is not overwritten.
    EXPECT_EQ (panel.getSelectedOperation(), 12);
    EXPECT_EQ (panel.getReferenceButton().getButtonText(), "Old Mix");
    const FrequencyParameter from ("fromFreq", "fromFreq", 10.0, 10000.0, 10.0, {});
    // The slider works in normalised values, so 100 Hz is converted over the range from 10 to
    // 10000.
    EXPECT_NEAR (panel.getFromSlider().getValue(), from.convertToNormalised (100.0), 1e-6);
    // The amount runs from -100 % to 100 % over a slider from 0 to 1, which puts 0 % at 0.5.
    EXPECT_NEAR (panel.getAmountSlider().getValue(), 0.5, 1e-6); // not a number reads as 0 %

    panel.runOperation();
    EXPECT_EQ (controller.panelSettings["selectedOperation"], "12");
}

TEST (PanelStatusTest, SliderDragsRunThePreviewWhenTheyEnd)
{
    PanelFixture f;
    f.previewOperation (2);
    // Read after the first preview, so that its request is already counted.
    const auto generation = f.controller().getRequestGeneration();
    auto& slider = f.panel->getAmountSlider();

    f.panel->sliderDragStarted (&slider);
    slider.setValue (0.9, juce::sendNotificationSync);
    f.panel->sliderValueChanged (&slider);
    // Moving the slider during a drag starts no request; otherwise each small movement would start
    // the solver again.
    EXPECT_EQ (f.controller().getRequestGeneration(), generation);

    f.panel->sliderDragEnded (&slider);
    EXPECT_EQ (f.controller().getRequestGeneration(), generation + 1);
    ASSERT_TRUE (f.waitForOperations());
    // A slider at 0.9 means 0.9 * 2 - 1 = 0.8. The slider's own value is used here, not the 0.9
    // that was asked for.
    EXPECT_NEAR (f.writers->lastSettings.amount, f.panel->getAmountSlider().getValue() * 2.0 - 1.0, 0.01);

    // The settings hold the amount in percent, as the request had it.
    EXPECT_EQ (f.controller().panelSettings["OP_PARAM_AMOUNT"].getDoubleValue() / 100.0,
               f.writers->lastSettings.amount);
}

TEST (PanelStatusTest, ControlsFollowTheOperation)
{
    PanelFixture f;
    f.panel->updateStatus();
    EXPECT_TRUE (f.panel->getOperationButton().isEnabled());
    EXPECT_FALSE (f.panel->getFromSlider().isVisible());
    EXPECT_FALSE (f.panel->getTargetButton (0).isVisible());
    EXPECT_TRUE (f.panel->getSaveButton().isEnabled());

    // Static Deresonate: range and amount, bands but no wide band or cut filters.
    f.previewOperation (2);
    f.panel->updateStatus();
    EXPECT_TRUE (f.panel->getFromSlider().isVisible());
    EXPECT_TRUE (f.panel->getToSlider().isVisible());
    EXPECT_TRUE (f.panel->getAmountSlider().isVisible());
    EXPECT_FALSE (f.panel->getMatchLoudnessToggle().isVisible());
    EXPECT_TRUE (f.panel->getBandsLabel().isVisible());
    EXPECT_TRUE (f.panel->getMarker (3).isVisible());
    EXPECT_TRUE (f.panel->getTargetButton (0).isVisible());
    EXPECT_TRUE (f.panel->getTargetButton (0).isEnabled());
    // Bands the operation cannot use stay visible but disabled, so the row keeps its shape.
    EXPECT_FALSE (f.panel->getTargetButton (6).isEnabled()); // WB
    EXPECT_TRUE (f.panel->getApplyButton().isEnabled());
    EXPECT_TRUE (f.panel->getRangeMarker (0).isVisible());

    // The range markers stand over FROM and TO on the plot.
    const auto& axis = f.panel->getLayer (SmartActionComponent::resultLayer);
    // The slider holds a normalised value, which its parameter turns back into a frequency for the
    // plot's axis.
    const auto from =
        f.panel->getFromSlider().getParameter()->convertFromNormalised ((float) f.panel->getFromSlider().getValue());
    // The position on the axis is cut to a whole pixel, and the marker starts one pixel to its
    // left.
    EXPECT_EQ (f.panel->getRangeMarker (0).getX(),
               f.panel->getPlot().getX() + (int) axis.frequencyToX ((float) from) - 1);
    EXPECT_EQ (f.panel->getRangeMarker (0).getHeight(), f.panel->getPlot().getHeight());

    // None hides it all again.
    SmartActionComponent::handleMenuResult (SmartActionComponent::noOperation, f.panel.get());
    EXPECT_FALSE (f.panel->getFromSlider().isVisible());
    EXPECT_FALSE (f.panel->getTargetButton (0).isVisible());
    EXPECT_FALSE (f.panel->getApplyButton().isEnabled());
    EXPECT_EQ (f.panel->getOperationButton().getButtonText(), "None");
}
