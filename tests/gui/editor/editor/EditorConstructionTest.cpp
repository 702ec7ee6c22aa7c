/*
 * Checks an editor as it stands right after it is built: parameter bindings, names,
 * look-and-feels, rulers, combo entries, captions, registration order and the stacking of its
 * layers. A test makes its own EditorFixture and reads the finished components through the
 * editor's getters; none of the tests asks for a frame. Slider checks are table driven: a
 * SliderRow goes to expectSlider, which takes the state so that it can work out a parameter's
 * default. Parameter indices are written as plain numbers, so a shift in the parameter layout has
 * to be carried over here by hand.
 */
#include "tests/gui/editor/editor/EditorTestSupport.h"

#include <map>

using editorTest::EditorFixture;

namespace
{
// Stands in the tables for two JUCE styles: expectSlider maps rotary to RotaryVerticalDrag and
// anything else to LinearBarVertical, so a third value here would need its own case there.
enum class Style
{
    rotary,
    bar
};

// Filled by position in braces, so reordering the fields changes the meaning of the tables. The
// references point into the editor under test, and a row must not outlive its fixture.
struct SliderRow
{
    const char* what;
    BetterSlider& slider;
    int index;
    const char* name;
    juce::LookAndFeel& lookAndFeel;
    Style style;
    int ticks; // 0: no ruler
    // Read only when ticks is above 0, so the false in the bar rows states nothing about a marker.
    bool markerAtDefault;
};

// The default comes in the parameter's plain units and is converted to the normalised scale, the
// one the ruler's marker is compared on.
float defaultOf (StateController& state, int index)
{
    auto& parameter = state.getManager().getParameter (index);
    return parameter.convertToNormalised (parameter.getDefaultValue());
}

void expectSlider (StateController& state, const SliderRow& row)
{
    SCOPED_TRACE (row.what);
    EXPECT_EQ (row.slider.getParameterIndex(), row.index);
    EXPECT_EQ (row.slider.getName(), row.name);
    // Compares addresses, not kinds: two look-and-feel objects of the same class would not pass
    // for each other.
    EXPECT_EQ (&row.slider.getLookAndFeel(), &row.lookAndFeel);
    EXPECT_EQ (row.slider.getSliderStyle(),
               row.style == Style::rotary ? juce::Slider::RotaryVerticalDrag : juce::Slider::LinearBarVertical);

    auto& ruler = row.slider.getRuler();
    EXPECT_EQ (ruler.isVisible(), row.ticks > 0);

    if (row.ticks > 0)
    {
        EXPECT_EQ (ruler.getNumTicks(), row.ticks);
        EXPECT_EQ (ruler.getColourMode(), 0);
        // The -1 lies below the normalised range of 0 to 1, so a row that expects no default
        // marker cannot be satisfied by a default at the low end.
        EXPECT_FLOAT_EQ (ruler.getMarkerValue(), row.markerAtDefault ? defaultOf (state, row.index) : -1.0f);
    }
}
} // namespace

TEST (EditorConstructionTest, EverySliderHasItsParameterNameLookAndFeelStyleAndRuler)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& lf = e.getLookAndFeels();
    auto& state = f.state();

    for (int u = 0; u < 6; ++u)
    {
        SCOPED_TRACE (u);
        auto& b = e.getBand (u);
        // Band parameters lie in blocks of 18: for band 5 the base is 90 and its release, at
        // offset 17, is 107, below the numbers used for the filters and the wide band.
        const int base = 18 * u;
        // Built anew in each pass because a reference cannot be bound to the next band's slider.
        // The gain and ratio rulers are expected to mark the default; the Q, FREQ and threshold
        // rulers are not.
        const SliderRow rows[] = {
            { "Q", b.qSlider, base + 3, "Q", lf.smallSlider, Style::rotary, 36, false },
            { "FREQ", b.freqSlider, base + 4, "FREQ", lf.smallSlider, Style::rotary, 42, false },
            { "SC Q", b.scQSlider, base + 6, "SC Q", lf.smallSlider, Style::bar, 0, false },
            { "SC FREQ", b.scFreqSlider, base + 7, "SC FREQ", lf.smallSlider, Style::bar, 0, false },
            { "gain", b.gainSlider, base + 2, "GAIN", lf.bigSlider, Style::rotary, 46, true },
            { "threshold", b.thresholdSlider, base + 12, "", lf.textSlider, Style::rotary, 42, false },
            { "ratio", b.ratioSlider, base + 13, "RATIO", lf.smallSlider, Style::rotary, 36, true },
            { "attack", b.attackSlider, base + 15, "ATTACK", lf.textSlider, Style::bar, 0, false },
            { "release", b.releaseSlider, base + 17, "RELEASE", lf.textSlider, Style::bar, 0, false },
        };

        for (const auto& row : rows)
            expectSlider (state, row);

        // Colours are ARGB, so the leading byte is the opacity: 0x7f is about half, and the
        // threshold's 0x66 is 102 of 255, or 0.4.
        EXPECT_EQ (b.gainSlider.getRingColour(), juce::Colour (0x7feecc00));
        EXPECT_EQ (b.thresholdSlider.getRingColour(), juce::Colour (0x660084f2));
        EXPECT_EQ (b.gainSlider.getBackdropColour().getARGB(), 0u);

        const std::pair<juce::Button*, const char*> buttons[] = {
            { &b.activeButton, "ON" },   { &b.scModeButton, "SC" },    { &b.dynButton, "THRES" },
            { &b.widebandButton, "WB" }, { &b.lookaheadButton, "Ah" }, { &b.dynDirectionButton, "" },
        };

        for (auto [button, text] : buttons)
        {
            EXPECT_EQ (button->getButtonText(), text);
            EXPECT_FALSE (button->getWantsKeyboardFocus());
            EXPECT_TRUE (button->getClickingTogglesState());
        }

        EXPECT_EQ (b.label.getText(), "BAND " + b.selectionButton.getButtonText());
        EXPECT_EQ (&b.selectionButton.getLookAndFeel(), &lf.medButtonBigTypo);
    }

    // The loop compares the label with the selection button's own text, which would hold for
    // whatever numeral it bears; this fixes one numeral outright, band index 3 as IV.
    EXPECT_EQ (e.getBand (3).selectionButton.getButtonText(), "IV");

    auto& w = e.getWideBand();
    auto& fl = e.getFilters();
    auto& m = e.getMaster();
    // The offsets differ from a band's: attack is 120 and release 124, where a band has them two
    // apart. The wide threshold's ruler also has its marker at the default, unlike a band's.
    const SliderRow rows[] = {
        { "wide gain", w.gainSlider, 116, "GAIN", lf.greyBigSlider, Style::rotary, 46, true },
        { "wide threshold", w.thresholdSlider, 118, "", lf.grey, Style::rotary, 42, true },
        { "wide ratio", w.ratioSlider, 119, "RATIO", lf.greySmallSlider, Style::rotary, 36, true },
        { "wide attack", w.attackSlider, 120, "ATTACK", lf.greyTextSlider, Style::bar, 0, false },
        { "wide release", w.releaseSlider, 124, "RELEASE", lf.greyTextSlider, Style::bar, 0, false },
        { "HP freq", fl.hpFreqSlider, 110, "FREQ", lf.textSlider, Style::bar, 0, false },
        { "LP freq", fl.lpFreqSlider, 114, "FREQ", lf.textSlider, Style::bar, 0, false },
        { "dry mix", m.dryMixSlider, 127, "DRY MIX", lf.smallSlider, Style::rotary, 36, true },
        { "out gain", m.outGainSlider, 128, "OUT GAIN", lf.smallSlider, Style::rotary, 36, true },
    };

    for (const auto& row : rows)
        expectSlider (state, row);

    EXPECT_EQ (w.gainSlider.getRingColour(), juce::Colour (0x7feecc00));
    EXPECT_EQ (w.thresholdSlider.getRingColour(), juce::Colour (0x660084f2));
    EXPECT_EQ (m.outGainSlider.getRingColour(), juce::Colour (0x660084f2));

    for (BetterSlider* slider :
         std::initializer_list<BetterSlider*> { &w.gainSlider, &w.thresholdSlider, &w.ratioSlider })
        EXPECT_EQ (slider->getBackdropColour(), juce::Colour (0x78000000));

    EXPECT_FALSE (m.orderByFreqButton.getClickingTogglesState());
    EXPECT_FALSE (m.elTrimButton.getClickingTogglesState());
    EXPECT_EQ (m.bypassButton.getButtonText(), "EL\nBYPASS");
}

TEST (EditorConstructionTest, CombosListTheirParametersTextsWithIdsOneAboveTheValue)
{
    EditorFixture f;
    auto& channels = f.editor->getToolbar().channelsCombo;

    ASSERT_EQ (channels.getNumItems(), 9);
    const char* texts[] = { "Mono",      "Stereo",         "Sum",           "Diff", "Left", "Right",
                            "Dual Mono", "Sum (SC: Diff)", "Diff (SC: Sum)" };

    for (int i = 0; i < 9; ++i)
    {
        // JUCE keeps item id 0 for nothing selected, so value 0 has to become id 1; Dual Mono,
        // value 6, has id 7.
        EXPECT_EQ (channels.getItemId (i), i + 1);
        EXPECT_EQ (channels.getItemText (i), texts[i]);
    }

    EXPECT_EQ (channels.getSelectedId(), 1);
    EXPECT_EQ (channels.getParameterIndex(), 131);

    // The separator stands between "Right" and "Dual Mono" in the menu.
    auto* menu = channels.getRootMenu();
    // Read from the menu itself because the combo's item count leaves separators out: 9 items
    // there, 10 entries here.
    std::vector<juce::String> entries;

    for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
        entries.push_back (it.getItem().isSeparator ? juce::String ("--") : it.getItem().text);

    ASSERT_EQ (entries.size(), 10u);
    EXPECT_EQ (entries[5], "Right");
    EXPECT_EQ (entries[6], "--");
    EXPECT_EQ (entries[7], "Dual Mono");

    auto& slope = f.editor->getFilters().hpSlopeSlider;
    EXPECT_EQ (slope.getItemText (0), "6dB/oct");
    EXPECT_EQ (slope.getItemText (slope.getNumItems() - 1), "120dB/oct");
    EXPECT_EQ (slope.getSelectedItemIndex(), 0);
    EXPECT_EQ (f.editor->getToolbar().sidechainModeCombo.getSelectedId(), 1);
}

TEST (EditorConstructionTest, CaptionsOnlyForNamedControlsWithTheirOffsets)
{
    EditorFixture f;
    auto& e = *f.editor;
    // Keyed by the captioned component so that single captions can be looked up; at() throws, and
    // so fails the test, when a control has none.
    std::map<juce::Component*, ControlLabel*> captions;

    for (auto* caption : e.getControlLabels())
    {
        captions[caption->getComponent()] = caption;
        EXPECT_EQ (caption->getText(), caption->getComponent()->getName());
        EXPECT_EQ (caption->findColour (juce::Label::textColourId),
                   juce::Colours::white.withMultipliedBrightness (0.95f));
    }

    // Per band Q, FREQ, SC Q, SC FREQ, gain, ratio, attack, release; the wide band's gain,
    // ratio, attack and release; both frequencies and slopes; dry mix and out gain.
    EXPECT_EQ (e.getControlLabels().size(), 6 * 8 + 4 + 4 + 2);
    // The thresholds were set up with an empty name, which is what leaves them without a caption.
    EXPECT_EQ (captions.count (&e.getBand (0).thresholdSlider), 0u);
    EXPECT_EQ (captions.count (&e.getWideBand().thresholdSlider), 0u);

    for (int u = 0; u < 6; ++u)
    {
        auto& b = e.getBand (u);
        EXPECT_EQ (captions.at (&b.gainSlider)->getYOffset(), -5);
        EXPECT_EQ (&captions.at (&b.gainSlider)->getLookAndFeel(), &e.getLookAndFeels().nakedButtonBig);
        EXPECT_EQ (captions.at (&b.attackSlider)->getXOffset(), 10);
        EXPECT_EQ (captions.at (&b.releaseSlider)->getXOffset(), 10);
        EXPECT_EQ (captions.at (&b.qSlider)->getXOffset(), 0);
        EXPECT_EQ (captions.at (&b.qSlider)->getYOffset(), 0);
        EXPECT_EQ (&captions.at (&b.qSlider)->getLookAndFeel(), &e.getLookAndFeels().nakedButton);
    }

    EXPECT_EQ (captions.at (&e.getWideBand().gainSlider)->getYOffset(), -5);
    EXPECT_EQ (captions.at (&e.getWideBand().attackSlider)->getXOffset(), 10);

    // Renaming a control later makes no caption.
    e.getBand (0).thresholdSlider.setName ("THRESHOLD");
    EXPECT_EQ (e.getControlLabels().size(), 6 * 8 + 4 + 4 + 2);
}

// The expected order follows construction, not parameter indices: a band's gain, at offset 2,
// comes after its SC FREQ at offset 7. Six bands of nine, nine single sliders and the panel's
// three make 66 entries.
TEST (EditorConstructionTest, RegistersTheSlidersInConstructionOrderThenThePanels)
{
    EditorFixture f;
    auto& e = *f.editor;
    std::vector<BetterSlider*> expected;

    for (int u = 0; u < 6; ++u)
    {
        auto& b = e.getBand (u);
        for (BetterSlider* s : std::initializer_list<BetterSlider*> {
                 &b.qSlider, &b.freqSlider, &b.scQSlider, &b.scFreqSlider, &b.gainSlider, &b.thresholdSlider,
                 &b.ratioSlider, &b.attackSlider, &b.releaseSlider })
            expected.push_back (s);
    }

    auto& w = e.getWideBand();
    for (BetterSlider* s : std::initializer_list<BetterSlider*> {
             &w.gainSlider, &w.thresholdSlider, &w.ratioSlider, &w.attackSlider, &w.releaseSlider,
             &e.getFilters().hpFreqSlider, &e.getFilters().lpFreqSlider, &e.getMaster().dryMixSlider,
             &e.getMaster().outGainSlider })
        expected.push_back (s);

    auto& panel = e.getSmartActionComponent();
    expected.push_back (&panel.getFromSlider());
    expected.push_back (&panel.getToSlider());
    expected.push_back (&panel.getAmountSlider());

    const auto& registered = e.getRegisteredSliders();
    ASSERT_EQ ((size_t) registered.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (registered[(int) i], expected[i]) << i;
}

TEST (EditorConstructionTest, TheDisplayWheelStepIsTwiceTheBellQStep)
{
    EditorFixture f;
    // Half of this number, 0.0168067, is the single step the test's name speaks of; the tolerance
    // covers the rounding of the written literal.
    EXPECT_NEAR (f.editor->getDisplay().getWheelStep(), 0.0336134f, 1.0e-6f);
}

TEST (EditorConstructionTest, AtLargerScalesCaptionOffsetsAreScaled)
{
    EditorFixture f (1.5f);
    f.makeEditor (1.5f);

    for (auto* caption : f.editor->getControlLabels())
    {
        if (caption->getComponent() == &f.editor->getBand (0).gainSlider)
        {
            EXPECT_EQ (caption->getYOffset(), -7); // floor (-5 x 1.5 + 0.5)
        }

        if (caption->getComponent() == &f.editor->getBand (0).attackSlider)
        {
            EXPECT_EQ (caption->getXOffset(), 15);
        }
    }
}

TEST (EditorConstructionTest, AnalyserButtonsAreLightBlueWhenOnAndGreyBlueWhenOff)
{
    EditorFixture f;
    // The expected off colour is derived step by step: the saturation is set to 0.6, then the
    // brightness goes from about 0.95 (242 of 255) to about 0.57, with the hue kept.
    const auto base = juce::Colour (0xff0084f2).withSaturation (0.6f);
    const auto offColour = base.withBrightness (base.getBrightness() * 0.6f);
    auto& buttons = f.editor->getAnalyserButtons();

    const std::pair<juce::ToggleButton*, const char*> rows[] = { { &buttons.offButton, "OFF" },
                                                                 { &buttons.inButton, "IN" },
                                                                 { &buttons.outButton, "OUT" },
                                                                 { &buttons.scButton, "SC" } };

    for (auto [button, text] : rows)
    {
        EXPECT_EQ (button->getButtonText(), text);
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), juce::Colour (0xffbbeeff));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), offColour);
        EXPECT_EQ (&button->getLookAndFeel(), &f.editor->getLookAndFeels().nakedButton);
        EXPECT_EQ (button->getParentComponent(), &f.editor->getControlsPanel());
    }
}

TEST (EditorConstructionTest, AnIndexOutsideTheModelBindsTheInvalidParameter)
{
    EditorFixture f;
    // A list of the test's own, so the editor's registered sliders stay as they were. It ends with
    // one entry although two controls are set up: the combo is not registered.
    juce::Array<BetterSlider*> registered;
    ControlSetup setup { f.state(), *f.editor, *f.editor, *f.editor, registered };
    BetterSlider slider;
    ComboSlider combo;

    setup.slider (slider, "X", f.editor->getLookAndFeels().smallSlider, ControlSetup::SliderStyle::rotary, 9999, 36);
    setup.combo (combo, "Y", f.editor->getLookAndFeels().custom, -3);

    EXPECT_EQ (slider.getParameterIndex(), 9999);
    EXPECT_EQ (registered.size(), 1);
    EXPECT_EQ (combo.getParameterIndex(), -3);
    // The look-and-feel objects belong to the editor in f, so both controls let go of them here;
    // being declared after f, they are also destroyed before it.
    slider.setLookAndFeel (nullptr);
    combo.setLookAndFeel (nullptr);
}

TEST (EditorConstructionTest, TheBypassButtonStandsAboveTheDarknessLayerAndTheBackgroundBelowAll)
{
    EditorFixture f;
    auto& e = *f.editor;

    EXPECT_EQ (e.getControlsPanel().getChildComponent (0), &e.getBackground());
    // Both start as true, so a false afterwards shows that the call wrote it.
    bool clicksOnItself = true;
    bool clicksOnChildren = true;
    e.getBackground().getInterceptsMouseClicks (clicksOnItself, clicksOnChildren);
    EXPECT_FALSE (clicksOnItself);
    EXPECT_TRUE (e.getBackground().isOpaque());
    // An index of -1 would mean not a child of the editor. The two comparisons together rule that
    // out for the darkness layer and the bypass button, since each must exceed another index.
    EXPECT_GT (e.getIndexOfChildComponent (&e.getMaster().bypassButton),
               e.getIndexOfChildComponent (&e.getDarknessLayer()));
    EXPECT_GT (e.getIndexOfChildComponent (&e.getDarknessLayer()), e.getIndexOfChildComponent (&e.getControlsPanel()));
    EXPECT_FALSE (e.getDarknessLayer().isVisible());
    EXPECT_FALSE (e.getSmartActionComponent().isVisible());
    EXPECT_EQ (e.getDisplay().getParentComponent(), &e.getControlsPanel());
    EXPECT_EQ (e.getToolbar().channelsCombo.getParentComponent(), &e);
}
