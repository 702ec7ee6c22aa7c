/*
 * Checks the state block through which a host saves and restores a session: its bytes, the exact
 * return of every value, and what the instance falls back to when a block is damaged, foreign or
 * old. Most tests move a processor away from its defaults with randomWalk, save it with saveState,
 * restore the block into a fresh or changed instance and compare valuesOf and the bytes of a
 * second save. blockOf and rawBlock build blocks by hand, the latter with a header that may
 * contradict its text. The rule behind the failure cases is that a restore starts from the default
 * preset and then takes what the block validly holds, so nothing of the earlier session may
 * remain. Other tests cover the program number, old versions, instance names and concurrent use.
 */
#include "tests/processor/FakeReaperHost.h"
#include "tests/processor/ProcessorTestSupport.h"

#include "processor/ProductParameterIndex.h"
#include "product/KestruneVeskZQAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

using namespace ProductParam;
using processorTest::restoreState;
using processorTest::saveState;

namespace
{
// A processor that shows its session element and records the product's part of each restore.
class StateProbe : public TestProcessor
{
public:
    // Hands out the live element, so an attribute set through it is part of the next save.
    juce::XmlElement& getSessionElement() { return sessionElement; }

    // One entry per restore, in order, including restores of blocks that are not ours.
    std::vector<juce::String> restoredVersions;

protected:
    void stateRestored (const juce::String& savedVersion) override { restoredVersions.push_back (savedVersion); }
};

// A processor whose first user slot holds a preset of that name, as the slots hold those read
// from the user's settings file.
class UserPresetProcessor : public KestruneAudioProcessor
{
public:
    // The presets have to be in the manager before the base class takes it over, hence a static
    // helper that runs while the base is being constructed.
    explicit UserPresetProcessor (const juce::String& name)
        : KestruneAudioProcessor (parametersWithUserPreset (name), {}, TestProcessor::stereoBuses(), {})
    {
    }

    void applyParameter (int) override {}

private:
    static std::unique_ptr<ParamManager> parametersWithUserPreset (const juce::String& name)
    {
        auto manager = ProductParameters::createParameters();
        juce::XmlElement presets ("presets");
        auto* preset = presets.createNewChildElement ("preset");
        // Preset number 1000 lands in the first user slot, which is slot 25, right after the 25
        // factory presets.
        preset->setAttribute ("_No_", 1000);
        preset->setAttribute ("_Name_", name);
        preset->setAttribute ("bandGain_1", "4.5");
        // The same loader serves user presets here: the number in the element decides the slot.
        manager->loadFactoryPresets (presets);
        return manager;
    }
};

// A block in the framework's form around an element, as any build or product could write it.
juce::MemoryBlock blockOf (const juce::XmlElement& element)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (element, block);
    return block;
}

// The magic and the little-endian length, then the bytes of the text, then a zero byte: as the
// framework lays the block out, written here without it.
juce::MemoryBlock rawBlock (const char* magic, juce::int32 length, const std::string& text)
{
    // The length is a parameter of its own rather than text.size(), so that a test can make the
    // header disagree with what follows.
    juce::MemoryBlock block;
    block.append (magic, 4);
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
    block.append (&littleEndian, 4);
    block.append (text.data(), text.size());
    // One byte of an empty literal is its terminator, which gives the closing zero.
    block.append ("", 1);
    return block;
}

Parameter& parameterOf (KestruneAudioProcessor& processor, int index)
{
    // The index is the model's, not the position in the host's list; randomWalk converts between
    // the two where it acts as the host.
    return processor.getStateController().getManager().getParameter (index);
}

// Plain doubles, compared with == by the tests: a restore has to give back every bit, not a near
// value.
std::vector<double> valuesOf (KestruneAudioProcessor& processor)
{
    std::vector<double> values;

    for (int index = 0; index < processor.getStateController().getNumParameters(); ++index)
        values.push_back (parameterOf (processor, index).getValue());

    return values;
}

// Moves random parameters as hosts and users do: host automation positions, exact plain values
// anywhere in the range, and the ends of the range.
void randomWalk (KestruneAudioProcessor& processor, juce::Random& random, int steps)
{
    const int count = processor.getStateController().getNumParameters();

    for (int step = 0; step < steps; ++step)
    {
        const int index = random.nextInt (count);
        auto& parameter = parameterOf (processor, index);
        const double minimum = parameter.getMinimum();
        const double maximum = parameter.getMaximum();

        switch (random.nextInt (3))
        {
            case 0:
                // The host's route: a float position between 0 and 1, which the parameter turns
                // into a plain value.
                processor.getParameters()[processor.getStateController().getHostPosition (index)]
                    ->setValueNotifyingHost (random.nextFloat());
                break;
            case 1:
                // Gives doubles with long fractions, which only come back if the saved text
                // carries enough digits.
                parameter.setValue (minimum + random.nextDouble() * (maximum - minimum), true);
                break;
            default:
                // The exact ends, where a rounding error in text or clamping would show first.
                parameter.setValue (random.nextBool() ? minimum : maximum, true);
                break;
        }
    }
}

// The instance is as a fresh one after a restore: the default preset current, A selected, A and
// B not yet apart, and every value the default preset's.
void expectAtDefaultPreset (KestruneAudioProcessor& processor, const std::vector<double>& defaults,
                            const juce::String& what)
{
    auto& manager = processor.getStateController().getManager();
    EXPECT_EQ (processor.getCurrentProgram(), 0) << what;
    EXPECT_FALSE (manager.isBSelected()) << what;
    EXPECT_TRUE (manager.isAbInitial()) << what;
    EXPECT_EQ (valuesOf (processor), defaults) << what;
}

std::string textOf (const juce::MemoryBlock& block)
{
    // Skips the 8 header bytes and drops the closing zero as well, 9 bytes in all. The block must
    // have at least 9 bytes, or the size would wrap around.
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

double readNumber (const juce::String& text)
{
    // Stays NaN when nothing can be read, and NaN equals no value, so the caller's comparison
    // fails too.
    double value = std::nan ("");
    const auto* begin = text.toRawUTF8();
    // Independent of the locale and correctly rounded. The end pointer check makes sure the whole
    // text was a number, without a unit or other rest.
    const auto result = std::from_chars (begin, begin + std::strlen (begin), value);
    EXPECT_EQ (result.ptr, begin + std::strlen (begin)) << text;
    return value;
}
} // namespace

//==============================================================================
TEST (StateBlock, FreshInstanceSavesEveryValueInTheFrameworksXmlBlock)
{
    TestProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    // Has to hold before the header is read, since the lines below index fixed positions.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // Puts the length together byte by byte, lowest first, so the check does not depend on the
    // machine's byte order. It counts the text alone: the block less 8 header bytes and the
    // closing zero.
    EXPECT_EQ ((size_t) bytes[4] | (size_t) bytes[5] << 8 | (size_t) bytes[6] << 16 | (size_t) bytes[7] << 24,
               block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KZVVeskZQ _Version_=\"2.1.6\" ", 0), 0u)
        << text;
    // The 21 characters are the end of the root's start tag, the empty session element and the
    // closing tag.
    EXPECT_EQ (text.substr (text.size() - 21), "><param/></KZVVeskZQ>");
    EXPECT_EQ (text.find_first_of ("\r\n"), std::string::npos);
    EXPECT_EQ (text.find ('\0'), std::string::npos);

    const auto state = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (state, nullptr);
    // The three besides the parameters are the version, the preset number and the preset name.
    EXPECT_EQ (state->getNumAttributes(), 3 + numParameters);
    // Numbers in the block count from 1, so slot 0 is saved as "1".
    EXPECT_EQ (state->getStringAttribute ("_Preset_"), "1");
    EXPECT_EQ (state->getStringAttribute ("_PresetName_"), "Default");
    EXPECT_EQ (state->getNumChildElements(), 1);

    for (int index = 0; index < numParameters; ++index)
    {
        const auto id = parameterOf (processor, index).getId();
        ASSERT_TRUE (state->hasAttribute (id)) << id;
        // Equality of doubles, through a reader other than the product's own, so an error made
        // alike in writing and reading cannot cancel out.
        EXPECT_EQ (readNumber (state->getStringAttribute (id)), parameterOf (processor, index).getValue()) << id;
    }

    // The "Default" preset's values, in the shortest text that reads back exactly.
    const std::map<juce::String, juce::String> expected = {
        { "bandQ_1", "0.5" },       { "bandQ_5", "0.41" },          { "bandFreq_4", "1200" },
        { "bandType_6", "2" },      { "hpFreq_master", "15" },      { "lpFreq_master", "30000" },
        { "hpType_master", "3" },   { "bandDynRatio_wide", "1.5" }, { "bandDynAttack_6", "1" },
        { "eqAutoGainParam", "1" },
    };

    for (const auto& [id, value] : expected)
        EXPECT_EQ (state->getStringAttribute (id), value) << id;

    // Saving must not alter the state: a second save gives the same bytes.
    EXPECT_EQ (saveState (processor), block);
}

TEST (StateBlock, RestoresEveryValueExactlyAndSavesTheSameBytesAgain)
{
    for (const juce::int64 seed : { 1, 2, 3, 4, 5 })
    {
        // Fixed seeds make a failure repeatable, and the seed is printed with it.
        juce::Random random (seed);
        TestProcessor processor;
        randomWalk (processor, random, 400);

        const auto values = valuesOf (processor);
        const auto block = saveState (processor);

        TestProcessor fresh;
        restoreState (fresh, block);
        EXPECT_EQ (valuesOf (fresh), values) << seed;
        EXPECT_EQ (saveState (fresh), block) << seed;

        // Into the same instance, after it has moved on.
        randomWalk (processor, random, 400);
        // A value the restore forgot would now still hold the second walk's position, which the
        // fresh instance above could not reveal.
        restoreState (processor, block);
        EXPECT_EQ (valuesOf (processor), values) << seed;
        EXPECT_EQ (saveState (processor), block) << seed;
    }
}

TEST (StateBlock, ProductRoundTripsIntoAFreshInstance)
{
    juce::Random random (42);
    KestruneVeskZQAudioProcessor processor;
    randomWalk (processor, random, 1000);

    // The walk writes some values into the model directly, where no path of the product does
    // without the limits that follow them (a band's Q, the attacks) taking their place.
    processor.followLimits (-1);
    const auto block = saveState (processor);

    KestruneVeskZQAudioProcessor fresh;
    restoreState (fresh, block);
    EXPECT_EQ (valuesOf (fresh), valuesOf (processor));
    EXPECT_EQ (saveState (fresh), block);
}

TEST (StateBlock, RestoredValuesAreInTheEngineWhenTheRestoreReturns)
{
    juce::Random random (7);
    TestProcessor source;
    randomWalk (source, random, 400);
    const auto block = saveState (source);

    TestProcessor processor;
    processor.runBlock();
    // Empties the record after a first block, so that what is recorded from here on comes from the
    // restore alone.
    processor.takeApplied();

    restoreState (processor, block);

    const auto applied = processor.takeApplied();
    // Collected in a set because a parameter may be applied more than once; what counts is that
    // each was applied at all.
    EXPECT_EQ (std::set<int> (applied.begin(), applied.end()).size(), (size_t) numParameters);

    for (int index = 0; index < numParameters; ++index)
        EXPECT_FALSE (processor.getStateController().isDspUpdatePending (index)) << index;

    // Nothing is left for the next block.
    processor.runBlock();
    EXPECT_TRUE (processor.takeApplied().empty());
}

TEST (StateBlock, RestoreStartsFromTheStoredPresetsAtTheSavedProgramWithAAndBTogether)
{
    TestProcessor processor;
    // Taken before anything is renamed, as the reference for the names after the restore.
    const auto defaultNames = [&processor] {
        juce::StringArray names;

        for (int slot = 0; slot < processor.getNumPrograms(); ++slot)
            names.add (processor.getProgramName (slot));

        return names;
    }();

    auto& controller = processor.getStateController();
    processor.setCurrentProgram (5);
    // Editing B only sets A and B apart, so that the restore has something to bring together.
    controller.selectB();
    controller.setNormalisedWithUndo (wideGain, 0.9f);
    const auto values = valuesOf (processor);
    const auto block = saveState (processor);

    // Program 3 is not the one saved in the block. Its old name returning shows that the restore
    // begins from the stored presets and not from the instance's edited ones.
    processor.changeProgramName (3, "Renamed");
    controller.copyBtoA();
    restoreState (processor, block);

    auto& manager = controller.getManager();
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_FALSE (manager.isBSelected());
    EXPECT_TRUE (manager.isAbInitial());
    EXPECT_EQ (valuesOf (processor), values);
    EXPECT_EQ (processor.getProgramName (3), defaultNames[3]);

    // A and B both hold the session: switching changes nothing.
    controller.selectB();
    EXPECT_EQ (valuesOf (processor), values);
    controller.selectA();
    EXPECT_EQ (valuesOf (processor), values);
}

TEST (StateBlock, ThePresetNumberOfTheBlockIsReadStrictly)
{
    // A block saved at "4 Band Dyn" (slot 6, number 7) with its number written in other ways.
    TestProcessor saver;
    saver.setCurrentProgram (6);
    // Moves the session off every preset. The values can then only come from the block, also in
    // the cases where the program falls back to 0.
    saver.getStateController().setNormalisedWithUndo (wideGain, 0.9f);
    const auto values = valuesOf (saver);
    const auto saved = saveState (saver);
    const auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (state, nullptr);
    // Slot 6 plus one.
    ASSERT_EQ (state->getStringAttribute ("_Preset_"), "7");

    // Only plain digits naming a filled slot count; anything else selects program 0. 4294967303 is
    // 2^32 + 7 and would pass for 7 if it were cut to 32 bits, and the twenty nines exceed 64 bits
    // as well.
    struct Case
    {
        const char* number; // nullptr: no attribute
        int program;
    };

    // 26 and 1000 are the first user slot (empty here), 1060 is beyond the last.
    const Case cases[] = {
        { "7", 6 },  { "25", 24 },  { "1", 0 },    { nullptr, 0 }, { "", 0 },           { "0", 0 },
        { "-7", 0 }, { "+7", 0 },   { " 7", 0 },   { "7.0", 0 },   { "0x7", 0 },        { "7a", 0 },
        { "26", 0 }, { "1000", 0 }, { "1060", 0 }, { "999", 0 },   { "4294967303", 0 }, { "99999999999999999999", 0 },
    };

    for (const auto& c : cases)
    {
        // A copy, so each case starts from the untouched element.
        auto edited = *state;

        if (c.number != nullptr)
            edited.setAttribute ("_Preset_", c.number);
        else
            edited.removeAttribute ("_Preset_");

        TestProcessor processor;
        restoreState (processor, blockOf (edited));
        const juce::String what = c.number != nullptr ? juce::String ("\"") + c.number + "\"" : "no number";
        EXPECT_EQ (processor.getCurrentProgram(), c.program) << what;
        // The values are taken whatever becomes of the number: a bad number costs the program, not
        // the session.
        EXPECT_EQ (valuesOf (processor), values) << what;
    }
}

TEST (StateBlock, AUserPresetIsTheSavedProgramOnlyWhileItsSlotHoldsItUnderItsName)
{
    const int firstUserSlot = 25;

    UserPresetProcessor saver ("Mine");
    saver.setCurrentProgram (firstUserSlot);
    ASSERT_EQ (saver.getCurrentProgram(), firstUserSlot);
    // Sets the session apart from the preset "Mine", so that a restore which just selected the
    // preset would be noticed.
    saver.getStateController().setNormalisedWithUndo (wideGain, 0.3f);
    const auto values = valuesOf (saver);
    const auto block = saveState (saver);

    struct Case
    {
        const char* what;
        // Builds the instance when its case runs, so that each one meets the block fresh.
        std::function<std::unique_ptr<KestruneAudioProcessor>()> make;
        int program;
    };

    // User presets are the user's, shared by every instance: the slot may hold another one by
    // the time the session is loaded, or none.
    const Case cases[] = {
        { "the slot holds it", [] { return std::make_unique<UserPresetProcessor> ("Mine"); }, firstUserSlot },
        { "another preset in the slot", [] { return std::make_unique<UserPresetProcessor> ("Other"); }, 0 },
        { "no preset in the slot", [] { return std::make_unique<TestProcessor>(); }, 0 },
    };

    for (const auto& c : cases)
    {
        const auto fresh = c.make();
        restoreState (*fresh, block);
        EXPECT_EQ (fresh->getCurrentProgram(), c.program) << c.what;
        // Holds in all three cases, since a missing or replaced preset affects the current program
        // alone.
        EXPECT_EQ (valuesOf (*fresh), values) << c.what;

        // Where the program fell back to 0, a new save names another preset, so the bytes are
        // compared only when the slot matched.
        if (c.program != 0)
        {
            EXPECT_EQ (saveState (*fresh), block) << c.what;
        }
    }
}

TEST (StateBlock, ValuesAreReadAsTheirParametersReadTextsAndClamped)
{
    const auto defaults = valuesOf (*std::make_unique<TestProcessor>());

    juce::XmlElement state ("KZVVeskZQ");
    state.setAttribute ("_Version_", "2.1.6");
    // A name without a parameter is skipped and must not stop the attributes after it.
    state.setAttribute ("noSuchParameter", "3");
    // Gains run from -18 to 18, so 99 ends at 18 and -1e300 at -18. Texts that give no finite
    // number, such as "nan", "inf" or "1e999", leave the default value instead of an end of the
    // range.
    state.setAttribute ("bandGain_1", "99");
    state.setAttribute ("bandGain_2", "-1e300");
    state.setAttribute ("bandGain_3", "nan");
    state.setAttribute ("bandGain_4", "inf");
    state.setAttribute ("bandGain_5", "1e999");
    // A decimal comma is read like a point and gives -4.5.
    state.setAttribute ("bandGain_6", "-4,5");
    state.setAttribute ("bandQ_1", "garbage");
    // Texts as the parameters themselves understand them: a "k" multiplies by 1000, a choice may
    // be given by its name, and seconds are turned into milliseconds, so "0.5 s" becomes 500.
    state.setAttribute ("bandFreq_1", "1.2k");
    state.setAttribute ("bandType_1", "High S");
    // Unlike for a gain, "inf" is a proper text of this parameter and stands for its value 11.
    state.setAttribute ("bandDynRatio_1", "inf");
    state.setAttribute ("bandDynRelease_1", "0.5 s");
    state.setAttribute ("hpType_master", "12");
    state.createNewChildElement ("param");

    TestProcessor processor;
    restoreState (processor, blockOf (state));

    const auto valueOf = [&processor] (int index) { return parameterOf (processor, index).getValue(); };
    EXPECT_EQ (valueOf (bandIndex (0, bandGain)), 18.0);
    EXPECT_EQ (valueOf (bandIndex (1, bandGain)), -18.0);
    EXPECT_EQ (valueOf (bandIndex (2, bandGain)), defaults[(size_t) bandIndex (2, bandGain)]);
    EXPECT_EQ (valueOf (bandIndex (3, bandGain)), defaults[(size_t) bandIndex (3, bandGain)]);
    EXPECT_EQ (valueOf (bandIndex (4, bandGain)), defaults[(size_t) bandIndex (4, bandGain)]);
    EXPECT_EQ (valueOf (bandIndex (5, bandGain)), -4.5);
    EXPECT_EQ (valueOf (bandIndex (0, bandQ)), defaults[(size_t) bandIndex (0, bandQ)]);
    EXPECT_EQ (valueOf (bandIndex (0, bandFreq)), 1200.0);
    EXPECT_EQ (valueOf (bandIndex (0, bandType)), 2.0);
    EXPECT_EQ (valueOf (bandIndex (0, bandDynRatio)), 11.0);
    EXPECT_EQ (valueOf (bandIndex (0, bandDynRelease)), 500.0);
    // The saved 12 is clamped to the last choice.
    EXPECT_EQ (valueOf (hpType), 7.0);

    // Everything the block does not name keeps the default preset's value.
    const std::set<int> named = { bandIndex (0, bandGain),       bandIndex (1, bandGain),
                                  bandIndex (5, bandGain),       bandIndex (0, bandFreq),
                                  bandIndex (0, bandType),       bandIndex (0, bandDynRatio),
                                  bandIndex (0, bandDynRelease), hpType };

    for (int index = 0; index < numParameters; ++index)
    {
        if (named.count (index) == 0)
        {
            EXPECT_EQ (valueOf (index), defaults[(size_t) index]) << index;
        }
    }
}

TEST (StateBlock, KeepsTheStoredValueThatNarrowerLimitsHide)
{
    // A band 1 Q of 4.0, hidden by a shelf's limits until the band is a bell again.
    const int q = bandIndex (0, bandQ);
    const auto narrow = [q] (KestruneAudioProcessor& processor) {
        // Narrows the range without touching the stored value: getValue shows what the limits let
        // through.
        processor.getStateController().setParameterLimits (q, 0.3, 1.6, 0.7);
    };

    TestProcessor source;
    parameterOf (source, q).setValue (4.0, true);
    narrow (source);
    // The stored 4.0 is visible as 1.6, the upper limit.
    ASSERT_EQ (parameterOf (source, q).getValue(), 1.6);
    const auto block = saveState (source);

    // An instance whose band 1 is a shelf takes the session and saves it again before its band
    // type reaches the engine: the same bytes, and the Q is back once the limits widen.
    TestProcessor processor;
    // Narrowed before the restore, so the 4.0 arrives while the limits already hide it.
    narrow (processor);
    restoreState (processor, block);
    // Would fail if the save wrote the visible 1.6 or if the restore clamped what it stores.
    EXPECT_EQ (saveState (processor), block);

    processor.getStateController().setParameterLimits (q, 0.1, 12.0, 1.0);
    EXPECT_EQ (parameterOf (processor, q).getValue(), 4.0);
}

TEST (StateBlock, DamagedForeignAndOlderBlocksLeaveTheInstanceAtItsDefaultPreset)
{
    const auto defaults = valuesOf (*std::make_unique<TestProcessor>());

    // Carries a parameter name of ours under another root, so only the root's name can tell that
    // it is not our session.
    juce::XmlElement foreign ("SomeOtherPlugin");
    foreign.setAttribute ("bandGain_1", "6");

    const std::string values =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KZVVeskZQ bandGain_1=\"6\"><param/></KZVVeskZQ>";
    // The entity refers to itself twice, so expanding it would never end. The document type alone
    // must be reason enough to refuse the text.
    const std::string entities = "<?xml version=\"1.0\"?><!DOCTYPE KZVVeskZQ [<!ENTITY a \"&a;&a;\">]>"
                                 "<KZVVeskZQ bandGain_1=\"6\" x=\"&a;\"><param/></KZVVeskZQ>";
    std::string nested = "<KZVVeskZQ bandGain_1=\"6\">";

    // The parser stops quietly at the unquoted value and returns the element read so far.
    const std::string unquoted =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KZVVeskZQ bandGain_1=\"6\" bandGain_2=7\">"
        "<param/></KZVVeskZQ>";

    // Makes 600,000 bytes of opening tags with no closing one. A parser that calls itself for each
    // level would run out of stack without a limit on the depth.
    for (int depth = 0; depth < 200000; ++depth)
        nested += "<a>";

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    // These fail at different stages: the header's size, magic and length, then the encoding, the
    // parsing and the root. Several carry a band gain of 6, so a partial restore would show as a
    // value that is not the default.
    const Case cases[] = {
        { "empty", {} },
        { "header only", juce::MemoryBlock ("VC2!\x05\0\0\0", 8) },
        { "another magic", rawBlock ("VC2?", (juce::int32) values.size(), values) },
        { "length 0", rawBlock ("VC2!", 0, values) },
        { "negative length", rawBlock ("VC2!", -1, values) },
        { "not UTF-8", rawBlock ("VC2!", 6, "<\xff\xfe\x80/>") },
        { "not XML", rawBlock ("VC2!", 11, "hello world") },
        { "another root", blockOf (foreign) },
        { "an older build's empty element", blockOf (juce::XmlElement ("KZVVeskZQ")) },
        { "entities in a DTD", rawBlock ("VC2!", (juce::int32) entities.size(), entities) },
        { "nested without end", rawBlock ("VC2!", (juce::int32) nested.size(), nested) },
        { "a value without its opening quote", rawBlock ("VC2!", (juce::int32) unquoted.size(), unquoted) },
        // 44 bytes on which JUCE's parser looped for ever.
        { "a processing instruction followed by text", rawBlock ("VC2!", 35, "<KZVVeskZQ a=\"1\"><?x?>b</KZVVeskZQ>") },
        { "a UTF-8 sequence cut short in a value", rawBlock ("VC2!", 31, "<KZVVeskZQ bandGain_1=\"\xf0\x9f\"/>") },
    };

    for (const auto& c : cases)
    {
        juce::Random random (11);
        TestProcessor processor;
        // Leaves the default preset first. Otherwise a restore that did nothing at all would pass
        // the check below.
        processor.setCurrentProgram (4);
        randomWalk (processor, random, 200);

        restoreState (processor, c.block);
        expectAtDefaultPreset (processor, defaults, c.what);

        // Still usable: it saves and restores what it holds.
        randomWalk (processor, random, 200);
        const auto block = saveState (processor);
        TestProcessor fresh;
        restoreState (fresh, block);
        EXPECT_EQ (valuesOf (fresh), valuesOf (processor)) << c.what;
        processor.runBlock();
    }

    TestProcessor processor;
    // Sizes that do not fit their pointers: a length without data, and good data with a negative
    // length. Neither may be read from.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (values.data(), -5);
    expectAtDefaultPreset (processor, defaults, "no data");

    // The same text in a block of the right form is taken.
    restoreState (processor, rawBlock ("VC2!", (juce::int32) values.size(), values));
    // Confirms that the damaged cases built on this text were refused for their headers and not
    // for their content.
    EXPECT_EQ (parameterOf (processor, bandIndex (0, bandGain)).getValue(), 6.0);
}

TEST (StateBlock, TruncatedBlocksRestoreNothingAndALengthBeyondTheBlockIsCut)
{
    const auto defaults = valuesOf (*std::make_unique<TestProcessor>());

    juce::Random random (3);
    TestProcessor source;
    randomWalk (source, random, 400);
    const auto values = valuesOf (source);
    const auto block = saveState (source);

    TestProcessor processor;

    // Only the zero byte at the end may go: the text is still whole.
    for (size_t size = 0; size + 1 < block.getSize(); ++size)
    {
        // The header still names the full length here, so the text ends early. The smallest sizes
        // do not even hold the whole header.
        processor.setStateInformation (block.getData(), (int) size);
        expectAtDefaultPreset (processor, defaults, "truncated to " + juce::String ((int) size));

        // Stops at the first failing size, which would otherwise be followed by reports for
        // thousands of others.
        if (testing::Test::HasFailure())
            return;
    }

    // The size the loop leaves out: everything but the closing zero.
    processor.setStateInformation (block.getData(), (int) block.getSize() - 1);
    EXPECT_EQ (valuesOf (processor), values);

    auto overlong = block;
    const auto huge = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x7fffffff);
    // Overwrites the four length bytes behind the magic with the largest positive 32-bit number,
    // far more than the block holds.
    overlong.copyFrom (&huge, 4, 4);
    // Returns the instance to its defaults, so the values checked below must come from the
    // overlong block and not from the restore before it.
    restoreState (processor, blockOf (juce::XmlElement ("KZVVeskZQ")));
    restoreState (processor, overlong);
    EXPECT_EQ (valuesOf (processor), values);
}

TEST (StateBlock, RandomAndMutatedBlocksNeverHarmTheInstance)
{
    const auto defaults = valuesOf (*std::make_unique<TestProcessor>());

    juce::Random random (99);
    TestProcessor source;
    randomWalk (source, random, 400);
    const auto block = saveState (source);

    TestProcessor processor;

    for (int round = 0; round < 300; ++round)
    {
        // Random bytes, with and without a valid header.
        juce::MemoryBlock noise ((size_t) random.nextInt (4096));

        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) random.nextInt (256);

        // Every other round gets a valid header, so the noise gets past the header checks and
        // reaches the parser. More than 8 bytes are needed for the subtraction of 9 not to wrap.
        if (round % 2 == 0 && noise.getSize() > 8)
        {
            const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (noise.getSize() - 9));
            noise.copyFrom ("VC2!", 0, 4);
            noise.copyFrom (&length, 4, 4);
        }

        restoreState (processor, noise);
        // From the second round on, the instance comes here from a mutated block, so this also
        // shows that the noise clears whatever that one restored.
        expectAtDefaultPreset (processor, defaults, "noise " + juce::String (round));

        // A saved block with a few bytes changed: whatever it restores lies inside the ranges.
        auto mutated = block;

        // Runs one to eight times. The positions span the whole block, so header, names and
        // numbers are all hit.
        for (int flips = 1 + random.nextInt (8); --flips >= 0;)
            mutated[(size_t) random.nextInt ((int) mutated.getSize())] = (char) random.nextInt (256);

        restoreState (processor, mutated);

        for (int index = 0; index < numParameters; ++index)
        {
            const auto& parameter = parameterOf (processor, index);
            const double value = parameter.getValue();
            // Checked before the range, so that a NaN is reported as such.
            ASSERT_TRUE (std::isfinite (value)) << index;
            ASSERT_GE (value, parameter.getMinimum()) << index;
            ASSERT_LE (value, parameter.getMaximum()) << index;
        }
    }

    // After 300 rounds the untouched block must still restore exactly, so no round may leave a
    // lasting trace.
    restoreState (processor, block);
    EXPECT_EQ (valuesOf (processor), valuesOf (source));
    processor.runBlock();
}

//==============================================================================
TEST (StateBlock, SessionElementTravelsWithTheBlockAndTheProductSeesTheSavedVersion)
{
    StateProbe saved;
    saved.getSessionElement().setAttribute ("AAX_stepped_force_old_behavior", "1");
    const auto block = saveState (saved);
    EXPECT_NE (textOf (block).find ("<param AAX_stepped_force_old_behavior=\"1\"/>"), std::string::npos);

    StateProbe processor;
    restoreState (processor, block);
    // Arrives in the second instance through the block alone, which was never given the attribute
    // directly.
    EXPECT_EQ (processor.getSessionElement().getStringAttribute ("AAX_stepped_force_old_behavior"), "1");
    EXPECT_EQ (saveState (processor), block);

    // A block without a session element, or none of ours, leaves the session element alone.
    juce::XmlElement older ("KZVVeskZQ");
    older.setAttribute ("_Version_", "2.0.1");
    restoreState (processor, blockOf (older));
    // Seven bytes are fewer than the header needs, so this block is refused outright but still
    // counts as a restore in restoredVersions.
    restoreState (processor, juce::MemoryBlock ("garbage", 7));
    EXPECT_EQ (processor.getSessionElement().getStringAttribute ("AAX_stepped_force_old_behavior"), "1");
    EXPECT_EQ (processor.getSessionElement().getTagName(), "param");

    // The version the block names; the processor's own for a block that names none or is not ours.
    const std::vector<juce::String> versions = { "2.1.6", "2.0.1", "2.1.6" };
    EXPECT_EQ (processor.restoredVersions, versions);
}

TEST (StateBlock, SessionsOlderThanOneThreeNarrowTheBandGains)
{
    // The gains lie on both sides of the old limits: 15 and -17 are outside -12 to 12 and get
    // clamped, while 6.5 is inside and must stay. The master gain is given 15 to show that it is
    // not narrowed.
    const auto stateOfVersion = [] (const char* version) {
        juce::XmlElement state ("KZVVeskZQ");
        state.setAttribute ("_Version_", version);
        state.setAttribute ("bandGain_1", "15");
        state.setAttribute ("bandGain_2", "6.5");
        state.setAttribute ("bandGain_wide", "-17");
        state.setAttribute ("gain_master", "15");
        return blockOf (state);
    };

    KestruneVeskZQAudioProcessor current;
    // Version 1.3.0 itself already has the wide range, so the boundary belongs to the newer side.
    restoreState (current, stateOfVersion ("1.3.0"));
    EXPECT_EQ (parameterOf (current, bandIndex (0, bandGain)).getMaximum(), 18.0);
    EXPECT_EQ (parameterOf (current, bandIndex (0, bandGain)).getValue(), 15.0);

    KestruneVeskZQAudioProcessor legacy;
    restoreState (legacy, stateOfVersion ("1.2.9"));

    for (int band = 0; band < bandCount; ++band)
    {
        const auto& gain = parameterOf (legacy, bandIndex (band, bandGain));
        EXPECT_EQ (gain.getMinimum(), -12.0) << band;
        EXPECT_EQ (gain.getMaximum(), 12.0) << band;
        EXPECT_EQ (gain.getDecimals(), 1) << band;
    }

    EXPECT_EQ (parameterOf (legacy, bandIndex (0, bandGain)).getValue(), 12.0);
    EXPECT_EQ (parameterOf (legacy, bandIndex (1, bandGain)).getValue(), 6.5);
    EXPECT_EQ (parameterOf (legacy, wideGain).getValue(), -12.0);
    EXPECT_EQ (parameterOf (legacy, wideGain).getMaximum(), 12.0);
    // The master keeps its own maximum of 20, so its 15 comes through unclamped.
    EXPECT_EQ (parameterOf (legacy, masterGain).getMaximum(), 20.0);
    EXPECT_EQ (parameterOf (legacy, masterGain).getValue(), 15.0);
    // The flag is how a change of the range, as opposed to the value, is made known.
    EXPECT_TRUE (parameterOf (legacy, wideGain).hasChangeFlags (ParameterChange::rangeChanged));
}

//==============================================================================
TEST (StateBlock, SaveAndRestoreTakeTheHostTrackNameButNeverAnotherInstancesName)
{
    // The fake host's state is shared by the tests, so a track name from an earlier one must be
    // cleared first.
    fakeReaper::reset();
    fakeReaper::HostContext context (true);

    TestProcessor named;
    // Gives the saved session a name of its own, so that a name carried along in the block would
    // turn up in the second instance.
    named.setInstanceName ("Drums", false);
    const auto block = saveState (named);

    TestProcessor restored;
    restored.setVST3HostContext (&context);
    ASSERT_NE (restored.getHostExtensionApi(), nullptr);
    // Setting the host context alone does not fetch the track name; that waits for a save or a
    // restore.
    EXPECT_EQ (restored.getInstanceName(), "KZV Vesk ZQ (1)");

    restoreState (restored, block);
    EXPECT_EQ (restored.getInstanceName(), "KZV Vesk ZQ \"Vocals\" (1)");
    EXPECT_EQ (named.getInstanceName(), "Drums");

    // Saving refreshes it too; the host's later renaming of the track no longer counts.
    TestProcessor saving;
    saving.setVST3HostContext (&context);
    saveState (saving);
    // The number is 2 because the instance above is still alive and holds 1 under the same track
    // name.
    EXPECT_EQ (saving.getInstanceName(), "KZV Vesk ZQ \"Vocals\" (2)");

    fakeReaper::state().trackName = "Bass";
    saveState (saving);
    restoreState (saving, block);
    EXPECT_EQ (saving.getInstanceName(), "KZV Vesk ZQ \"Vocals\" (2)");
}

TEST (StateBlock, SavesAndRestoresFromSeveralThreadsWhileProcessing)
{
    juce::Random random (5);
    TestProcessor source;
    randomWalk (source, random, 400);
    const auto block = saveState (source);

    TestProcessor processor;
    // Atomic, since the audio thread reads it while this thread writes it.
    std::atomic<bool> stop { false };

    std::thread audio ([&] {
        // Processes without pause under the callback lock, so saves and restores keep meeting a
        // block in progress.
        while (! stop)
            processor.runBlock (64);
    });

    std::thread saver ([&] {
        for (int i = 0; i < 200; ++i)
            EXPECT_GT (saveState (processor).getSize(), 9u);
    });

    for (int i = 0; i < 200; ++i)
        restoreState (processor, block);

    // The saver is joined first, so audio keeps running through all saves and restores. Both
    // threads must have ended before the state is compared.
    saver.join();
    stop = true;
    audio.join();

    // Saves change no values and every restore used the same block, so the end state is exact
    // however the threads interleaved.
    EXPECT_EQ (valuesOf (processor), valuesOf (source));
    EXPECT_EQ (saveState (processor), block);
}
