#include "gui/toolkit/widgets/ValueFieldLabel.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"
#include "gui/toolkit/widgets/BetterSlider.h"
#include "params/model/Parameter.h"
#include "tests/gui/toolkit/widgets/WidgetTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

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
    KnobWindow()
    {
        setBounds (200, 200, 400, 300);
        addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
        setVisible (true);

        knob.setLookAndFeel (&lookAndFeel);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
        knob.init (&gain, 3);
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

    // A click at the point in window coordinates, far enough in time from any other to be one.
    void click (juce::Point<float> where)
    {
        time += 1000;
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, time);
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(), 1.0f,
                                     0.0f, time + 50);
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
} // namespace
