#include "tests/host/HostTestSupport.h"
#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/Vst2DawWindow.h"
#include "tests/host/XUserInput.h"
#include "tests/support/FatalXErrors.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

// A value typed into one of the editor's fields, with the editor in a host's window on the X
// server. The window manager and the host move the keyboard focus to the host's window while
// the user clicks into the editor (a window manager focuses the window it was clicked in, and
// toolkits answer by focusing a window of their own); the editor's window takes the focus back
// with each press, and the framework then hands its own keyboard focus to whichever control had
// it when the window last lost the focus. The typed value must reach the plug-in all the same,
// and once the field has closed the keys belong to the host again.
namespace
{
using namespace hosted;

// Sanitized plug-ins open their editors many times slower.
constexpr int screenTimeoutMilliseconds = 30000;

// Band III's frequency, which its FREQ field shows (340 Hz by default).
constexpr int bandIIIFrequency = bandSelected1 + 18 * 2 + 4;

// Where the user clicks into the field showing "340 Hz".
enum class Spot
{
    centre,
    number,
    unit
};

struct TypingCase
{
    const char* name;
    bool doubleClick;
    Spot spot;
    bool windowManagerFocusesTheHostAtEachPress; // as it passes the press on
    bool hostTakesTheFocusWithinTheFirstClick;   // between its press and its release
    bool hostAnswersFocusMessages;               // focuses a window of its own when asked (WM_TAKE_FOCUS)
};

std::ostream& operator<< (std::ostream& stream, const TypingCase& c)
{
    return stream << c.name;
}

std::string caseName (const testing::TestParamInfo<TypingCase>& typing)
{
    return typing.param.name;
}

const TypingCase typingCases[] = {
    { "Click", false, Spot::centre, false, false, true },
    { "ClickWhileTheHostTakesTheFocus", false, Spot::centre, false, true, true },
    { "DoubleClickWhileTheWindowManagerFocusesTheHost", true, Spot::number, true, false, true },
    { "DoubleClickWhileTheWindowManagerAndTheHostTakeTheFocus", true, Spot::number, true, true, true },
    { "ClickWhileTheHostTakesTheFocusInAHostWithoutFocusMessages", false, Spot::centre, false, true, false },
    { "DoubleClickAtTheCentreWhileTheWindowManagerFocusesTheHost", true, Spot::centre, true, false, true },
    { "DoubleClickAtTheCentreWhileTheWindowManagerAndTheHostTakeTheFocus", true, Spot::centre, true, true, true },
    { "DoubleClickOnTheUnit", true, Spot::unit, false, false, true },
};

// The centre of the selected band's FREQ field, in editor coordinates, and a point on the number
// it shows ("340" of "340 Hz"): below the knob, 25 px into the band controls' second column.
juce::Point<int> frequencyField (const EditorLayout& layout)
{
    const int columnLeft = (layout.width - layout.r (464)) / 2 + layout.r (68);
    return { columnLeft + layout.r (25), layout.height - layout.r (26) };
}

juce::Point<int> frequencyNumber (const EditorLayout& layout)
{
    return frequencyField (layout) - juce::Point<int> (layout.r (12), 0);
}

juce::Point<int> frequencyUnit (const EditorLayout& layout)
{
    return frequencyField (layout) + juce::Point<int> (layout.r (13), 0);
}

juce::Point<int> spotIn (const EditorLayout& layout, Spot spot)
{
    switch (spot)
    {
        case Spot::centre:
            return frequencyField (layout);
        case Spot::number:
            return frequencyNumber (layout);
        case Spot::unit:
            return frequencyUnit (layout);
    }

    return frequencyField (layout);
}

class TypingIntoAValueField : public testing::TestWithParam<TypingCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.hasDisplay());
        ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));
        ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "100"));
        effect = plugin.effect();
        ASSERT_NE (effect, nullptr);
        plugin.resume (48000.0, 256);

        // Band III on and alone selected: its controls show.
        effect->setParameter (effect, bandActive1 + 18 * 2, 1.0f);

        for (int band = 0; band < 6; ++band)
            effect->setParameter (effect, bandSelected1 + 18 * band, band == 2 ? 1.0f : 0.0f);

        window = std::make_unique<Vst2DawWindow> (plugin, juce::Point<int> (0, 0));

        if (GetParam().hostAnswersFocusMessages)
            window->answerFocusMessages();

        const auto backdrop = backdropPicture (1.0f);
        ASSERT_TRUE (window->runUntil (
            [&] {
                editor = kzvtest::innermostWindow (window->getContainer()).window;
                return backdropShare (kzvtest::grabWindow (editor), layout, backdrop) > 0.99;
            },
            screenTimeoutMilliseconds));
        ASSERT_EQ (frequencyText(), "340");

        // From here on, as in a GTK host, any X error ends the process.
        fatalErrors = std::make_unique<kzvtest::FatalXErrors>();
    }

    void TearDown() override
    {
        window.reset();
        fatalErrors.reset();
    }

    // The window the host gives the keyboard focus to.
    unsigned long hostFocusWindow() const
    {
        return GetParam().hostAnswersFocusMessages ? window->getFocusWindow() : window->getContainer();
    }

    // The user's click (or double-click) into the field, with the window manager and the host
    // taking the focus as the case has them do. Each event is handled before the next comes.
    void clickIntoTheField()
    {
        const auto& c = GetParam();

        for (int click = 0; click < (c.doubleClick ? 2 : 1); ++click)
        {
            const auto where = spotIn (layout, c.spot);

            if (c.windowManagerFocusesTheHostAtEachPress)
                input.focus (hostFocusWindow());

            input.press (editor, where, click == 1);
            handleEverything();

            if (c.hostTakesTheFocusWithinTheFirstClick && click == 0)
            {
                input.focus (hostFocusWindow());
                handleEverything();
            }

            input.release (editor, where);
            handleEverything();
        }
    }

    // The host's loop turns until the editor has handled every event it has been sent, its own
    // focus changes' included.
    void handleEverything() { window->runFor (300); }

    // The text the host shows for band III's frequency, in hertz.
    juce::String frequencyText()
    {
        char text[64] {};
        plugin.dispatch (rawvst2::op::getParamDisplay, bandIIIFrequency, 0, text);
        return juce::String (juce::CharPointer_UTF8 (text)).trim();
    }

    kzvtest::XUserInput input;
    rawvst2::Host plugin;
    rawvst2::Effect* effect = nullptr;
    std::unique_ptr<Vst2DawWindow> window;
    unsigned long editor = 0;
    const EditorLayout layout { 1.0f };
    std::unique_ptr<kzvtest::FatalXErrors> fatalErrors;
};

TEST_P (TypingIntoAValueField, TheValueArrivesAndTheHostHasTheKeysAgainOnceTheFieldCloses)
{
    clickIntoTheField();
    EXPECT_EQ (input.focusedWindow(), editor) << "the open field's window has the keyboard";

    input.type ("1000");
    input.key ("Return");

    EXPECT_TRUE (window->runUntil ([this] { return frequencyText() == "1000"; }, screenTimeoutMilliseconds))
        << frequencyText();
    EXPECT_TRUE (
        window->runUntil ([this] { return input.focusedWindow() == hostFocusWindow(); }, screenTimeoutMilliseconds))
        << "the host's window has the keyboard again";
}

INSTANTIATE_TEST_SUITE_P (Vst2InADawWindow, TypingIntoAValueField, testing::ValuesIn (typingCases), caseName);

// The host closes its window while a value is being typed, before Return, as a DAW closes a
// plug-in window: effEditClose, then the window destroyed. The framework's wrapper puts off
// deleting an editor while any component is modal; a host then stops driving the editor, and the
// effect's close deleted it while the framework's own message thread was starting up again. So
// the editor must go at once: the host plays on, the typed value never arrives, and the effect
// closes (with the fixture) as it does after any editor.
class ClosingTheWindowOverAValueField : public TypingIntoAValueField
{};

TEST_P (ClosingTheWindowOverAValueField, TheTypedValueIsDroppedAndTheEffectGoesOnAndCloses)
{
    clickIntoTheField();
    ASSERT_EQ (input.focusedWindow(), editor) << "the open field's window has the keyboard";
    input.type ("1000");
    handleEverything();

    window->close();

    for (int block = 0; block < 30; ++block)
    {
        plugin.process (256, 256, [] (int, int) { return 0.0; });
        EXPECT_EQ (frequencyText(), "340");
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

INSTANTIATE_TEST_SUITE_P (Vst2InADawWindow, ClosingTheWindowOverAValueField,
                          testing::Values (typingCases[0], typingCases[3]), caseName);

// The same in the framework's own hosts, which delete their plug-in window's view (the VST3 view
// removed, the VST2 editor closed) with the window; the plug-in is unloaded with the fixture.
class ClosingAHostWindowOverAValueField : public HostedPluginTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.hasDisplay());
        ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));
        ASSERT_TRUE (writePluginSetting ("refreshRate", "fps", "100"));

        // The plug-in reads its settings when its first instance comes.
        HostedPluginTest::SetUp();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 256);

        setHostValue (*plugin, bandActive1 + 18 * 2, 1.0f);

        for (int band = 0; band < 6; ++band)
            setHostValue (*plugin, bandSelected1 + 18 * band, band == 2 ? 1.0f : 0.0f);

        play<float> (*plugin, 256, { 256 }, [] (int, int) { return 0.0; });
    }

    void TearDown() override
    {
        window.reset();
        HostedPluginTest::TearDown();
    }

    // The editor's own X window inside the host's.
    unsigned long editorWindow() const
    {
        auto* peer = window->getPeer();
        return peer != nullptr
                   ? kzvtest::innermostWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle())
                         .window
                   : 0;
    }

    // The FREQ field's pixels as the screen shows them.
    juce::Image fieldPicture() const
    {
        const auto centre = frequencyField (layout);
        return kzvtest::grabWindow (editorWindow()).getClippedImage ({ centre.x - 20, centre.y - 8, 40, 16 });
    }

    kzvtest::XUserInput input;
    std::unique_ptr<HostWindow> window;
    const EditorLayout layout { 1.0f };
};

TEST_P (ClosingAHostWindowOverAValueField, TheValueStaysAndThePluginGoesOnAndUnloads)
{
    const auto text = hostText (*plugin, bandIIIFrequency);
    window = std::make_unique<HostWindow> (*plugin, juce::Point<int> (0, 0));

    const auto backdrop = backdropPicture (1.0f);
    ASSERT_TRUE (kzvtest::pumpUntil (
        [&] { return backdropShare (kzvtest::grabWindow (editorWindow()), layout, backdrop) > 0.99; },
        screenTimeoutMilliseconds));

    // The field opens on the click: its text shows selected.
    const auto closed = fieldPicture();
    input.press (editorWindow(), frequencyField (layout));
    runMessageLoop (300);
    input.release (editorWindow(), frequencyField (layout));
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! samePixels (fieldPicture(), closed); }, screenTimeoutMilliseconds));

    window.reset();

    for (int block = 0; block < 30; ++block)
    {
        runMessageLoop (10);
        play<float> (*plugin, 256, { 256 }, [] (int, int) { return 0.0; });
    }

    EXPECT_EQ (hostText (*plugin, bandIIIFrequency), text);
}

INSTANTIATE_TEST_SUITE_P (Formats, ClosingAHostWindowOverAValueField, testing::ValuesIn (bothFormats()), formatName);
} // namespace
