#include "gui/toolkit/widgets/ValueFieldLabel.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"
#include "gui/toolkit/widgets/BetterSlider.h"
#include "params/kinds/DecibelParameter.h"
#include "params/kinds/FrequencyParameter.h"
#include "params/kinds/LogParameter.h"
#include "params/kinds/PowerTimeParameter.h"
#include "params/kinds/RatioParameter.h"
#include "params/model/Parameter.h"
#include "tests/gui/toolkit/widgets/WidgetTesting.h"
#include "tests/support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

// A knob's value field opened and ended by mouse input through the window's peer, so that the
// framework routes presses and the desktop's mouse listeners as for a user, and by keys passed up
// from the field as the framework passes them. The window never takes the keyboard focus, which
// other tests' windows on the display may take at any moment: what the test shows holds without
// focus changes.
namespace
{
using namespace widgettest;

enum class Ending
{
    returnKey,
    escapeKey,
    tabKey,
    pressElsewhere,
    pressOnTheKnob
};

struct EndingCase
{
    const char* name;
    Ending ending;
    bool lossOfFocusDiscardsChanges;
    bool keepsTheTypedValue;
};

std::ostream& operator<< (std::ostream& stream, const EndingCase& c)
{
    return stream << c.name;
}

const EndingCase endingCases[] = {
    { "Return", Ending::returnKey, false, true },
    { "Escape", Ending::escapeKey, false, false },
    { "Tab", Ending::tabKey, false, true },
    { "PressElsewhere", Ending::pressElsewhere, false, true },
    { "PressElsewhereWhenFocusLossDiscards", Ending::pressElsewhere, true, false },
    { "PressOnTheKnob", Ending::pressOnTheKnob, false, true },
};

// A knob with its value box below and a bare area beside it, in a window on the desktop.
struct KnobWindow : juce::Component
{
    KnobWindow() : KnobWindow (gain) {}

    explicit KnobWindow (Parameter& parameterToBind) : bound (parameterToBind)
    {
        setBounds (200, 200, 400, 300);
        addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
        setVisible (true);

        knob.setLookAndFeel (&lookAndFeel);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
        knob.init (&bound, 3);
        knob.setBounds (0, 0, 80, 100);
        addAndMakeVisible (knob);

        elsewhere.setBounds (200, 0, 100, 100);
        addAndMakeVisible (elsewhere);
    }

    ~KnobWindow() override
    {
        removeFromDesktop();
        knob.setLookAndFeel (nullptr);
    }

    juce::Label& box()
    {
        for (auto* child : knob.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;

        throw std::logic_error ("the knob has no value box");
    }

    // A click at the point in window coordinates, far enough in time from any other to be one;
    // with a count of two or three, a double- or triple-click there.
    void click (juce::Point<float> where, int count = 1)
    {
        time += 1000;

        for (int i = 0; i < count; ++i, time += 100)
        {
            getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where,
                                         juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, time);
            getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(),
                                         1.0f, 0.0f, time + 50);
        }
    }

    // The key offered to the open field and then to its parents until one uses it; the field
    // answers Return and Escape asynchronously.
    void key (const juce::KeyPress& key)
    {
        for (juce::Component* c = box().getCurrentTextEditor(); c != nullptr && ! c->keyPressed (key);)
            c = c->getParentComponent();

        runPendingAsyncCalls();
    }

    Parameter gain { "gain", "Gain", "dB", -18.0, 18.0, 0.0, 1, "", 0 };
    Parameter& bound;
    LookAndFeelCustom lookAndFeel;
    BetterSlider knob;
    juce::Component elsewhere;
    juce::int64 time = juce::Time::currentTimeMillis();
};

class EndingAnEdit : public testing::TestWithParam<EndingCase>
{};

TEST_P (EndingAnEdit, KeepsOrDropsTheTypedValueAsTheLabelSaysAndLeavesNothingModal)
{
    const auto& c = GetParam();
    KnobWindow window;
    auto& box = window.box();
    box.setEditable (true, false, c.lossOfFocusDiscardsChanges);

    window.click (box.getBounds().getCentre().toFloat());
    auto* field = box.getCurrentTextEditor();
    ASSERT_NE (field, nullptr) << "a click opens the field";
    EXPECT_EQ (field->getHighlightedText(), box.getText()) << "with its value selected";
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    field->insertTextAtCaret ("9 dB");

    switch (c.ending)
    {
        case Ending::returnKey:
            window.key (juce::KeyPress (juce::KeyPress::returnKey));
            break;
        case Ending::escapeKey:
            window.key (juce::KeyPress (juce::KeyPress::escapeKey));
            break;
        case Ending::tabKey:
            window.key (juce::KeyPress (juce::KeyPress::tabKey));
            break;
        case Ending::pressElsewhere:
            window.click (window.elsewhere.getBounds().getCentre().toFloat());
            break;
        case Ending::pressOnTheKnob:
            window.click ({ 40.0f, 40.0f });
            break;
    }

    runPendingAsyncCalls();

    EXPECT_FALSE (box.isBeingEdited());
    EXPECT_FLOAT_EQ ((float) window.knob.getValue(),
                     c.keepsTheTypedValue ? window.gain.convertToNormalised (9.0) : 0.5f);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

std::string caseName (const testing::TestParamInfo<EndingCase>& ending)
{
    return ending.param.name;
}

INSTANTIATE_TEST_SUITE_P (ValueFieldLabel, EndingAnEdit, testing::ValuesIn (endingCases), caseName);

// An editor may go with a field open (a host closes it): nothing stays modal, and presses in
// other windows afterwards reach no label that has gone.
TEST (ValueFieldLabel, AWindowDeletedWithItsFieldOpenLeavesNothingBehind)
{
    auto window = std::make_unique<KnobWindow>();
    window->click (window->box().getBounds().getCentre().toFloat());
    ASSERT_TRUE (window->box().isBeingEdited());

    window.reset();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    KnobWindow other;
    other.click (other.elsewhere.getBounds().getCentre().toFloat());
    other.click (other.box().getBounds().getCentre().toFloat());
    EXPECT_TRUE (other.box().isBeingEdited());
    other.click (other.elsewhere.getBounds().getCentre().toFloat());
    EXPECT_FALSE (other.box().isBeingEdited());
}

// The value boxes of the editor's kinds of knob, as the editor binds them, at a value whose text
// has a unit (or, for Q, two digits after the point), and a value to type over it.
enum class Kind
{
    frequency,
    gain,
    q,
    time,
    ratio
};

struct KindCase
{
    const char* name;
    Kind kind;
    double shown;
    const char* shownText;
    const char* typed;
    double typedValue;
};

const KindCase kindCases[] = {
    { "Frequency", Kind::frequency, 50.0, "50 Hz", "1000", 1000.0 },
    { "Gain", Kind::gain, 0.0, "0.0 dB", "6", 6.0 },
    { "Q", Kind::q, 0.8, "0.80", "1.2", 1.2 },
    { "Time", Kind::time, 10.0, "10.0 ms", "20", 20.0 },
    { "Ratio", Kind::ratio, 2.0, "2.0:1", "4", 4.0 },
};

std::ostream& operator<< (std::ostream& stream, const KindCase& c)
{
    return stream << c.name;
}

std::unique_ptr<Parameter> makeParameter (Kind kind)
{
    switch (kind)
    {
        case Kind::frequency:
            return std::make_unique<FrequencyParameter> ("bandFreq_1", "Band 1 Frequency", 10.0, 40000.0, 50.0, "");
        case Kind::gain:
            return std::make_unique<DecibelParameter> ("bandGain_1", "Band 1 Gain", "dB", -18.0, 18.0, 0.0, "");
        case Kind::q:
            return std::make_unique<LogParameter> ("bandQ_1", "Band 1 Q", "", 0.1, 12.0, 1.0, "");
        case Kind::time:
            return std::make_unique<PowerTimeParameter> ("bandDynAttack_1", "Band 1 Attack", 4.0, 0.01, 500.0, 10.0,
                                                         "");
        case Kind::ratio:
            return std::make_unique<RatioParameter> ("bandDynRatio_1", "Band 1 Ratio", 11.0, 2.0, 0.5, true);
    }

    return nullptr;
}

enum class Spot
{
    centre,
    unit,
    rightEdge
};

struct ClickCase
{
    const char* name;
    int clicks;
    Spot spot;
};

const ClickCase clickCases[] = {
    { "ClickAtTheCentre", 1, Spot::centre },       { "ClickAtTheUnit", 1, Spot::unit },
    { "ClickAtTheRightEdge", 1, Spot::rightEdge }, { "DoubleClickAtTheCentre", 2, Spot::centre },
    { "DoubleClickAtTheUnit", 2, Spot::unit },     { "DoubleClickAtTheRightEdge", 2, Spot::rightEdge },
    { "TripleClickAtTheCentre", 3, Spot::centre }, { "TripleClickAtTheUnit", 3, Spot::unit },
};

std::ostream& operator<< (std::ostream& stream, const ClickCase& c)
{
    return stream << c.name;
}

// The text's last word (after its last space or its ratio's colon), or its last two characters
// when it has one word.
juce::Range<int> lastWordOf (const juce::String& text)
{
    const int start = juce::jmax (text.lastIndexOfChar (' ') + 1, text.lastIndexOfChar (':'));
    return start > 0 ? juce::Range<int> (start, text.length()) : juce::Range<int> (text.length() - 2, text.length());
}

// Where the spot is in window coordinates: on the box's text as the box shows it, centred.
juce::Point<float> spotIn (KnobWindow& window, Spot spot)
{
    auto& box = window.box();
    const auto area = box.getBounds().toFloat() + window.knob.getPosition().toFloat();

    if (spot == Spot::centre)
        return area.getCentre();

    if (spot == Spot::rightEdge)
        return { area.getRight() - 2.0f, area.getCentreY() };

    const auto font = window.lookAndFeel.getLabelFont (box);
    const auto text = box.getText();
    const auto word = lastWordOf (text);
    const float textWidth = font.getStringWidthFloat (text);
    const float wordWidth = font.getStringWidthFloat (text.substring (word.getStart()));
    return { area.getCentreX() + textWidth / 2.0f - wordWidth / 2.0f, area.getCentreY() };
}

using TypingCase = std::tuple<KindCase, ClickCase>;

class TypingAfterClicks : public testing::TestWithParam<TypingCase>
{};

TEST_P (TypingAfterClicks, SelectsTheWholeTextSoThatTypingReplacesIt)
{
    const auto& [kind, clicks] = GetParam();
    auto parameter = makeParameter (kind.kind);
    parameter->setValue (kind.shown, true);
    KnobWindow window (*parameter);
    auto& box = window.box();
    ASSERT_EQ (box.getText(), kind.shownText);

    const auto where = spotIn (window, clicks.spot);
    window.click (where, clicks.clicks);

    auto* field = box.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);

    if (clicks.spot == Spot::unit)
    {
        const auto inField = field->getLocalPoint (&window, where).roundToInt();
        EXPECT_TRUE (lastWordOf (kind.shownText).contains (field->getTextIndexAt (inField.x, inField.y)))
            << "the field shows its text where the box showed it";
    }

    EXPECT_EQ (field->getHighlightedText(), kind.shownText);

    field->insertTextAtCaret (kind.typed);
    EXPECT_EQ (field->getText(), kind.typed);

    window.key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (box.isBeingEdited());
    EXPECT_FLOAT_EQ ((float) window.knob.getValue(), parameter->convertToNormalised (kind.typedValue));
}

std::string typingCaseName (const testing::TestParamInfo<TypingCase>& info)
{
    return std::string (std::get<0> (info.param).name) + std::get<1> (info.param).name;
}

INSTANTIATE_TEST_SUITE_P (ValueFieldLabel, TypingAfterClicks,
                          testing::Combine (testing::ValuesIn (kindCases), testing::ValuesIn (clickCases)),
                          typingCaseName);

// Once the field is open, a double-click of the user's own selects a word, as in any text field.
TEST (ValueFieldLabel, ADoubleClickInAnOpenFieldSelectsAWord)
{
    auto frequency = makeParameter (Kind::frequency);
    KnobWindow window (*frequency);
    const auto unit = spotIn (window, Spot::unit);
    window.click (unit);
    ASSERT_TRUE (window.box().isBeingEdited());

    window.click (unit, 2);
    EXPECT_EQ (window.box().getCurrentTextEditor()->getHighlightedText(), "Hz");
}

// Text that reads only in part ("0.1.2" reads 0.1 where the parameter reads its start) never
// becomes the value: Return shows it refused and keeps the field open to be typed over; leaving
// the field drops it.
TEST (ValueFieldLabel, TextThatIsNoWholeValueIsRefusedVisiblyAndNeverApplied)
{
    auto q = makeParameter (Kind::q);
    q->setValue (0.8, true);
    KnobWindow window (*q);
    auto& box = window.box();
    const auto before = window.knob.getValue();

    window.click (box.getBounds().getCentre().toFloat());
    auto* field = box.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    const auto textColour = field->findColour (juce::TextEditor::textColourId);

    field->insertTextAtCaret ("0.1.2");
    window.key (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_EQ (box.getCurrentTextEditor(), field) << "the field stays open";
    EXPECT_EQ (window.knob.getValue(), before);
    EXPECT_EQ (field->getHighlightedText(), "0.1.2");
    EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), juce::Colour (ValueFieldLabel::refusedTextColour));

    field->insertTextAtCaret ("1.2");
    runPendingAsyncCalls();
    EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), textColour) << "typing over it ends the refusal";
    window.key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (box.isBeingEdited());
    EXPECT_FLOAT_EQ ((float) window.knob.getValue(), q->convertToNormalised (1.2));
    EXPECT_EQ (box.getText(), "1.20");

    for (const auto ending : { Ending::tabKey, Ending::pressElsewhere })
    {
        window.click (box.getBounds().getCentre().toFloat());
        ASSERT_TRUE (box.isBeingEdited());
        box.getCurrentTextEditor()->insertTextAtCaret ("50 1000");

        if (ending == Ending::tabKey)
            window.key (juce::KeyPress (juce::KeyPress::tabKey));
        else
            window.click (window.elsewhere.getBounds().getCentre().toFloat());

        runPendingAsyncCalls();
        EXPECT_FALSE (box.isBeingEdited());
        EXPECT_FLOAT_EQ ((float) window.knob.getValue(), q->convertToNormalised (1.2));
        EXPECT_EQ (box.getText(), "1.20");
    }
}

// The colours the field draws its text in, glyph by glyph.
std::vector<juce::Colour> glyphColoursOf (juce::TextEditor& field)
{
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    field.paintEntireComponent (g, false);

    std::vector<juce::Colour> colours;

    for (const auto& glyph : context.getDrawings (kzvtest::RecordedDrawing::Kind::drawGlyph))
        colours.push_back (glyph.colour());

    return colours;
}

// Refused text stays selected so that typing replaces it, and selected text is drawn in the
// selection's own text colour: the refusal shows there, and only until the text is typed over.
TEST (ValueFieldLabel, RefusedTextIsDrawnInTheRefusalColourWhileItStaysSelected)
{
    const juce::Colour refused (ValueFieldLabel::refusedTextColour);
    auto q = makeParameter (Kind::q);
    KnobWindow window (*q);
    auto& box = window.box();

    window.click (box.getBounds().getCentre().toFloat());
    auto* field = box.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    const auto selectedTextColour = field->findColour (juce::TextEditor::highlightedTextColourId);
    ASSERT_NE (selectedTextColour, refused);

    field->insertTextAtCaret ("0.1.2");
    window.key (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_EQ (box.getCurrentTextEditor(), field);
    ASSERT_EQ (field->getHighlightedText(), "0.1.2");

    const auto refusedGlyphs = glyphColoursOf (*field);
    ASSERT_FALSE (refusedGlyphs.empty());

    for (const auto& colour : refusedGlyphs)
        EXPECT_EQ (colour.toDisplayString (true), refused.toDisplayString (true)) << "a refused glyph";

    // Typed over, the text is selected in the selection's usual colours again.
    field->insertTextAtCaret ("1.2");
    runPendingAsyncCalls();
    field->selectAll();
    const auto acceptedGlyphs = glyphColoursOf (*field);
    ASSERT_FALSE (acceptedGlyphs.empty());

    for (const auto& colour : acceptedGlyphs)
        EXPECT_EQ (colour.toDisplayString (true), selectedTextColour.toDisplayString (true)) << "a selected glyph";
}
} // namespace
