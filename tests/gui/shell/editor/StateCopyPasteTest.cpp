/*
 * Moves whole parameter states between editor instances as text, through a fake clipboard that
 * counts copies and reads. A typical test edits a source fixture, takes its text with copiedText
 * and pastes it into a second fixture, then looks at the parameter texts, the undo history, the
 * info banner and what the host was told. A refused text must leave values and history alone and
 * raise a banner. A text that also carries _preset_name may store its values as a user preset in
 * the first free slot. The last tests call StateText directly, for its size limit and for bytes
 * that are not UTF-8.
 */
#include "gui/shell/editor/EditorIds.h"
#include "gui/shell/editor/StateText.h"
#include "params/settings/AppDataPath.h"
#include "params/settings/ProcessSettings.h"
#include "params/settings/XmlFiles.h"
#include "processor/ProductParameterIndex.h"
#include "product/ProductParameters.h"
#include "tests/gui/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

// The whole state as one line of text: what a copy writes, what a paste takes (into another
// instance, as one undo step, told to the host) and what it refuses, and the user preset a
// share code's name makes.
namespace
{
using shellTest::EditorFixture;
using shellTest::TestEditor;

// Bands count from 0 here but from 1 in the parameter ids: band 0's gain is the parameter that the
// pasted texts call bandGain_1.
const int gain1 = ProductParam::bandIndex (0, ProductParam::bandGain);
const int freq3 = ProductParam::bandIndex (2, ProductParam::bandFreq);
const int type2 = ProductParam::bandIndex (1, ProductParam::bandType);

// Counts what the host is told.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    // The base class declares this one pure virtual, so it needs a body; it is not counted.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int changes = 0;
};

// The stored parameters' texts, in index order, as the model gives them.
std::vector<std::pair<juce::String, juce::String>> storedTexts (StateController& state)
{
    std::vector<std::pair<juce::String, juce::String>> texts;
    auto& manager = state.getManager();

    for (int i = 0; i < state.getNumParameters(); ++i)
    {
        const auto& parameter = manager.getParameter (i);

        // Parameters marked notStored are left out, as a copied state does not carry them. A
        // position in the result is therefore not a parameter index.
        if ((parameter.getStyle() & ParameterStyle::notStored) == 0)
            texts.emplace_back (parameter.getId(), parameter.valueToText (parameter.getValue()));
    }

    return texts;
}

// Goes through the editor's own copy, so it adds one to the clipboard's count and replaces the
// text the fake held. The callers open the editor first.
juce::String copiedText (EditorFixture& fixture)
{
    fixture.editor().copyStateToClipboard();
    return fixture.fakes().clipboard->text;
}

void makeEdits (StateController& state)
{
    // Takes the value in the parameter's own units and converts it, since the state is set with
    // normalised values. These calls go through the undo history, so an edited source has undo
    // steps of its own.
    const auto set = [&state] (int index, double value) {
        state.setNormalisedWithUndo (index, state.getManager().getParameter (index).convertToNormalised (value));
    };

    set (gain1, -7.5);
    set (freq3, 2345.0);
    set (type2, 2.0);
}

TEST (StateCopy, WritesOneLineWithEveryStoredParameterInIndexOrder)
{
    EditorFixture fixture;
    fixture.open();
    makeEdits (fixture.state());

    const auto text = copiedText (fixture);
    EXPECT_EQ (fixture.fakes().clipboard->copies, 1);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("<KZVVeskZQ ")) << "no header";
    EXPECT_TRUE (text.endsWith ("/>"));

    // Read back by the framework's parser, independently of the paste's.
    const auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getNumChildElements(), 0);

    const auto expected = storedTexts (fixture.state());
    // The loop below looks attributes up by position, so there must be at least as many as
    // parameters. More are allowed here because the extra values follow; the exact total is
    // checked at the end.
    ASSERT_GE (element->getNumAttributes(), (int) expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (element->getAttributeName ((int) i), expected[i].first) << i;
        EXPECT_EQ (element->getAttributeValue ((int) i), expected[i].second) << expected[i].first;
    }

    const auto& extras = fixture.state().getManager().getExtraValues();
    EXPECT_EQ (element->getNumAttributes(), (int) (expected.size() + extras.size())) << "then the extra values";
}

TEST (StateCopy, CtrlCCopiesAndCtrlVPastesButPlainKeysPassOn)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('c'), &editor));
    // Shift added to Ctrl makes it another shortcut, which must be passed on like the plain key.
    EXPECT_FALSE (editor.keyPressed (
        juce::KeyPress ('c', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier),
                        0),
        &editor));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('x', ctrl, 0), &editor));
    EXPECT_EQ (fixture.fakes().clipboard->copies, 0);

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('c', ctrl, 0), &editor));
    EXPECT_EQ (fixture.fakes().clipboard->copies, 1);
    // The upper-case key code with Ctrl alone is still the copy shortcut, unlike Ctrl+Shift+C
    // above.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('C', ctrl, 0), &editor));
    EXPECT_EQ (fixture.fakes().clipboard->copies, 2);

    // A plain "v" must not even look at the clipboard, hence the count of reads and not just the
    // return value.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('v'), &editor));
    EXPECT_EQ (fixture.fakes().clipboard->reads, 0);
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('v', ctrl, 0), &editor));
    EXPECT_EQ (fixture.fakes().clipboard->reads, 1);
}

TEST (StateCopy, MenuIdsCopyAndPaste)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    editor.handleMenuResult (EditorMenuId::copyState);
    EXPECT_EQ (fixture.fakes().clipboard->copies, 1);
    editor.handleMenuResult (EditorMenuId::pasteState);
    EXPECT_EQ (fixture.fakes().clipboard->reads, 1);
}

TEST (StatePaste, AnotherInstanceTakesTheValuesAsOneUndoStepAndTellsTheHost)
{
    EditorFixture source, target;
    source.open();
    makeEdits (source.state());
    const auto text = copiedText (source);

    auto& editor = target.open();
    HostListener host;
    target.processor().addListener (&host);
    // With no history beforehand, the count of 1 further down can come from nothing but the paste.
    ASSERT_FALSE (target.state().canUndo());

    // The source's copy went into the source's fakes, so the text is carried over to the target's
    // by hand.
    target.fakes().clipboard->text = text;
    editor.pasteStateFromClipboard();

    EXPECT_EQ (storedTexts (target.state()), storedTexts (source.state()));
    EXPECT_EQ (target.state().getHistory().getUndoCount(), 1);
    EXPECT_GT (host.changes, 0);
    EXPECT_EQ (editor.getInfoBanner(), nullptr);
    EXPECT_EQ (copiedText (target), text) << "copying it again gives the same text";

    // One undo has to be enough to leave the pasted state, although the paste brought three edited
    // values along.
    ASSERT_TRUE (target.state().undo());
    EXPECT_NE (storedTexts (target.state()), storedTexts (source.state()));
    // The listener is a local declared after the fixture and dies before it, so the processor must
    // let go of its pointer first.
    target.processor().removeListener (&host);
}

TEST (StatePaste, ValuesAreReadAndClampedByTheirParametersAndUnknownIdsIgnored)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();
    const auto& gain = state.getManager().getParameter (gain1);

    // 999 is not refused but brought down to the parameter's maximum. The unknown id does no harm
    // beside a known one; alone it makes the text a refused one, as the next test shows.
    editor.pasteState ("<KZVVeskZQ bandGain_1=\"999\" noSuchParameter=\"5\"/>");
    EXPECT_EQ (state.getValue (gain1), gain.getMaximum());
    EXPECT_EQ (editor.getInfoBanner(), nullptr);

    // White space around, single quotes, another value.
    editor.pasteState ("  <KZVVeskZQ bandGain_1='-3.0' />\n");
    EXPECT_DOUBLE_EQ (state.getValue (gain1), -3.0);
}

TEST (StatePaste, RefusesAnythingButOneStateElementAndChangesNothing)
{
    EditorFixture source;
    source.open();
    makeEdits (source.state());
    const auto good = copiedText (source);
    source.close();

    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();
    const auto before = storedTexts (state);

    // Many rows are the acceptable element with its bandGain_1 value and one thing wrong, so that
    // a refusal can be put down to that one thing. The list is not const, as cut and random texts
    // are added to it below.
    std::vector<juce::String> refused = {
        "",
        "hello",
        "<KZVVeskZQ/>",                                                       // names no parameter
        "<KZVVeskZQ noSuchParameter=\"1\"/>",                                 // nor here
        "<Other bandGain_1=\"3.0\"/>",                                        // another element
        "<kzvveskzq bandGain_1=\"3.0\"/>",                                    // another name
        "<KZVVeskZQ bandGain_1=\"3.0\"><child/></KZVVeskZQ>",                 // a child
        "<KZVVeskZQ bandGain_1=\"3.0\">text</KZVVeskZQ>",                     // text inside
        "<KZVVeskZQ bandGain_1=\"3.0\"/><KZVVeskZQ bandGain_1=\"4.0\"/>",     // two elements
        "<KZVVeskZQ bandGain_1=\"3.0\"/> trailing",                           // something after it
        "<?xml version=\"1.0\"?><KZVVeskZQ bandGain_1=\"3.0\"/>",             // a declaration
        "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><KZVVeskZQ bandGain_1=\"&a;\"/>", // a DTD
        "<!-- note --><KZVVeskZQ bandGain_1=\"3.0\"/>",                       // a comment
        "<KZVVeskZQ bandGain_1=3.0 bandQ_1=\"2\"/>",                          // a value without quotes
        "<KZVVeskZQ bandGain_1=\"3.0",                                        // cut inside a value
        "<KZVVeskZQ bandGain_1=\"<\"/>",                                      // "<" in a value
        "KZVVeskZQ bandGain_1=\"3.0\"/>",                                     // no "<"
        "<KZVVeskZQ bandGain_1=\"3.0\">",                                     // never closed
        "<KZVVeskZQ bandGain_1=\"3.0\" padding=\"" + juce::String::repeatedString ("x", 70000) + "\"/>", // too long
        "<KZVVeskZQ a=\"1\"><?x?>b</KZVVeskZQ>",           // JUCE's parser hung on it
        "<KZVVeskZQ bandGain_1=\"3.0\" bandQ_1=\"&e;\"/>", // an undeclared entity
    };

    // The copied text cut short anywhere.
    for (int length : { 1, 10, 11, 100, good.length() / 2, good.length() - 2, good.length() - 1 })
        refused.push_back (good.substring (0, length));

    // Random bytes, as text.
    std::mt19937 random (7);

    // The generator has a fixed seed, so the same twenty texts come up in each run and a failure
    // can be repeated.
    for (int i = 0; i < 20; ++i)
    {
        // Between 1 and 400 bytes: the remainder is 0 to 399, and the 1 added keeps the block from
        // being empty, a case the list already has.
        juce::MemoryBlock bytes ((size_t) 1 + random() % 400);

        for (size_t b = 0; b < bytes.getSize(); ++b)
            bytes[b] = (char) (random() % 256);

        // The size is passed along because the block has no terminating zero.
        refused.push_back (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));
    }

    for (const auto& text : refused)
    {
        // Closes the banner of the text before, which would otherwise pass for this one's.
        editor.closeInfoBanner();
        editor.pasteState (text);

        // Failure messages show 80 characters at most, as one of the texts is longer than 70000.
        EXPECT_EQ (storedTexts (state), before) << text.substring (0, 80);
        EXPECT_FALSE (state.canUndo()) << text.substring (0, 80);
        ASSERT_NE (editor.getInfoBanner(), nullptr) << text.substring (0, 80);
        EXPECT_EQ (editor.getInfoBanner()->getText(), "Nothing pasted: the text is no KZV Vesk ZQ state.");
    }

    // The same editor that refused the whole list takes an unspoilt copy, so the refusals were due
    // to the texts and not to an editor that takes nothing.
    editor.pasteState (good);
    EXPECT_NE (storedTexts (state), before) << "the text itself is taken";
}

// The clipboard empties when the instance that copied goes: pasting says so, not that the text
// is of the wrong kind, and changes nothing.
TEST (StatePaste, AnEmptyClipboardIsSaidToBeEmpty)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();
    const auto before = storedTexts (state);

    fixture.fakes().clipboard->text = {};
    editor.pasteStateFromClipboard();

    EXPECT_EQ (storedTexts (state), before);
    EXPECT_FALSE (state.canUndo());
    ASSERT_NE (editor.getInfoBanner(), nullptr);
    EXPECT_EQ (editor.getInfoBanner()->getText(), "Nothing pasted: the clipboard is empty.");

    editor.closeInfoBanner();
    // One space is text, though blank, so this is the message for a wrong kind of text and not the
    // one for an empty clipboard.
    fixture.fakes().clipboard->text = " ";
    editor.pasteStateFromClipboard();
    ASSERT_NE (editor.getInfoBanner(), nullptr);
    EXPECT_EQ (editor.getInfoBanner()->getText(), "Nothing pasted: the text is no KZV Vesk ZQ state.");
}

TEST (StatePaste, AShareCodesNameMakesAUserPreset)
{
    EditorFixture source, fixture;
    source.open();
    makeEdits (source.state());
    const auto text = copiedText (source);
    // A share code is the copied text with one more attribute in front, which names no parameter
    // but the preset to make.
    const auto shareCode = text.replaceFirstOccurrenceOf ("<KZVVeskZQ ", "<KZVVeskZQ _preset_name=\"Lead (2)\" ");

    auto& editor = fixture.open();
    auto& state = fixture.state();
    // Asked before the paste, which fills this slot; afterwards the answer is the next one.
    const int slot = state.findFreeUserSlot();
    HostListener host;
    fixture.processor().addListener (&host);

    editor.pasteState (shareCode);
    fixture.processor().removeListener (&host);

    EXPECT_EQ (state.getManager().getCurrentPreset(), slot);
    EXPECT_EQ (state.getCurrentPresetName(), "Lead (2)");
    EXPECT_EQ (storedTexts (state), storedTexts (source.state()));
    // The new preset holds the very values just pasted, so nothing differs from it.
    EXPECT_FALSE (state.isModified());
    EXPECT_EQ (state.findFreeUserSlot(), slot + 1) << "stored in the file";
    EXPECT_GT (host.changes, 0);
    EXPECT_EQ (editor.getInfoBanner(), nullptr);

    editor.tick();
    EXPECT_EQ (editor.presetComboBox.getText(), "Lead (2)");
    // Item ids are the preset's index plus one, because a ComboBox keeps 0 for no selection.
    EXPECT_TRUE (editor.presetComboBox.isItemEnabled (slot + 1));
}

TEST (StatePaste, ATakenNameGetsTheNextNumber)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();

    const auto codeNamed = [] (const juce::String& name) {
        return "<KZVVeskZQ _preset_name=\"" + name + "\" bandGain_1=\"1.0\"/>";
    };

    const juce::String longName = "Long long long long long name 12"; // 32 characters
    ASSERT_EQ (longName.length(), 32);

    // The order matters, as the rows share one state and each name made is taken for the rows
    // after it. "lead" gets 3 because case does not count when names are compared, yet it keeps
    // its own spelling. The 32-character name has no room for a number: its first 30 characters
    // end in a space, and without that space and with " 2" added they give the 31 characters
    // expected.
    const std::pair<juce::String, juce::String> cases[] = {
        { "Lead", "Lead" },
        { "Lead", "Lead 2" },
        { "lead", "lead 3" },
        { " Pad ", "Pad" },
        { state.getPresetName (1), state.getPresetName (1) + " 2" },
        { longName, longName },
        { longName, "Long long long long long name 2" },
    };

    for (const auto& [asked, made] : cases)
    {
        editor.pasteState (codeNamed (asked));
        EXPECT_EQ (state.getCurrentPresetName(), made) << asked;
        EXPECT_LE (state.getCurrentPresetName().length(), 32);
    }
}

TEST (StatePaste, ANameBreakingTheNameRuleIsIgnored)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();
    const int freeSlot = state.findFreeUserSlot();

    for (const juce::String name :
         { "", "   ", "Bass#1", "Name that is far too long for a preset", "Tab\tName", "<b>" })
    {
        // Built as an element so that the framework escapes the tab and the angle brackets. The
        // header is left out, since a text with an XML declaration is refused.
        juce::XmlElement element ("KZVVeskZQ");
        element.setAttribute ("_preset_name", name);
        element.setAttribute ("bandGain_1", "2.0");
        editor.pasteState (element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));

        EXPECT_DOUBLE_EQ (state.getValue (gain1), 2.0) << name << " the values are taken";
        EXPECT_EQ (state.findFreeUserSlot(), freeSlot) << name << " but no preset is made";
        EXPECT_EQ (editor.getInfoBanner(), nullptr) << name;
        // Sets the gain by hand between two pastes, so that the 2.0 checked next has to come from
        // the next paste.
        state.setNormalisedWithUndo (gain1, 0.5f);
    }
}

TEST (StatePaste, NoSharedNameMakesASettingsFileTheNextInstanceSetsAside)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();
    const juce::File file (makeAppDataPath (KestruneAudioProcessor::settingsFileName));

    struct Case
    {
        const char* what;
        juce::String nameAttribute; // as the share code's text holds it
        bool pasted;
        juce::String made; // the user preset made, none when empty
    };

    // The names are put into the text as they stand, so character references reach the reader
    // unescaped. XML 1.0 does not allow character 1 at all, which costs the whole paste. The
    // others are legal XML, so the values are taken and at most the name is dropped. 2048 times
    // "Lead " makes 10240 characters. The row that makes a preset stands last, and the checks
    // after the loop rely on its name and its 3.0.
    const Case cases[] = {
        { "a control character", "&#1;Lead", false, {} },
        { "a non-character", juce::CharPointer_UTF8 ("Lead\xef\xb7\x90"), true, {} },
        { "a C1 control character", "Lead&#133;", true, {} },
        { "10 kB", juce::String::repeatedString ("Lead ", 2048), true, {} },
        { "a unicode name", juce::CharPointer_UTF8 ("Vocal \xe2\x80\x93 Bright"), true, {} },
        { "white space at both ends", "  Lead  ", true, "Lead" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Read anew for each case, because a preset made by one case moves the first free slot for
        // the next.
        const int freeSlot = state.findFreeUserSlot();
        state.setNormalisedWithUndo (gain1, 0.5f);
        editor.closeInfoBanner();

        editor.pasteState ("<KZVVeskZQ _preset_name=\"" + c.nameAttribute + "\" bandGain_1=\"3.0\"/>");

        EXPECT_EQ (state.getValue (gain1) == 3.0, c.pasted);
        EXPECT_EQ (state.findFreeUserSlot() != freeSlot, c.made.isNotEmpty());

        if (c.made.isNotEmpty())
        {
            EXPECT_EQ (state.getCurrentPresetName(), c.made);
        }

        // There may be no settings file yet; once there is one, it must parse after each case and
        // not just at the end.
        if (file.exists())
        {
            EXPECT_EQ (readXmlFile (file).status, XmlFileContent::Status::parsed);
        }
    }

    // The next instance, in another process, reads the file and finds the preset made.
    const auto setAside = [&file] {
        return file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged*").size();
    };
    // Files set aside earlier may already lie in the folder, so the number is compared with this
    // one and not with zero.
    const auto setAsideBefore = setAside();
    const int slot = state.getManager().getCurrentPreset();
    // Settings of its own keep the second controller from sharing what the first one holds in
    // memory, so the preset has to come from the file.
    ProcessSettings nextProcess;
    StateController next (ProductParameters::createParameters(), KestruneAudioProcessor::settingsFileName, nextProcess);
    EXPECT_TRUE (next.setSetting ("ui_scale", "scale", "1.25"));
    EXPECT_EQ (setAside(), setAsideBefore) << "the settings file was not set aside";
    next.getManager().selectPreset (slot, true);
    // Puts the preset's stored values in place, so that the gain read below is the one saved under
    // that name.
    next.revertCurrentPreset();
    EXPECT_EQ (next.getCurrentPresetName(), "Lead");
    EXPECT_DOUBLE_EQ (next.getValue (gain1), 3.0);
}

TEST (StatePaste, WithNoFreeSlotTheValuesAreAppliedAndTheBannerSaysSo)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();

    // Asks for a free slot again after each store, until -1 says there is none. The assertion also
    // ends the loop: if a store failed, the same slot would come back for ever.
    for (int slot = state.findFreeUserSlot(); slot != -1; slot = state.findFreeUserSlot())
        ASSERT_TRUE (state.storeUserPreset (slot, "Mine " + juce::String (slot)));

    const int current = state.getManager().getCurrentPreset();
    editor.pasteState ("<KZVVeskZQ _preset_name=\"Lead\" bandGain_1=\"4.0\"/>");

    EXPECT_DOUBLE_EQ (state.getValue (gain1), 4.0);
    // The values land in the preset that was selected before; without a free slot the paste must
    // not switch to another or overwrite one.
    EXPECT_EQ (state.getManager().getCurrentPreset(), current);
    EXPECT_FALSE (state.hasPresetNamed ("Lead"));
    ASSERT_NE (editor.getInfoBanner(), nullptr);
    EXPECT_EQ (editor.getInfoBanner()->getText(),
               "State pasted; no preset \"Lead\" created: all user preset slots are in use.");
}

TEST (StateText, ReadsWhatItWrites)
{
    EditorFixture fixture;
    fixture.open();
    makeEdits (fixture.state());
    const auto text = StateText::write (fixture.state());

    const auto element = StateText::read (text);
    ASSERT_NE (element, nullptr);
    // The false means that attributes in another order do not count as equal, so the reader must
    // keep the order written.
    EXPECT_TRUE (element->isEquivalentTo (juce::parseXML (text).get(), false));
    EXPECT_EQ (StateText::elementName(), "KZVVeskZQ");

    // At the limit and one byte beyond it.
    const auto padded = [] (int bytes) {
        // Gives a text of exactly the length asked for: the head has 33 characters and the end 3,
        // so 100 bytes take 64 times "x". As it is all ASCII, characters and bytes are the same
        // number.
        const juce::String head = "<KZVVeskZQ bandGain_1=\"1.0\" pad=\"";
        return head + juce::String::repeatedString ("x", bytes - head.length() - 3) + "\"/>";
    };

    EXPECT_NE (StateText::read (padded (StateText::maximumBytes)), nullptr);
    EXPECT_EQ (StateText::read (padded (StateText::maximumBytes + 1)), nullptr);
}

// Clipboard text need not be UTF-8: bytes cut inside a sequence (where the reader read past
// its buffer) or otherwise ill-formed are refused before anything decodes them, as bytes and
// as a string holding them.
TEST (StateText, RefusesBytesThatAreNoUtf8)
{
    // The well-formed two-byte letter in the name must pass, so the refusals below are not due to
    // text beyond ASCII as such.
    const std::string good = "<KZVVeskZQ bandGain_1=\"1.0\" _preset_name=\"Caf\xc3\xa9\"/>";
    ASSERT_NE (StateText::read (good.data(), good.size()), nullptr);

    // In turn: a four-byte sequence lacking its last byte, a lead byte at the very end with
    // nothing after it, the digit 1 in an overlong form that a lenient decoder would read as 1.0,
    // a surrogate, and a byte that does not occur in UTF-8.
    for (const std::string& bad : { std::string ("<KZVVeskZQ bandGain_1=\"1.0\" _preset_name=\"\xf0\x9f\x8e\"/>"),
                                    good + "\xe2", std::string ("<KZVVeskZQ bandGain_1=\"\xc0\xb1.0\"/>"),
                                    std::string ("<KZVVeskZQ bandGain_1=\"\xed\xa0\x80\"/>"),
                                    std::string ("\xff<KZVVeskZQ bandGain_1=\"1.0\"/>") })
    {
        EXPECT_EQ (StateText::read (bad.data(), bad.size()), nullptr) << bad;

        const juce::String asString (juce::CharPointer_UTF8 (bad.data()),
                                     juce::CharPointer_UTF8 (bad.data() + bad.size()));
        EXPECT_EQ (StateText::read (asString), nullptr) << bad;
    }

    // The length is given because the constructor would otherwise stop at the zero: 29 characters
    // of valid text and the zero make 30. That one byte is enough for a refusal.
    const std::string withZero ("<KZVVeskZQ bandGain_1=\"1.0\"/>\0", 30);
    EXPECT_EQ (StateText::read (withZero.data(), withZero.size()), nullptr);
}
} // namespace
