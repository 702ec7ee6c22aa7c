/*
 * Checks what a frame tick of the editor does: it fetches values from the processor into the frame
 * data and passes them on to the controls and the display. Two fixtures feed it. TickFixture keeps
 * a real processor and runs a silent audio block before the tick, so fetched values follow the
 * parameters; ScriptedFixture swaps in a processor that returns fixed values by id and counts the
 * fetches. A scripted value is requested in one frame and received in the next, which is why tests
 * run two or three frames before they look at the result.
 */
#include "tests/gui/editor/editor/EditorTestSupport.h"

#include "params/model/ParameterFlags.h"
#include "processor/DataIds.h"
#include "tests/support/HostXWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RepaintRecorder.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace
{
using editorTest::EditorFixture;
using K = BandControls::Kind;

// Flat parameter indices. The six bands take up 0 to 107, 18 each, so these begin at 108.
constexpr int hpSelected = 108, hpFreq = 110, lpSelected = 112, lpFreq = 114, lpType = 115;
constexpr int quality = 130, analyserMode = 132, filterMode = 136;

// A product editor whose processor runs audio blocks, so that the values the tick fetches
// follow the parameters.
struct TickFixture : EditorFixture
{
    // Order matters: the channel layout, rate and block size are set before prepareToPlay, and the
    // first frame follows so that a test starts from values already fetched once.
    TickFixture()
    {
        processor->setPlayConfigDetails (2, 2, 48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        frame();
    }

    ~TickFixture() { processor->releaseResources(); }

    // One audio block, then one frame.
    void frame()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        // The block comes before the tick, because what the tick fetches is brought up to date by
        // the audio processing.
        processor->processBlock (buffer, midi);
        editor->frameTimerCallback();
    }

    void set (int index, float normalised) { processor->setParameterFromEditor (index, normalised); }

    // Takes the value in the parameter's own units, such as 1000 Hz, and converts it, since set
    // expects 0 to 1. Reading it back may differ a little, as the edge test allows for.
    void setPlain (int index, double value)
    {
        auto& p = state().getManager().getParameter (index);
        set (index, p.convertToNormalised (value));
    }
};

// A product processor whose value exchange answers chosen ids with fixed values (the others as
// the product does) and counts every id it was asked for.
struct ScriptedDataProcessor : KestruneVeskZQAudioProcessor
{
    juce::var getData (int id) override
    {
        if (juce::isPositiveAndBelow (id, (int) DataId::count))
            ++fetched[(size_t) id];

        const auto found = scripted.find (id);
        // The qualified call goes to the base class; a plain getData here would call itself
        // without end.
        return found != scripted.end() ? found->second : KestruneVeskZQAudioProcessor::getData (id);
    }

    void script (int id, juce::var value) { scripted[id] = std::move (value); }

    std::map<int, juce::var> scripted;
    std::array<int, DataId::count> fetched {};
};

// An editor of a processor that answers from a script. Nothing processes audio: the tick
// fetches what it requested in the frame before.
struct ScriptedFixture : EditorFixture
{
    ScriptedFixture()
    {
        // The editor goes first because it works on the processor about to be replaced; makeEditor
        // then builds one on the scripted processor.
        editor.reset();
        processor = std::make_unique<ScriptedDataProcessor>();
        makeEditor();
    }

    // The unchecked cast holds because the constructor put a ScriptedDataProcessor there; a test
    // must not replace the processor.
    ScriptedDataProcessor& scripted() { return static_cast<ScriptedDataProcessor&> (*processor); }

    // Enough frames for a scripted value to be requested and received.
    void frames (int count = 2)
    {
        for (int i = 0; i < count; ++i)
            editor->frameTimerCallback();
    }
};

juce::var curve (int size, const std::function<double (int)>& valueAt)
{
    juce::Array<juce::var> values;

    for (int i = 0; i < size; ++i)
        values.add (valueAt (i));

    return values;
}

using Layer = VeskDisplay::Layer;

// Counts from one in the name and from zero in the code: band2 is index 1, the same band as
// getBand (1).
int band2 (int kind)
{
    return BandControls::parameterIndex (1, kind);
}

// The display keeps ranges in its own coordinates: the tick handed over (low, high) Hz when
// handing them over again changes nothing.
void expectFilterRange (VeskDisplay& display, int handle, double lowHz, double highHz)
{
    // The check writes to the display: after a failure the expected range stays in place for that
    // handle, so a repeated check of it would pass.
    const auto shown = display.getFilterRange (handle);
    display.setFilterRange ((float) lowHz, (float) highHz, handle);
    EXPECT_EQ (display.getFilterRange (handle), shown) << "handle " << handle << ": " << lowHz << ", " << highHz;
}
} // namespace

// What the processor tells the host of each parameter, as the plug-in wrappers hear it.
struct HostNotices : juce::AudioProcessorListener
{
    // Stays registered for as long as it lives, so it has to be destroyed before the processor:
    // declare it after the fixture.
    explicit HostNotices (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostNotices() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        told[index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::map<int, float> told;
};

TEST (EditorFrameTick, SwitchingABandOffDeselectsItInTheSameFrameWithoutHistoryAndTellsTheHost)
{
    TickFixture f;
    f.set (band2 (K::active), 1.0f);
    f.set (band2 (K::selected), 1.0f);
    f.frame();
    ASSERT_TRUE (f.editor->getBand (1).selectionButton.getToggleState());

    // Empties the flag left by selecting the band; if it is found set after the tick, the tick has
    // set it.
    f.state().consumeChangeFlags (band2 (K::selected), ParameterChange::hostPending);
    f.set (band2 (K::active), 0.0f);
    // Taken after the band is switched off but before the tick, so a difference could only come
    // from the deselection the tick makes.
    const bool couldUndo = f.state().canUndo();
    HostNotices notices (*f.processor);
    f.editor->frameTimerCallback();

    EXPECT_FALSE (f.state().getBoolValue (band2 (K::selected)));
    EXPECT_FALSE (f.editor->getBand (1).selectionButton.getToggleState());
    EXPECT_FALSE (f.editor->getBand (1).activeButton.getToggleState());
    EXPECT_FALSE (f.state().consumeChangeFlags (band2 (K::selected), ParameterChange::hostPending));
    EXPECT_EQ (f.state().canUndo(), couldUndo);

    // The host, which knew the band selected, learns the selection that holds from the message
    // thread, as of any change the plug-in makes itself.
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return notices.told.count (band2 (K::selected)) != 0; }));
    EXPECT_EQ (notices.told[band2 (K::selected)], 0.0f);
}

TEST (EditorFrameTick, TheQualityButtonNamesTheFilterModeAndTheEditorsQualityName)
{
    struct Case
    {
        int mode, quality;
        const char* text;
    };

    // The five cases go through each quality once: 0 Eco, 1 Precise+, 2 Insane+, 3 Precise, 4
    // Insane. The prefix follows the filter mode, Mus. for 0 and Surg. for 1.
    for (const auto c : { Case { 1, 1, "Surg. Precise+" }, Case { 0, 0, "Mus. Eco" }, Case { 0, 4, "Mus. Insane" },
                          Case { 1, 2, "Surg. Insane+" }, Case { 0, 3, "Mus. Precise" } })
    {
        TickFixture f;
        f.setPlain (filterMode, c.mode);
        f.setPlain (quality, c.quality);
        f.frame();
        EXPECT_EQ (f.editor->getToolbar().qualityButton.getButtonText(), c.text);
        EXPECT_FALSE (f.editor->getToolbar().qualityButton.getToggleState());
    }
}

TEST (EditorFrameTick, EcoShowsTheFirstLowPassSlopeDisabledAndKeepsTheStoredOne)
{
    TickFixture f;
    f.setPlain (quality, 1);
    f.setPlain (lpType, 2);
    f.frame();
    auto& slope = f.editor->getFilters().lpSlopeSlider;
    ASSERT_EQ (slope.getSelectedItemIndex(), 2);

    f.setPlain (quality, 0);
    f.frame();
    EXPECT_EQ (slope.getSelectedItemIndex(), 0);
    EXPECT_FALSE (slope.isEnabled());
    // Eco changes what the combo shows, not the parameter; the stored 2 is what brings the slope
    // back once quality leaves 0.
    EXPECT_EQ (f.state().getIntValue (lpType), 2);

    f.setPlain (quality, 3);
    f.frame();
    EXPECT_EQ (slope.getSelectedItemIndex(), 2);
    EXPECT_TRUE (slope.isEnabled());
}

TEST (EditorFrameTick, TheDynamicsButtonSaysStickyOrThresAndWideBandIsLitWhileSplitIsOff)
{
    TickFixture f;
    auto& band = f.editor->getBand (1);

    f.setPlain (band2 (K::dynActive), 2);
    f.frame();
    EXPECT_EQ (band.dynButton.getButtonText(), "STICKY");
    EXPECT_TRUE (band.dynButton.getToggleState());
    EXPECT_EQ (f.editor->getFrameData().bandDynModes[1], 2);

    f.setPlain (band2 (K::dynActive), 0);
    f.frame();
    EXPECT_EQ (band.dynButton.getButtonText(), "THRES");
    EXPECT_FALSE (band.dynButton.getToggleState());

    // Goes true, false, true so that both directions of the change are seen. The button is the
    // inverse of the parameter, whereas the display gets split as it is.
    for (const bool split : { true, false, true })
    {
        f.set (band2 (K::dynSplit), split ? 1.0f : 0.0f);
        f.frame();
        EXPECT_EQ (band.widebandButton.getToggleState(), ! split);
        EXPECT_EQ (f.editor->getDisplay().getSplit (1), split);
    }
}

TEST (EditorFrameTick, HandsTheDisplayTheBandAndFilterEdges)
{
    // For 1000 Hz and Q 1 the edges are 1000 x (sqrt 2 - 1) and 1000 x (sqrt 2 + 1): 2000 Hz
    // apart, with a product of 1000 squared.
    const auto edges = bandEdges (1000.0, 1.0);
    EXPECT_NEAR (edges.lower, 414.214, 1.0e-3);
    EXPECT_NEAR (edges.upper, 2414.214, 1.0e-3);
    EXPECT_NEAR (std::sqrt (edges.lower * edges.upper), 1000.0, 1.0e-9) << "geometric centre";

    TickFixture f;
    f.set (band2 (K::active), 1.0f);
    f.setPlain (band2 (K::freq), 1000.0);
    f.setPlain (band2 (K::q), 1.0);
    f.set (hpSelected, 1.0f);
    f.setPlain (hpFreq, 100.0);
    f.set (lpSelected, 1.0f);
    f.setPlain (lpFreq, 8000.0);
    f.frame();

    auto& display = f.editor->getDisplay();
    // Read back from the state instead of using 1000 and 1, because the trip through the
    // normalised scale may shift them slightly and the ranges are compared exactly.
    const double f0 = f.state().getValue (band2 (K::freq));
    const double q0 = f.state().getValue (band2 (K::q));
    const auto expected = bandEdges (f0, q0);
    expectFilterRange (display, 1, expected.lower, expected.upper);

    const double hp = f.state().getValue (hpFreq);
    const double lp = f.state().getValue (lpFreq);
    EXPECT_NEAR (hp, 100.0, 1.0);
    EXPECT_NEAR (lp, 8000.0, 50.0);
    // Handles 0 to 5 are the bands, 6 is the high pass and 7 the low pass. With 100 Hz the first
    // filter spans 1 to about 400 Hz, with 8000 Hz the second about 2000 to 44000 Hz.
    expectFilterRange (display, 6, 1.0, 4.0 * hp);
    expectFilterRange (display, 7, lp / 4.0, 44000.0);

    for (int b = 0; b < 6; ++b)
    {
        const auto e = bandEdges (f.state().getValue (BandControls::parameterIndex (b, K::freq)),
                                  f.state().getValue (BandControls::parameterIndex (b, K::q)));
        const bool on = f.state().getBoolValue (BandControls::parameterIndex (b, K::active));
        expectFilterRange (display, b, on ? e.lower : 0.0, on ? e.upper : 0.0);
    }

    f.set (hpSelected, 0.0f);
    f.frame();
    expectFilterRange (display, 6, 0.0, 0.0);
}

TEST (EditorFrameTick, RingPositionsAndTheDisplayGrid)
{
    // The values fit 0.5 + dB / 40 held within 0 to 1: -3 dB gives 0.5 - 0.075 = 0.425, and -25 dB
    // would give -0.125 and ends at 0.
    EXPECT_FLOAT_EQ (outGainRingPosition (0.0), 0.5f);
    EXPECT_FLOAT_EQ (outGainRingPosition (-3.0), 0.425f);
    EXPECT_FLOAT_EQ (outGainRingPosition (-25.0), 0.0f);
    EXPECT_FLOAT_EQ (outGainRingPosition (25.0), 1.0f);
    EXPECT_FLOAT_EQ (gainRingPosition (9.0), 0.75f);
    EXPECT_FLOAT_EQ (thresholdRingPosition (-25.0), 0.5f);
    EXPECT_FLOAT_EQ (thresholdRingPosition (3.0), 1.0f);

    TickFixture f;
    const auto& grid = f.editor->getFrameData().displayFrequencies;
    EXPECT_NEAR (grid.front(), 10.0, 1.0e-9);
    EXPECT_NEAR (grid.back(), 40000.0, 1.0e-6);

    // 512 points make 511 equal steps on a logarithmic axis from 10 to 40000 Hz, a factor of 4000
    // overall, so neighbours differ by a factor of about 1.0164.
    for (size_t i = 1; i < grid.size(); ++i)
        ASSERT_NEAR (grid[i] / grid[i - 1], std::pow (4000.0, 1.0 / 511.0), 1.0e-9);

    // Every analyser frequency maps to its nearest display point.
    const auto& data = f.editor->getFrameData();

    for (size_t i = 0; i < data.analyserFrequencies.size(); ++i)
    {
        const double hz = data.analyserFrequencies[i];
        const int j = data.analyserToDisplayIndex[i];

        // Comparing with the two neighbours is enough: the grid rises steadily, so if neither is
        // closer, no point farther away is. The range check drops the missing neighbour at either
        // end.
        for (int k : { j - 1, j + 1 })
        {
            if (k >= 0 && k < EditorFrameData::displayPoints)
            {
                ASSERT_LE (std::abs (grid[(size_t) j] - hz), std::abs (grid[(size_t) k] - hz));
            }
        }
    }
}

TEST (EditorFrameTick, AnalyserOffWithoutLearnCaptureDropsTheLevelsToTheFloor)
{
    TickFixture f;
    f.setPlain (analyserMode, 3);

    for (int i = 0; i < 4; ++i)
        f.frame();

    EXPECT_EQ (f.editor->getFrameData().analyserMode, 3);

    for (const double level : f.editor->getFrameData().analyserLevels)
        ASSERT_EQ (level, -200.0);

    EXPECT_TRUE (f.editor->getAnalyserButtons().offButton.getToggleState());
    EXPECT_TRUE (f.editor->getAnalyserButtons().offButton.isVisible());
    EXPECT_FALSE (f.editor->getDisplay().getLayer (Layer::analyser).isVisible());
}

TEST (EditorFrameTick, WithLearnCaptureTheInputSpectrumKeepsComingInOffAndSideChain)
{
    ScriptedFixture f;
    auto& p = f.scripted();
    p.script (DataId::learnCaptureOn, true);
    // Input at -30 and side chain at -70 make the source of a level recognisable from its number.
    p.script (DataId::analyserLevels, curve (EditorFrameData::analyserPoints, [] (int) { return -30.0; }));
    p.script (DataId::sidechainAnalyserCurve, curve (EditorFrameData::analyserPoints, [] (int) { return -70.0; }));

    // Mode 3 is off and 2 the side chain. Side chain has to come last because the check after the
    // loop still runs with the mode scripted here.
    for (const int mode : { 3, 2 })
    {
        SCOPED_TRACE (mode);
        p.script (DataId::analyserMode, mode);
        p.fetched = {};
        f.frames (3);
        EXPECT_GT (p.fetched[DataId::analyserLevels], 0);
        EXPECT_EQ (p.fetched[DataId::sidechainAnalyserCurve], 0);

        for (const double level : f.editor->getFrameData().analyserLevels)
            ASSERT_EQ (level, -30.0);
    }

    // Without it, the side chain's curve.
    p.script (DataId::learnCaptureOn, false);
    f.frames (3);

    for (const double level : f.editor->getFrameData().analyserLevels)
        ASSERT_EQ (level, -70.0);
}

TEST (EditorFrameTick, ACurveWithAnInfinitePointIsStillDrawnAndTheNextOneFollows)
{
    ScriptedFixture f;
    auto& p = f.scripted();
    auto& response = f.editor->getDisplay().getLayer (Layer::response);
    // With dynamics reported off, eqCurveDisplay is the curve in use; the bad point sits at index
    // 100 among flat values.
    p.script (DataId::dynamicsActive, false);
    p.script (DataId::eqCurveDisplay, curve (EditorFrameData::displayPoints, [] (int j) {
                  return j == 100 ? -std::numeric_limits<double>::infinity() : 2.0;
              }));
    f.frames (3);
    EXPECT_EQ (f.editor->getFrameData().eqCurve[100], -200.0);
    const auto first = response.getColumns (0);
    EXPECT_FALSE (first.empty()) << "drawn";

    // The flat part moves from 2 to -4 as well, so a curve that still updates must give different
    // columns, while one frozen by the NaN would keep the old ones.
    p.script (DataId::eqCurveDisplay, curve (EditorFrameData::displayPoints, [] (int j) {
                  return j == 100 ? std::numeric_limits<double>::quiet_NaN() : -4.0;
              }));
    f.frames (3);
    EXPECT_NE (response.getColumns (0), first) << "updating";
}

TEST (EditorFrameTick, DisplayHiddenHidesTheAnalyserButtonsAndSaysDisplayOff)
{
    TickFixture f;
    // Mode 4 hides the display as a whole, unlike 3, which turns the analyser off and leaves its
    // Off button on show.
    f.setPlain (analyserMode, 4);
    f.frame();

    auto& buttons = f.editor->getAnalyserButtons();
    EXPECT_FALSE (buttons.inButton.isVisible());
    EXPECT_FALSE (buttons.offButton.isVisible());
    EXPECT_EQ (f.editor->getToolbar().displayModeButton.getButtonText(), "Display: Off");
    EXPECT_FALSE (f.editor->getToolbar().displayModeButton.getToggleState());

    f.setPlain (analyserMode, 2);
    f.frame();
    EXPECT_TRUE (buttons.scButton.isVisible());
    EXPECT_TRUE (buttons.scButton.getToggleState());
    EXPECT_EQ (f.editor->getToolbar().displayModeButton.getButtonText(), "Display: On");
}

TEST (EditorFrameTick, ReceivedLevelsAreKeptFiniteSoOneBadPointNeverFreezesTheCurve)
{
    EXPECT_EQ (EditorFrameData::limitDb (-std::numeric_limits<double>::infinity()), -200.0);
    EXPECT_EQ (EditorFrameData::limitDb (std::numeric_limits<double>::infinity()), 200.0);
    // NaN fails every ordering comparison, so a plain clamp would let it through; it has to be
    // caught and sent to the floor.
    EXPECT_EQ (EditorFrameData::limitDb (std::numeric_limits<double>::quiet_NaN()), -200.0);
    EXPECT_EQ (EditorFrameData::limitDb (-3.5), -3.5);
}

TEST (EditorFrameTick, AnalyserOutAddsTheEffectiveEqResponseAtTheNearestDisplayPoint)
{
    ScriptedFixture f;
    auto& p = f.scripted();
    // A ramp from -12 to 12 dB: neighbouring points differ by 24 / 511, about 0.047 dB, so an
    // index wrong by one is far outside the tolerance of 1e-9.
    const auto eqAt = [] (int j) { return -12.0 + 24.0 * j / 511.0; };
    p.script (DataId::analyserMode, 1);
    p.script (DataId::dynamicsActive, false);
    p.script (DataId::analyserLevels, curve (EditorFrameData::analyserPoints, [] (int) { return -50.0; }));
    p.script (DataId::eqCurveDisplay, curve (EditorFrameData::displayPoints, eqAt));
    f.frames (3);

    const auto& data = f.editor->getFrameData();
    ASSERT_EQ (data.analyserMode, 1);

    // The nearest display point, found here from the grid's closed form.
    const auto nearest = [] (double hz) {
        // A full search over the formula, independent of the editor's index table; the strict
        // comparison keeps the lower index on a tie.
        int best = 0;

        for (int j = 1; j < EditorFrameData::displayPoints; ++j)
            if (std::abs (10.0 * std::pow (4000.0, j / 511.0) - hz)
                < std::abs (10.0 * std::pow (4000.0, best / 511.0) - hz))
                best = j;

        return best;
    };

    for (size_t i = 0; i < data.shownAnalyserLevels.size(); ++i)
        ASSERT_NEAR (data.shownAnalyserLevels[i], -50.0 + eqAt (nearest (data.analyserFrequencies[i])), 1.0e-9) << i;

    EXPECT_TRUE (f.editor->getDisplay().getLayer (Layer::analyser).isVisible());

    // With dynamics running, the dynamic response is the effective one.
    p.script (DataId::dynamicsActive, true);
    p.script (DataId::dynamicEqCurveDisplay, curve (EditorFrameData::displayPoints, [] (int) { return 6.0; }));
    f.frames (3);

    for (const double level : data.shownAnalyserLevels)
        ASSERT_DOUBLE_EQ (level, -44.0);

    // Input shows the levels as they came.
    p.script (DataId::analyserMode, 0);
    f.frames (2);

    for (const double level : data.shownAnalyserLevels)
        ASSERT_DOUBLE_EQ (level, -50.0);
}

TEST (EditorFrameTick, TheHiddenDisplayWithoutItsAreaRequestsAndDrawsNoCurve)
{
    ScriptedFixture f;
    auto& p = f.scripted();
    auto& display = f.editor->getDisplay();
    p.script (DataId::analyserMode, 0);
    p.script (DataId::dynamicsActive, true);
    p.script (DataId::analyserLevels, curve (EditorFrameData::analyserPoints, [] (int) { return -40.0; }));
    p.script (DataId::eqCurveDisplay, curve (EditorFrameData::displayPoints, [] (int) { return 3.0; }));
    f.frames (3);
    ASSERT_TRUE (display.getLayer (Layer::analyser).isVisible());

    // The mode is changed twice: as a parameter, and in the script, which otherwise would go on
    // answering 0 to the tick. The asserts confirm that the area is hidden and the mode received.
    f.setMode (132, 4);
    p.script (DataId::analyserMode, 4);
    f.frames (3);
    ASSERT_FALSE (f.editor->isDisplayAreaShown());
    ASSERT_EQ (f.editor->getFrameData().analyserMode, 4);

    // From here on, curves change in the processor but none is asked for or drawn.
    p.script (DataId::eqCurveDisplay, curve (EditorFrameData::displayPoints, [] (int) { return -9.0; }));
    const auto columns = display.getLayer (Layer::response).getColumns (0);
    p.fetched = {};
    f.frames (4);

    for (const int id :
         { (int) DataId::eqCurveDisplay, (int) DataId::dynamicEqCurveDisplay, (int) DataId::dynamicGainCurve,
           (int) DataId::analyserLevels, (int) DataId::sidechainAnalyserCurve })
        EXPECT_EQ (p.fetched[(size_t) id], 0) << "data id " << id;

    EXPECT_GT (p.fetched[DataId::bandDetectorLevels], 0) << "the knobs' levels still come";
    EXPECT_FALSE (display.getLayer (Layer::analyser).isVisible());
    EXPECT_EQ (display.getLayer (Layer::response).getColumns (0), columns);

    // The floor has replaced the scripted -40, so no old spectrum is left behind when the curves
    // stop coming.
    for (const double level : f.editor->getFrameData().analyserLevels)
        ASSERT_EQ (level, -200.0);
}

TEST (EditorFrameTick, ANoticeWaitsWhileABannerIsOpenAndShowsOnceItCloses)
{
    ScriptedFixture f;
    auto& p = f.scripted();
    f.editor->showInfoBanner (juce::Colour (0xff00ff00), "first", "", 0, false);
    f.frames (1);
    p.script (DataId::noticeText, "second");
    p.fetched = {};
    f.frames (3);

    // Leaving the notice with the processor is what keeps it from being lost; it is fetched once
    // the banner has gone.
    EXPECT_EQ (p.fetched[DataId::noticeText], 0) << "not even fetched";
    ASSERT_NE (f.editor->getInfoBanner(), nullptr);
    EXPECT_EQ (f.editor->getInfoBanner()->getText(), "first");

    f.editor->closeInfoBanner();
    f.frames (2);
    ASSERT_NE (f.editor->getInfoBanner(), nullptr);
    EXPECT_EQ (f.editor->getInfoBanner()->getText(), "second");
    EXPECT_EQ (f.editor->getInfoBanner()->getColour(), juce::Colour (0xffff0000));
    EXPECT_EQ (f.editor->getInfoBanner()->getActionMessage(), "Data_GUI_WarningPopup");
}

TEST (EditorFrameTick, ALoudnessMatchOfThreeDecibelsSpansTheOutputRingAndBypassFreezesIt)
{
    ScriptedFixture f;
    auto& p = f.scripted();
    auto& ring = f.editor->getMaster().outGainSlider;
    // A match of 3 dB spans from the ring position of -3 dB, 0.425, to that of 0 dB, 0.5.
    p.script (DataId::loudnessMatchDb, 3.0);
    f.frames (2);
    EXPECT_FLOAT_EQ (ring.getRingLower(), 0.425f);
    EXPECT_FLOAT_EQ (ring.getRingUpper(), 0.5f);
    EXPECT_FALSE (f.editor->getDisplay().isDimmed());

    f.processor->setParameterFromEditor (125, 1.0f); // bypass_master
    // Under bypass the new -6 must not reach the ring. Once bypass ends it does, on the other side
    // of the centre: 0.5 + 6 / 40 = 0.65.
    p.script (DataId::loudnessMatchDb, -6.0);
    f.frames (2);
    EXPECT_FLOAT_EQ (ring.getRingLower(), 0.425f);
    EXPECT_FLOAT_EQ (ring.getRingUpper(), 0.5f);
    EXPECT_TRUE (f.editor->getDisplay().isDimmed());

    f.processor->setParameterFromEditor (125, 0.0f);
    f.frames (1);
    EXPECT_FLOAT_EQ (ring.getRingLower(), 0.5f);
    EXPECT_FLOAT_EQ (ring.getRingUpper(), 0.65f);
}

TEST (EditorFrameTick, AWindowTheHostHidesFetchesFeedsAndDrawsNothingUntilItShowsAgain)
{
    using Show = std::function<void (kzvtest::HostXWindow&, juce::Component&, bool)>;

    struct Case
    {
        const char* what;
        Show show;
    };

    // Hosts hide a plug-in window by unmapping their own window around it, or the plug-in's.
    const Case cases[] = {
        { "the host's window unmapped",
          [] (kzvtest::HostXWindow& host, juce::Component&, bool shown) { host.setMapped (shown); } },
        { "the editor's own window unmapped", [] (kzvtest::HostXWindow& host, juce::Component& editor,
                                                  bool shown) { host.setComponentWindowMapped (editor, shown); } },
    };

    for (const auto& c : cases)
    {
        // Declared before the fixture, so the host window outlives the editor embedded in it.
        kzvtest::HostXWindow host ({ 0, 0, 1200, 900 });
        ASSERT_TRUE (host.isValid());
        ScriptedFixture f;
        auto& p = f.scripted();
        auto& display = f.editor->getDisplay();
        p.script (DataId::analyserMode, 0);
        p.script (DataId::analyserLevels, curve (EditorFrameData::analyserPoints, [] (int) { return -40.0; }));
        p.script (DataId::eqCurveDisplay, curve (EditorFrameData::displayPoints, [] (int) { return 3.0; }));
        host.embed (*f.editor);

        // Frames until the editor has looked at its window (a look is due every 200 ms).
        const auto framesUntilPaused = [&f] (bool paused) {
            // Runs a frame per pass while messages are pumped, until the editor's paused state is
            // the wanted one; the asserts that use it fail if that does not come in time.
            return kzvtest::pumpUntil (
                [&f, paused] {
                    f.frames (1);
                    return f.editor->isFrameWorkPaused() == paused;
                },
                5000);
        };

        ASSERT_TRUE (framesUntilPaused (false)) << c.what;
        f.frames (3);
        ASSERT_TRUE (display.getLayer (Layer::analyser).isVisible()) << c.what;
        const auto shownColumns = display.getLayer (Layer::response).getColumns (0);

        c.show (host, *f.editor, false);
        ASSERT_TRUE (framesUntilPaused (true)) << c.what;

        // Meanwhile the processor's curve and, from the host, band II's gain change.
        p.script (DataId::eqCurveDisplay, curve (EditorFrameData::displayPoints, [] (int) { return -9.0; }));
        // Set on the JUCE parameter directly, as a host does, so the change does not go through
        // the editor.
        f.processor->getParameters()[band2 (K::gain)]->setValue (0.8f);
        // The display takes ownership through setCachedComponentImage, so the raw pointer must not
        // be used after the call with nullptr at the end of the pass.
        auto* recorder = new kzvtest::RepaintRecorder();
        display.setCachedComponentImage (recorder);
        // Drops what putting the recorder in place may have recorded, so that later entries come
        // from the frames run after it.
        recorder->reset();
        p.fetched = {};
        f.frames (10);

        for (int id = 0; id < DataId::count; ++id)
            EXPECT_EQ (p.fetched[(size_t) id], 0) << c.what << ": data id " << id << " fetched";

        EXPECT_TRUE (recorder->areas.empty() && recorder->wholeRepaints == 0) << c.what << ": the display drawn";
        EXPECT_EQ (display.getLayer (Layer::response).getColumns (0), shownColumns) << c.what;
        // The knob lags behind while paused, yet the engine must already have the change: the next
        // check wants no DSP update left pending.
        EXPECT_NE (f.editor->getBand (1).gainSlider.getValue(), 0.8) << c.what;
        EXPECT_FALSE (f.state().isDspUpdatePending (band2 (K::gain))) << c.what << ": the engine waits for the change";

        // Shown again: the values come, the controls catch up, the display shows the curve of now.
        c.show (host, *f.editor, true);
        ASSERT_TRUE (framesUntilPaused (false)) << c.what;
        f.frames (3);
        // The counts were zero at the end of the pause and have not been reset since, so a
        // positive one dates from after the window was shown again.
        EXPECT_GT (p.fetched[DataId::analyserLevels], 0) << c.what;
        EXPECT_FLOAT_EQ ((float) f.editor->getBand (1).gainSlider.getValue(), 0.8f) << c.what;
        EXPECT_NE (display.getLayer (Layer::response).getColumns (0), shownColumns) << c.what;
        EXPECT_FALSE (recorder->areas.empty() && recorder->wholeRepaints == 0) << c.what << ": the display not drawn";
        display.setCachedComponentImage (nullptr);
    }
}
