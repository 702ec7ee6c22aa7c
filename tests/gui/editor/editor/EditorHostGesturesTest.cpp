#include "tests/gui/editor/editor/EditorTestSupport.h"

#include "gui/shell/editor/EditorIds.h"
#include "gui/toolkit/IconFont.h"
#include "processor/ProductParameterIndex.h"
#include "tests/support/GestureCheck.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

// Hosts record touch automation, group undo steps and the "modified" state by the gestures a
// plug-in opens around its changes. Every change the editor makes from one user action must
// therefore reach the host inside a gesture of its parameter: begun before the first change,
// ended after the last, one gesture per parameter and action, every gesture ended.
namespace
{
using editorTest::EditorFixture;
using K = BandControls::Kind;
namespace P = ProductParam;

// What the host hears, in order.
struct HostRecord : juce::AudioProcessorListener
{
    using Kind = kzvtest::GestureEvent::Kind;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ({ Kind::change, index });

        // A value the host knows already is no change.
        if (known.count (index) != 0 && known[index] == value)
            unchanged += std::to_string (index) + " ";

        known[index] = value;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Kind::begin, index });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Kind::end, index });
    }

    int count (Kind kind) const
    {
        return (int) std::count_if (events.begin(), events.end(),
                                    [kind] (const kzvtest::GestureEvent& e) { return e.kind == kind; });
    }

    int changes() const { return count (Kind::change); }

    // The kinds of the events of one parameter, as letters: "b" begin, "c" change, "e" end.
    std::string of (int index) const
    {
        std::string kinds;

        for (const auto& e : events)
            if (e.parameter == index)
                kinds += e.kind == Kind::begin ? 'b' : (e.kind == Kind::change ? 'c' : 'e');

        return kinds;
    }

    // The values the host knows, from the start, and the parameters it was sent unchanged.
    void startFrom (juce::AudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            known[parameter->getParameterIndex()] = parameter->getValue();
    }

    std::vector<kzvtest::GestureEvent> events;
    std::map<int, float> known;
    std::string unchanged;
};

juce::MouseEvent eventOn (juce::Component& component, juce::Point<int> at, juce::Point<int> downAt,
                          juce::ModifierKeys mods, int clicks, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt.toFloat(), now,
                             clicks, dragged);
}

juce::MouseWheelDetails wheelNotch (float deltaY)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

// Modifier keys as the framework reports them during a click, restored afterwards.
struct HeldKeys
{
    explicit HeldKeys (int flags) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags); }
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
};

// Bands I and III on, band I selected, the display showing them; the host listens from the
// first action on.
struct GestureFixture : EditorFixture
{
    GestureFixture()
    {
        // The wheel's runs end by a clock of the test's, never the wall's.
        editor->getWheelRunTimer().setClock ([this] { return now; });
        setBand (0, K::freq, 0.3f);
        setBand (2, K::freq, 0.6f);
        setBandToggle (0, K::active, true);
        setBandToggle (2, K::active, true);
        select ({ 0 });
    }

    ~GestureFixture() { processor->removeListener (&host); }

    void setBand (int band, int kind, float v)
    {
        processor->setParameterFromEditor (BandControls::parameterIndex (band, kind), v);
    }

    void select (std::initializer_list<int> selectedBands)
    {
        for (int b = 0; b < 6; ++b)
            setBandToggle (b, K::selected,
                           std::find (selectedBands.begin(), selectedBands.end(), b) != selectedBands.end());
        tick (2);
    }

    void listen()
    {
        host.startFrom (*processor);
        processor->addListener (&host);
    }

    VeskDisplay& display() { return editor->getDisplay(); }
    juce::Point<int> handle (int h) { return display().getHandle (h).getBounds().getCentre(); }

    // The host position of a band's parameter.
    int hostPosition (int band, int kind)
    {
        return state().getHostPosition (BandControls::parameterIndex (band, kind));
    }

    // A notch of the wheel over band I's handle or its gain knob, after the time given.
    void wheelOnHandle (std::uint32_t after = 0)
    {
        now += after;
        display().mouseWheelMove (eventOn (display(), handle (0), handle (0), {}, 0, false),
                                  wheelNotch (60.0f / 256.0f));
    }

    void wheelOnKnob (std::uint32_t after = 0)
    {
        now += after;
        auto& knob = editor->getBand (0).gainSlider;
        const auto centre = knob.getLocalBounds().getCentre();
        knob.mouseWheelMove (eventOn (knob, centre, centre, {}, 0, false), wheelNotch (60.0f / 256.0f));
    }

    // Time passes, and the wheel's timer fires.
    void rest (std::uint32_t milliseconds)
    {
        now += milliseconds;
        editor->getWheelRunTimer().look();
    }

    // A press and moves on the display, a frame after each move; where the pointer is then.
    juce::Point<int> pressAndMoveOnDisplay (juce::Point<int> from, std::initializer_list<juce::Point<int>> steps)
    {
        display().mouseDown (eventOn (display(), from, from, leftButton, 1, false));
        auto at = from;

        for (const auto step : steps)
        {
            at = from + step;
            display().mouseDrag (eventOn (display(), at, from, leftButton, 1, true));
            tick (1);
        }

        return at;
    }

    // A press, moves with a frame between them, and a release, on the display.
    void dragOnDisplay (juce::Point<int> from, std::initializer_list<juce::Point<int>> steps)
    {
        const auto at = pressAndMoveOnDisplay (from, steps);
        display().mouseUp (eventOn (display(), at, from, {}, 1, true));
    }

    // The toolbar button showing the glyph, or with the tooltip.
    juce::Button& toolbarButton (const juce::String& textOrTooltip)
    {
        for (auto* child : editor->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                if (button->getButtonText() == textOrTooltip || button->getTooltip() == textOrTooltip)
                    return *button;

        ADD_FAILURE() << "no toolbar button " << textOrTooltip;
        return editor->getToolbar().qualityButton;
    }

    // A click on a toggling button: the toggle flips, then the editor hears of it.
    void click (juce::Button& button, int modifiers = 0)
    {
        HeldKeys keys (modifiers);
        button.setToggleState (! button.getToggleState(), juce::dontSendNotification);
        editor->buttonClicked (&button);
    }

    HostRecord host;
    std::uint32_t now = 1000;
};

struct UserAction
{
    const char* what;
    std::function<void (GestureFixture&)> prepare;
    std::function<void (GestureFixture&)> act;

    // The action replaces a whole set of values (a program, a state, a band's stored values):
    // the host hears each of them, changed or not.
    bool replacesValues = false;
};

void nothing (GestureFixture&) {}

const UserAction userActions[] = {
    { "a band's handle dragged on the display", nothing,
      [] (GestureFixture& f) {
          f.dragOnDisplay (f.handle (0), { { 10, -8 }, { 25, -20 }, { 40, -12 } });
      } },
    { "two selected handles dragged together",
      [] (GestureFixture& f) {
          f.select ({ 0, 2 });
      },
      [] (GestureFixture& f) {
          f.dragOnDisplay (f.handle (2), { { -10, 6 }, { -30, 14 } });
      } },
    { "a lasso drawn round both handles", nothing,
      [] (GestureFixture& f) {
          const auto corner = f.display().getPlotArea().getTopLeft().toInt() + juce::Point<int> (4, 4);
          const auto end = f.display().getPlotArea().getBottomRight().toInt() - juce::Point<int> (4, 4);
          f.dragOnDisplay (corner, { end - corner });
      } },
    { "the wheel turned over a handle", nothing, [] (GestureFixture& f) { f.wheelOnHandle(); } },
    { "the wheel turned over a knob", nothing, [] (GestureFixture& f) { f.wheelOnKnob(); } },
    { "a double-click that places a band",
      [] (GestureFixture& f) {
          f.setBandToggle (1, K::active, false);
          f.tick (1);
      },
      [] (GestureFixture& f) {
          const auto at = f.display().getPlotArea().getCentre().toInt() + juce::Point<int> (-60, -30);
          f.display().mouseDoubleClick (eventOn (f.display(), at, at, leftButton, 2, false));
      } },
    // From bell to high shelf: the shelf's limits hold the bell's high Q back.
    { "a right-click that steps a band's shape", [] (GestureFixture& f) { f.setBand (0, K::q, 0.95f); },
      [] (GestureFixture& f) {
          f.display().mouseDown (eventOn (f.display(), f.handle (0), f.handle (0), rightButton, 1, false));
          f.display().mouseUp (eventOn (f.display(), f.handle (0), f.handle (0), {}, 1, false));
      } },
    { "shift+alt on a handle reverts its band", [] (GestureFixture& f) { f.setBand (0, K::gain, 0.8f); },
      [] (GestureFixture& f) {
          const auto mods = leftButton.withFlags (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
          f.display().mouseDown (eventOn (f.display(), f.handle (0), f.handle (0), mods, 1, false));
          f.display().mouseUp (eventOn (f.display(), f.handle (0), f.handle (0), {}, 1, false));
      },
      true },
    { "a band's number clicked", nothing, [] (GestureFixture& f) { f.click (f.editor->getBand (2).selectionButton); } },
    { "a band switched on", nothing, [] (GestureFixture& f) { f.click (f.editor->getBand (3).activeButton); } },
    { "a shape chosen for two selected bands",
      [] (GestureFixture& f) {
          f.select ({ 0, 2 });
      },
      [] (GestureFixture& f) { f.click (f.editor->getBand (0).lowShelfButton); } },
    { "alt-click on bypass resets the levels", [] (GestureFixture& f) { f.setBand (0, K::gain, 0.8f); },
      [] (GestureFixture& f) { f.click (f.editor->getMaster().bypassButton, juce::ModifierKeys::altModifier); }, true },
    { "a value typed into a knob's field", nothing,
      [] (GestureFixture& f) {
          auto& slider = f.editor->getBand (0).gainSlider;
          juce::Label* field = nullptr;

          for (auto* child : slider.getChildren())
              if (auto* label = dynamic_cast<juce::Label*> (child))
                  field = label;

          ASSERT_NE (field, nullptr);
          field->setText ("4 dB", juce::sendNotificationSync);
      } },
    { "a display menu item chosen", nothing, [] (GestureFixture& f) { f.editor->handleMenuResult (1002); } },
    { "a quality chosen from its menu", nothing, [] (GestureFixture& f) { f.editor->handleQualityResult (1); } },
    { "a channel mode chosen", nothing,
      [] (GestureFixture& f) {
          f.editor->getToolbar().channelsCombo.setSelectedItemIndex (0, juce::sendNotificationSync);
      } },
    { "the wheel over the band row", nothing,
      [] (GestureFixture& f) {
          const juce::Point<int> inBandRow { 2, f.editor->getControlsPanel().getHeight() - 248 };
          f.editor->mouseWheelMove (eventOn (*f.editor, inBandRow, inBandRow, {}, 0, false), wheelNotch (0.5f));
      } },
    { "a click beside the controls", nothing,
      [] (GestureFixture& f) {
          const juce::Point<int> beside { 5, f.editor->getHeight() - 200 };
          f.editor->mouseDown (eventOn (*f.editor, beside, beside, leftButton, 1, false));
      } },
    { "undo", [] (GestureFixture& f) { f.setBand (0, K::gain, 0.8f); },
      [] (GestureFixture& f) { f.click (f.toolbarButton (juce::String::charToString (IconGlyph::arrowLeft))); }, true },
    { "the next preset", nothing,
      [] (GestureFixture& f) { f.click (f.toolbarButton (juce::String::charToString (IconGlyph::caretDown))); }, true },
    // The state button on show names the state selected; a click selects the other.
    { "state A after a change in state B",
      [] (GestureFixture& f) {
          f.click (f.toolbarButton ("Copy A to B"));
          f.click (f.toolbarButton ("State A"));
          f.setBand (0, K::gain, 0.8f);
      },
      [] (GestureFixture& f) { f.click (f.toolbarButton ("State B")); }, true },
    { "the smart-operations panel cancelled after a preview",
      [] (GestureFixture& f) {
          f.click (f.editor->getToolbar().smartOpsButton);
          f.state().setNormalisedWithUndo (BandControls::parameterIndex (0, K::gain), 0.8f);
          f.processor->notifyHostOfChangedParameters();
      },
      [] (GestureFixture& f) { f.editor->getSmartActionComponent().closePanel(); }, true },
};

TEST (EditorHostGestures, EveryUserActionIsOneGesturePerParameter)
{
    for (const auto& action : userActions)
    {
        SCOPED_TRACE (action.what);
        GestureFixture f;
        action.prepare (f);
        f.listen();

        action.act (f);

        // What the action left for later (a limit its change moved) belongs to it too; a
        // wheel's run ends after its pause.
        f.processor->performDeferredWork();
        f.tick (1);
        f.rest (WheelGestureRun::pauseMilliseconds);

        EXPECT_GT (f.host.changes(), 0) << "the host heard of no change";
        EXPECT_EQ (kzvtest::gestureProblems (f.host.events), "");

        if (! action.replacesValues)
        {
            EXPECT_EQ (f.host.unchanged, "") << "parameters the action left as they were";
        }
    }
}

// A drag is one gesture from press to release, however many frames and moves it spans: the
// host hears its begin before the first move and its end only with the release.
TEST (EditorHostGestures, AHandleDragEndsItsGesturesWithTheRelease)
{
    GestureFixture f;
    f.listen();
    const auto from = f.handle (0);
    const auto at = f.pressAndMoveOnDisplay (from, { { 30, -20 }, { 50, -10 } });

    EXPECT_EQ (f.host.count (HostRecord::Kind::end), 0) << "a gesture ended while the handle was still held";

    f.display().mouseUp (eventOn (f.display(), at, from, {}, 1, true));
    EXPECT_EQ (f.host.of (f.state().getHostPosition (BandControls::parameterIndex (0, K::freq))), "bcce");
    EXPECT_EQ (f.host.of (f.state().getHostPosition (BandControls::parameterIndex (0, K::gain))), "bcce");
}

// A band turned from bell to shelf holds its high Q back within the shelf's limits: the host
// hears the Q that holds as part of the same action, not later on its own.
TEST (EditorHostGestures, AQHeldBackByANewShapeIsPartOfTheShapesAction)
{
    GestureFixture f;
    f.setBand (0, K::q, 0.95f);
    const int q = f.state().getHostPosition (BandControls::parameterIndex (0, K::q));
    const float qBefore = f.processor->getParameters()[q]->getValue();
    f.listen();

    f.display().mouseDown (eventOn (f.display(), f.handle (0), f.handle (0), rightButton, 1, false));
    f.display().mouseUp (eventOn (f.display(), f.handle (0), f.handle (0), {}, 1, false));
    f.processor->performDeferredWork();

    EXPECT_NE (f.processor->getParameters()[q]->getValue(), qBefore) << "the shelf's limits hold the Q back";
    EXPECT_EQ (f.host.of (q), "bce");
    EXPECT_EQ (kzvtest::gestureProblems (f.host.events), "");
}

// An editor closed while a handle is held ends the gestures its drag opened.
TEST (EditorHostGestures, AnEditorClosedMidDragEndsItsGestures)
{
    GestureFixture f;
    f.listen();
    f.pressAndMoveOnDisplay (f.handle (0), { { 30, -20 } });
    f.editor.reset();

    EXPECT_GT (f.host.changes(), 0);
    EXPECT_EQ (kzvtest::gestureProblems (f.host.events), "");
}
} // namespace

namespace
{
constexpr std::uint32_t pause = WheelGestureRun::pauseMilliseconds;

struct WheelControl
{
    const char* what;
    void (GestureFixture::*turn) (std::uint32_t);
    int kind; // of band I
};

const WheelControl wheelControls[] = {
    { "a handle", &GestureFixture::wheelOnHandle, K::q },
    { "a knob", &GestureFixture::wheelOnKnob, K::gain },
};

// Hosts record no automation of a gesture that ends as it begins: the wheel's steps on one
// control are one gesture, from the first step to a pause without one.
TEST (EditorHostGestures, TheWheelsStepsOnAControlAreOneGestureUntilAPause)
{
    for (const auto& control : wheelControls)
    {
        SCOPED_TRACE (control.what);
        GestureFixture f;
        f.listen();
        const int parameter = f.hostPosition (0, control.kind);

        (f.*control.turn) (0);
        f.rest (pause - 100);
        (f.*control.turn) (100 - 1);
        f.rest (pause - 1);
        (f.*control.turn) (0);
        f.tick (1);

        EXPECT_EQ (f.host.of (parameter), "bccc") << "the gesture ended within the steps";

        f.rest (pause - 1);
        EXPECT_EQ (f.host.of (parameter), "bccc") << "the gesture ended before the pause passed";

        f.rest (1);
        EXPECT_EQ (f.host.of (parameter), "bccce");
        EXPECT_EQ (kzvtest::gestureProblems (f.host.events), "");

        // The next step begins another gesture.
        (f.*control.turn) (0);
        EXPECT_EQ (f.host.of (parameter), "bcccebc");
    }
}

// The run ends before its pause when the pointer leaves the control, another gesture begins or
// the editor closes.
TEST (EditorHostGestures, AWheelsRunEndsAsThePointerLeavesAnotherGestureBeginsOrTheEditorCloses)
{
    struct Ending
    {
        const char* what;
        int kind; // of band I, the wheel's
        void (*end) (GestureFixture&);
    };

    const Ending endings[] = {
        { "the pointer off the handle", K::q,
          [] (GestureFixture& f) {
              const auto off = f.handle (0) + juce::Point<int> (0, 60);
              f.display().mouseMove (eventOn (f.display(), off, off, {}, 0, false));
          } },
        { "the pointer out of the display", K::q,
          [] (GestureFixture& f) { f.display().mouseExit (eventOn (f.display(), {}, {}, {}, 0, false)); } },
        { "the pointer off the knob", K::gain,
          [] (GestureFixture& f) {
              auto& knob = f.editor->getBand (0).gainSlider;
              knob.mouseExit (eventOn (knob, {}, {}, {}, 0, false));
          } },
        { "the wheel on the knob after the handle", K::q, [] (GestureFixture& f) { f.wheelOnKnob(); } },
        { "the wheel on the handle after the knob", K::gain, [] (GestureFixture& f) { f.wheelOnHandle(); } },
        { "a band's number clicked", K::q,
          [] (GestureFixture& f) { f.click (f.editor->getBand (2).selectionButton); } },
        { "a handle pressed", K::gain,
          [] (GestureFixture& f) {
              f.display().mouseDown (eventOn (f.display(), f.handle (2), f.handle (2), leftButton, 1, false));
              f.display().mouseUp (eventOn (f.display(), f.handle (2), f.handle (2), {}, 1, false));
          } },
        { "the editor closed", K::q, [] (GestureFixture& f) { f.editor.reset(); } },
    };

    for (const auto& ending : endings)
    {
        SCOPED_TRACE (ending.what);
        GestureFixture f;
        f.listen();
        const int parameter = f.hostPosition (0, ending.kind);
        auto turn = ending.kind == K::q ? &GestureFixture::wheelOnHandle : &GestureFixture::wheelOnKnob;

        (f.*turn) (0);
        (f.*turn) (100);
        EXPECT_EQ (f.host.of (parameter), "bcc");

        ending.end (f);
        EXPECT_EQ (f.host.of (parameter), "bcce") << "the run went on";

        if (f.editor != nullptr)
            f.rest (pause);

        EXPECT_EQ (kzvtest::gestureProblems (f.host.events), "");
    }
}
} // namespace
