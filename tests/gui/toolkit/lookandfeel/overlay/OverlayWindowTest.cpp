/*
 * Checks the title bar, close button and alert boxes that LookAndFeelOverlay produces. Direct
 * calls with fixed sizes pin down the layout arithmetic, and a real window then confirms the same
 * formulas at each interface scale. The alert tests share four helpers: one builds an alert, one
 * shows it modally and waits for the result, and two reach its keys and buttons. The parameterised
 * tests at the end record what is drawn and compare shapes, colours and glyphs. The
 * look-and-feel's scale has to be set before the call being tested, and the look-and-feel has to
 * outlive the components that use it.
 */
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"
#include "tests/gui/toolkit/StyleTesting.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <optional>

// The dialog window that carries an overlay, and alert boxes, in the overlay style.
namespace
{
using namespace styletest;

// Works through the layout arithmetic for a bar 400 wide and 30 high: the button is 30 - 30 / 8 =
// 27 wide and int (30 / 2.6) = 11 high. Its x is 400 - 27 - 27 / 4 - int (3.5) = 400 - 27 - 6 - 3
// = 364, and its y is 11 - 1 = 10. The divisions are integer ones, so changing their order or type
// moves the button by a pixel.
TEST (OverlayWindow, TheCloseButtonSitsInTheTitleBarsRightHalf)
{
    LookAndFeelOverlay lookAndFeel;
    juce::DocumentWindow window ("Settings", juce::Colours::white, juce::DocumentWindow::closeButton, false);
    juce::TextButton close;

    lookAndFeel.positionDocumentWindowButtons (window, 0, 0, 400, 30, nullptr, nullptr, &close, false);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (364, 10, 27, 11));

    // The bar now starts at (10, 5), which shows that the button's position is relative to the
    // bar's origin. The scale enters only through the last gap, int (3.5 * 1.5) = 5, while the
    // button's size follows the bar height of 45.
    lookAndFeel.scale = 1.5f;
    lookAndFeel.positionDocumentWindowButtons (window, 10, 5, 600, 45, nullptr, nullptr, &close, false);
    // bw = 45 - 5 = 40, bh = int (17.3) = 17.
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (10 + 600 - 40 - 10 - 5, 5 + 17 - 1, 40, 17));

    // Without a close button nothing moves.
    juce::TextButton other;
    // Odd bounds that no layout rule would produce, so that any move shows. The same button stands
    // in for both the minimise and the maximise button.
    other.setBounds (1, 2, 3, 4);
    lookAndFeel.positionDocumentWindowButtons (window, 0, 0, 400, 30, &other, &other, nullptr, false);
    EXPECT_EQ (other.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST (OverlayWindow, OnlyACloseButtonIsMade)
{
    LookAndFeelOverlay lookAndFeel;
    EXPECT_EQ (lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::minimiseButton), nullptr);
    EXPECT_EQ (lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::maximiseButton), nullptr);

    // The factory returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<juce::Button> close (lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getName(), "close");

    // The cross of two 0.1-thick strokes, fitted to the button, all states in 0xff050505.
    close->setSize (20, 20);
    juce::Path cross;
    cross.addLineSegment ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0.1f);
    cross.addLineSegment ({ 0.75f, 0.25f, 0.25f, 0.75f }, 0.1f);
    // Scales the unit-sized cross to the 20 by 20 button and keeps its proportions. It must be
    // taken after setSize, because it reads the button's bounds.
    const auto fitted = cross.getTransformToScaleToFit (close->getLocalBounds().toFloat(), true);

    // The three states have to give the same single fill, so hovering or pressing leaves the cross
    // as it is.
    for (const auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        close->setState (state);
        const auto fills = ofKind (recordComponent (*close), Kind::fillPath);
        ASSERT_EQ (fills.size(), 1u);
        EXPECT_EQ (fills[0].colour().getARGB(), 0xff050505u);

        // A recorded path is still in its own coordinates. Its fill transform and then the
        // context's transform have to be applied, in that order, before it can be compared with
        // the cross in button coordinates. The bounds get one pixel of slack on each side.
        auto drawn = fills[0].path;
        drawn.applyTransform (fills[0].transform.followedBy (fills[0].contextTransform));
        auto expected = cross;
        expected.applyTransform (fitted);
        EXPECT_TRUE (drawn.getBounds().expanded (1.0f).contains (expected.getBounds())) << drawn.getBounds().toString();
    }
}

// Repeats the layout check on a window that is really on screen, where the framework itself asks
// the look-and-feel for the buttons and positions them. The window, its title bar and the expected
// numbers grow with the scale.
TEST (OverlayWindow, ARealDialogWindowUnderXvfbShowsTheOverlayTitleBar)
{
    for (const float s : kzvtest::interfaceScales)
    {
        LookAndFeelOverlay lookAndFeel;
        lookAndFeel.scale = s;

        // Asks for all three title bar buttons, so that the null minimise and maximise buttons
        // further down are the look-and-feel's doing and not the window's.
        juce::DocumentWindow window ("Save preset", juce::Colour (0xffeeeeee), juce::DocumentWindow::allButtons, true);
        window.setLookAndFeel (&lookAndFeel);
        // With a native title bar the system would draw the bar, and the look-and-feel would be
        // asked neither for buttons nor for their positions.
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight ((int) (30.0f * s));
        window.setResizable (false, false);
        window.centreWithSize ((int) (400.0f * s), (int) (220.0f * s));
        window.setVisible (true);

        // Showing a window depends on messages being handled, so the test runs the message loop
        // until the window shows, within a limit, before it reads any geometry.
        ASSERT_TRUE (kzvtest::pumpUntil ([&] { return window.isShowing(); }, 10000));

        ASSERT_NE (window.getCloseButton(), nullptr);
        EXPECT_EQ (window.getMinimiseButton(), nullptr);
        EXPECT_EQ (window.getMaximiseButton(), nullptr);

        // The expected bounds are built from the bar the window reports, since a window border can
        // shift it. At scale 1 a 30 px bar gives a button of 27 by 11, at 1.5 a 45 px bar gives 40
        // by 17.
        const auto bar = window.getTitleBarArea();
        const int h = bar.getHeight();
        const int bw = h - h / 8;
        const int bh = (int) ((float) h / 2.6f);
        EXPECT_EQ (window.getCloseButton()->getBounds(),
                   juce::Rectangle<int> (bar.getRight() - bw - bw / 4 - (int) (3.5f * s), bar.getY() + bh - 1, bw, bh));

        // The title: white one pixel lower, then dark, left in the bar after int (10.5 s).
        const auto drawings = record ([&] (juce::Graphics& g) {
            lookAndFeel.drawDocumentWindowTitleBar (window, g, bar.getWidth(), h, 0, bar.getWidth(), nullptr, true);
        });
        const auto font = SharedFonts::getSemiboldFont (16.0f * s);
        // Truncated before it becomes a float again: 10 at scale 1, and int (15.75) = 15 at 1.5.
        // Leaving out the cast would put the glyphs at a fraction of a pixel.
        const float x = (float) (int) (10.5f * s);
        EXPECT_TRUE (drawsTexts (
            drawings, { singleLineText (font, "Save preset", { x, 1, (float) bar.getWidth(), (float) h },
                                        juce::Justification::centredLeft, juce::Colours::white, true),
                        singleLineText (font, "Save preset", { x, 0, (float) bar.getWidth(), (float) h },
                                        juce::Justification::centredLeft, juce::Colour (0xff111111), true) }));

        // Two fills in painting order: the gradient of the bar, then the plain body. Both shapes
        // are twice the bar's height, so their lower edges fall below the bar.
        const auto fills = ofKind (drawings, Kind::fillPath);
        ASSERT_EQ (fills.size(), 2u);
        // The gradient's ends are truncated to whole pixels: 6 and 32 at scale 1, 9 and 48 at 1.5.
        EXPECT_TRUE (isVerticalGradient (fills[0].fill, juce::Colours::white, (float) (int) (6.5f * s),
                                         juce::Colour (0xffd1d1d1), (float) (int) (32.5f * s)));
        EXPECT_TRUE (kzvtest::samePath (
            roundedRectangle ({ 0.0f, 0.0f, (float) bar.getWidth(), 2.0f * (float) h }, 0.0f), fills[0].path));
        EXPECT_EQ (fills[1].colour().getARGB(), 0xffeeeeeeu);
        EXPECT_TRUE (kzvtest::samePath (
            roundedRectangle ({ 0.5f, 33.0f * s + 0.5f, (float) bar.getWidth() - 2.0f, 2.0f * (float) h }, 0.0f),
            fills[1].path));

        // The window lets go of the look-and-feel while both still exist. They are locals of this
        // pass, and the next scale makes new ones.
        window.setVisible (false);
        window.setLookAndFeel (nullptr);
    }

    // Lets the messages left over from the closed windows run here, before another test starts.
    kzvtest::pumpUntilQuiet();
}

// Builds the alert through the look-and-feel and takes ownership of the raw pointer. A list
// shorter than three is fine: juce::StringArray returns an empty string for an index past its end,
// and the count passed along says how many names are real. The look-and-feel is also set on the
// alert, so it has to be declared before the alert in each test.
std::unique_ptr<juce::AlertWindow> makeAlert (LookAndFeelOverlay& lookAndFeel, const juce::StringArray& buttons)
{
    std::unique_ptr<juce::AlertWindow> alert (lookAndFeel.createAlertWindow (
        "Overwrite preset", "A preset of this name exists. Overwrite it?", buttons[0], buttons[1], buttons[2],
        juce::MessageBoxIconType::QuestionIcon, buttons.size(), nullptr));
    alert->setLookAndFeel (&lookAndFeel);
    return alert;
}

// Shows the alert modally with a callback, answers it with the action and returns the result
// the callback received.
std::optional<int> answer (juce::AlertWindow& alert, const std::function<void()>& action)
{
    std::optional<int> result;
    // The last argument tells the framework not to delete the alert when it is dismissed, because
    // the caller's unique_ptr owns it. The callback writes into the local result by reference.
    alert.enterModalState (true, juce::ModalCallbackFunction::create ([&] (int r) { result = r; }), false);
    kzvtest::pumpUntilQuiet();
    action();
    // The result arrives through the message loop and not during the action, so the loop has to
    // run until the callback has stored a value or the limit is reached.
    kzvtest::pumpUntil ([&] { return result.has_value(); }, 5000);

    // An action that answered nothing leaves the alert modal. Ending it with -1, a value none of
    // the cases expects, turns a missing answer into a failed comparison and keeps the alert from
    // blocking later tests.
    if (alert.isCurrentlyModal())
        alert.exitModalState (-1);

    // The callback refers to the local result, so pending messages are handled before this
    // function returns.
    kzvtest::pumpUntilQuiet();
    return result;
}

// A key pressed on the alert, as its peer delivers it.
bool press (juce::Component& alert, const juce::KeyPress& key)
{
    // The return value says whether the alert used the key. The virtual call through
    // juce::Component reaches the alert's own override.
    return alert.keyPressed (key);
}

// The alert's buttons in the order they were added.
juce::Button* button (juce::AlertWindow& alert, int index)
{
    // Counts only text buttons, so labels and other children don't shift the index. An index past
    // the last button gives nullptr, which the callers dereference unchecked, so they have to pass
    // one that exists.
    int found = 0;

    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            if (found++ == index)
                return b;

    return nullptr;
}

TEST (OverlayAlerts, TheAlertIsTransparentWithTheFrameworkButtons)
{
    LookAndFeelOverlay lookAndFeel;
    auto alert = makeAlert (lookAndFeel, { "OK" });
    EXPECT_FALSE (alert->isOpaque());
    EXPECT_EQ (alert->getNumButtons(), 1);
    EXPECT_EQ (alert->getName(), "Overwrite preset");
}

TEST (OverlayAlerts, TheScreenReaderLabelOfTheAlertIsNotFramed)
{
    LookAndFeelOverlay lookAndFeel;
    auto alert = makeAlert (lookAndFeel, { "Yes", "No" });

    // The framework's message label for screen readers stays, visible to accessibility.
    const juce::Label* message = nullptr;

    // Keeps the last label among the children. The loop has no break, and the assertion after it
    // catches an alert without any label.
    for (auto* child : alert->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            message = label;

    ASSERT_NE (message, nullptr);
    EXPECT_TRUE (message->isVisible());
    EXPECT_TRUE (message->isAccessible());
    EXPECT_TRUE (message->getText().contains ("Overwrite it?"));

    // The only opaque black the alert draws is its message text.
    for (const auto& drawing : recordComponent (*alert))
    {
        // Glyphs are left out because the message itself is black, and gradients because they have
        // no single colour to compare. An outline drawn around the label in plain black would be
        // caught here.
        if (drawing.kind != Kind::drawGlyph && drawing.fill.isColour())
        {
            EXPECT_NE (drawing.colour(), juce::Colours::black) << kzvtest::describe (drawing);
        }
    }
}

TEST (OverlayAlerts, OneButtonAnswersZeroToEscapeAndReturn)
{
    LookAndFeelOverlay lookAndFeel;

    // An answered alert is finished, so each key gets a new one.
    for (const auto key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey })
    {
        auto alert = makeAlert (lookAndFeel, { "OK" });
        EXPECT_EQ (answer (*alert, [&] { press (*alert, juce::KeyPress (key)); }), 0);
    }

    auto alert = makeAlert (lookAndFeel, { "OK" });
    EXPECT_EQ (answer (*alert, [&] { button (*alert, 0)->triggerClick(); }), 0);
}

TEST (OverlayAlerts, TwoButtonsAnswerOneToReturnAndZeroToEscape)
{
    LookAndFeelOverlay lookAndFeel;
    const juce::StringArray names { "Yes", "No" };

    struct Case
    {
        std::function<void (juce::AlertWindow&)> action;
        int expected;
    };

    // The first button answers 1 and the second 0. Return goes with the first and Escape with the
    // second, and the lower-case first letters y and n do the same as clicking. The actions take
    // the alert as an argument because it is only made inside the loop.
    const Case cases[] = {
        { [] (juce::AlertWindow& a) { press (a, juce::KeyPress (juce::KeyPress::returnKey)); }, 1 },
        { [] (juce::AlertWindow& a) { press (a, juce::KeyPress (juce::KeyPress::escapeKey)); }, 0 },
        { [] (juce::AlertWindow& a) { press (a, juce::KeyPress ('y')); }, 1 },
        { [] (juce::AlertWindow& a) { press (a, juce::KeyPress ('n')); }, 0 },
        { [] (juce::AlertWindow& a) { button (a, 0)->triggerClick(); }, 1 },
        { [] (juce::AlertWindow& a) { button (a, 1)->triggerClick(); }, 0 },
    };

    for (const auto& c : cases)
    {
        auto alert = makeAlert (lookAndFeel, names);
        EXPECT_EQ (answer (*alert, [&] { c.action (*alert); }), c.expected);
    }
}

TEST (OverlayAlerts, ThreeButtonsAnswerOneTwoAndZero)
{
    LookAndFeelOverlay lookAndFeel;
    const juce::StringArray names { "Save", "Discard", "Cancel" };

    struct Case
    {
        std::function<void (juce::AlertWindow&)> action;
        int expected;
    };

    // The first two buttons answer 1 and 2, while the last one answers 0, the same value as
    // Escape. The numbers therefore don't simply count up with the button's position.
    const Case cases[] = {
        { [] (juce::AlertWindow& a) { button (a, 0)->triggerClick(); }, 1 },
        { [] (juce::AlertWindow& a) { button (a, 1)->triggerClick(); }, 2 },
        { [] (juce::AlertWindow& a) { button (a, 2)->triggerClick(); }, 0 },
        { [] (juce::AlertWindow& a) { press (a, juce::KeyPress ('s')); }, 1 },
        { [] (juce::AlertWindow& a) { press (a, juce::KeyPress ('d')); }, 2 },
        { [] (juce::AlertWindow& a) { press (a, juce::KeyPress (juce::KeyPress::escapeKey)); }, 0 },
    };

    for (const auto& c : cases)
    {
        auto alert = makeAlert (lookAndFeel, names);
        EXPECT_EQ (answer (*alert, [&] { c.action (*alert); }), c.expected);
    }

    // Return belongs to none of the three.
    auto alert = makeAlert (lookAndFeel, names);
    // False means the alert did not use the key. It isn't shown modally here, since there is no
    // answer to wait for.
    EXPECT_FALSE (press (*alert, juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST (OverlayAlerts, TheSecondButtonLosesAShortcutEqualToTheFirsts)
{
    LookAndFeelOverlay lookAndFeel;

    // Both lists start with two names in S, once with two buttons and once with three, so the
    // clash is covered for either number. The letter stays with the first button, which answers 1.
    for (const auto& names : { juce::StringArray { "Save", "Skip" }, juce::StringArray { "Save", "Skip", "Cancel" } })
    {
        auto alert = makeAlert (lookAndFeel, names);
        EXPECT_TRUE (button (*alert, 0)->isRegisteredForShortcut (juce::KeyPress ('s')));
        EXPECT_FALSE (button (*alert, 1)->isRegisteredForShortcut (juce::KeyPress ('s')));
        EXPECT_EQ (answer (*alert, [&] { press (*alert, juce::KeyPress ('s')); }), 1);
    }

    // Different first letters: each button answers its own, in lower case.
    auto alert = makeAlert (lookAndFeel, { "Keep", "Replace" });
    EXPECT_TRUE (button (*alert, 1)->isRegisteredForShortcut (juce::KeyPress ('r')));
}

// Carries the interface scale as the test parameter and needs no state of its own.
class AlertScales : public testing::TestWithParam<float>
{};

// Draws the box of a 300 by 160 alert and checks each kind of drawing separately. The layout
// passed in is empty, so no message text gets in the way.
TEST_P (AlertScales, TheTitleBandHasFourShadowLinesAtOneAndFiveOtherwise)
{
    const float s = GetParam();
    LookAndFeelOverlay lookAndFeel;
    lookAndFeel.scale = s;
    auto alert = makeAlert (lookAndFeel, { "Yes", "No" });
    alert->setSize (300, 160);

    juce::TextLayout layout;
    const auto drawings = record ([&] (juce::Graphics& g) {
        lookAndFeel.drawAlertBox (g, *alert, { 20, 50, 260, 60 }, layout);
    });

    // The alert's width of 300 less 4. The fixed insets below build on it and don't grow with the
    // scale, unlike the radii and the title band.
    const float W = 296.0f;
    // The half pixel puts a one-pixel line exactly on a pixel row: 34.5 at scale 1 and 50.5 at
    // 1.5. Each shadow line then lies one pixel below the one before.
    const float top = 32.0f * s + 2.5f;
    std::vector<juce::uint32> shadows =
        s == 1.0f ? std::vector<juce::uint32> { 0x99000000, 0x55000000, 0x22000000, 0x11000000 }
                  : std::vector<juce::uint32> { 0x99000000, 0x55000000, 0x22000000, 0x15000000, 0x10000000 };

    const auto lines = ofKind (drawings, Kind::drawLine);
    // One line more than the shadows, for the white line that is drawn last.
    ASSERT_EQ (lines.size(), shadows.size() + 1);

    for (size_t i = 0; i < shadows.size(); ++i)
    {
        EXPECT_EQ (lines[i].line, juce::Line<float> (3.0f, top + (float) i, W + 0.5f, top + (float) i)) << i;
        EXPECT_EQ (lines[i].colour().getARGB(), shadows[i]) << i;
    }

    // The white line covers the first shadow line.
    EXPECT_EQ (lines.back().line, juce::Line<float> (2.5f, top, W + 1.5f, top));
    EXPECT_EQ (lines.back().colour(), juce::Colours::white);

    const auto fills = ofKind (drawings, Kind::fillPath);
    // Three nested rounded shapes, each with a radius one scaled pixel smaller than the one
    // before, and then the title band on top with the radius of the innermost.
    ASSERT_EQ (fills.size(), 4u);
    EXPECT_TRUE (kzvtest::samePath (roundedRectangle ({ 1, 2, W + 2, 158 }, 6 * s), fills[0].path));
    EXPECT_EQ (fills[0].colour().getARGB(), 0x22000000u);
    EXPECT_TRUE (kzvtest::samePath (roundedRectangle ({ 2, 2, W, 156 }, 5 * s), fills[1].path));
    EXPECT_TRUE (kzvtest::samePath (roundedRectangle ({ 3, 3, W - 2, 154 }, 4 * s), fills[2].path));
    EXPECT_TRUE (
        kzvtest::samePath (roundedRectangle ({ 3, 3, W - 2, (float) (int) (40.5f * s) }, 4 * s), fills[3].path));
    // The 2 px offset is added after truncating, so at 1.5 the gradient runs from 9 + 2 = 11 to 48
    // + 2 = 50. Adding it before the cast would give the same here, but scaling it would not.
    EXPECT_TRUE (isVerticalGradient (fills[3].fill, juce::Colour (0xffeeeeee), (float) ((int) (6.5f * s) + 2),
                                     juce::Colour (0xffd1d1d1), (float) ((int) (32.5f * s) + 2)));

    const auto cut = ofKind (drawings, Kind::fillRect);
    ASSERT_EQ (cut.size(), 1u);
    // At scale 1 this covers y from 35 to 75, and so the lower end of the title band, which runs
    // from 3 to 43 and has rounded corners at its bottom.
    EXPECT_EQ (cut[0].rectangle, juce::Rectangle<float> (3.5f, 33.0f * s + 2.0f, W - 2.0f, 40.0f * s));
}

TEST_P (AlertScales, TheMessageIsDrawnHalfAScaledPixelLower)
{
    const float s = GetParam();
    LookAndFeelOverlay lookAndFeel;
    lookAndFeel.scale = s;
    auto alert = makeAlert (lookAndFeel, { "OK" });

    juce::AttributedString text;
    text.append ("A preset of this name exists.", SharedFonts::getRegularFont (14.0f * s), juce::Colours::red);
    juce::TextLayout layout;
    layout.createLayout (text, 200.0f);

    const auto drawings = record ([&] (juce::Graphics& g) {
        lookAndFeel.drawAlertBox (g, *alert, { 20, 50, 200, 40 }, layout);
    });
    const auto expected = record ([&] (juce::Graphics& g) {
        // The shift is truncated to whole pixels: 0 at scale 1 or 1.5, and 1 from scale 2 on.
        layout.draw (g, juce::Rectangle<float> (20.0f, 50.0f + (float) (int) (0.5f * s), 200.0f, 40.0f));
    });

    EXPECT_TRUE (kzvtest::sameGlyphs (kzvtest::glyphsDrawn (expected), kzvtest::glyphsDrawn (drawings)));
}

// Runs both parameterised tests once for each interface scale.
INSTANTIATE_TEST_SUITE_P (Scales, AlertScales, testing::ValuesIn (kzvtest::interfaceScales), ScaleName());
} // namespace
