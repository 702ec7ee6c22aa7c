/*
 * Plays the same noise through pairs of processors that share a setup and differ in the text of
 * one parameter, then compares their output samples and analyser levels. A table holds one row per
 * parameter: bandRows gives the rows that repeat for each band, and allRows adds the filters, the
 * wide-band dynamics, and the master and display settings. Each row names a setup in which its
 * parameter has something to act on, and the kind of change expected. play runs one side of a pair
 * on a new processor, so no state passes between runs.
 */
#include "tests/product/ProductTestSupport.h"

#include "processor/DataIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace productTest;

// Every one of the 139 parameters, set from its text, reaches the engine: two processors that
// differ in that one parameter alone sound different, or (for the analyser's settings) show a
// different analyser, or the parameter serves the editor only and both sound the same.
namespace
{
constexpr double rate = 48000.0;
constexpr int frames = 8192;

enum class Effect
{
    sound,
    analyser,
    displayOnly
};

struct Row
{
    int index;
    // Applied before the text under test, so it may hold another text for the same index: the
    // bandDynRelease row sets 50 here and then plays 20 and 500.
    Settings setup;
    const char* from;
    const char* to;
    Effect effect = Effect::sound;
    bool soloBands = false; // with the band solo of the value exchange on
};

// Bursts of noise that move between -36 and -6 dBFS, different on the two channels, so that
// dynamics, channel modes and filters all have something to act on.
Signal programme()
{
    auto signal = noise (2, frames, 17, 1.0);

    // The level changes every 2048 frames, so 8192 frames give loud, quiet, loud, quiet. The
    // factor 0.5 is about -6 dB and 0.016 about -36 dB; the second channel gets 0.6 of that, which
    // lets a channel mode such as "Left" differ from "Stereo".
    for (size_t c = 0; c < signal.size(); ++c)
        for (size_t i = 0; i < signal[c].size(); ++i)
            signal[c][i] *= ((i / 2048) % 2 == 0 ? 0.5 : 0.016) * (c == 0 ? 1.0 : 0.6);

    return signal;
}

// Puts the entries of b after those of a. The bandSCType row relies on this order: it names
// bandSCFreq twice, first 1000 and then 100, and needs the later text to take effect.
Settings join (Settings a, const Settings& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// An active boosting bell in band b.
Settings activeBand (int b)
{
    return join (transparentSettings(), { { bandIndex (b, bandActive), "On" },
                                          { bandIndex (b, bandFreq), "1000" },
                                          { bandIndex (b, bandGain), "6" },
                                          { bandIndex (b, bandQ), "1.0" },
                                          { bandIndex (b, bandType), "Bell" } });
}

// Band b as a compressor with its own side-chain filter.
Settings dynamicBand (int b)
{
    return join (activeBand (b), { { bandIndex (b, bandDynActive), "On" },
                                   { bandIndex (b, bandDynThreshold), "-30" },
                                   { bandIndex (b, bandDynRatio), "4" },
                                   { bandIndex (b, bandDynAttack), "1" },
                                   { bandIndex (b, bandDynRelease), "50" },
                                   { bandIndex (b, bandSCType), "Unlinked" },
                                   { bandIndex (b, bandSCFreq), "1000" },
                                   { bandIndex (b, bandSCQ), "1.0" } });
}

Settings wideCompressor()
{
    // The threshold of -30 lies between the loud and the quiet parts of the programme, so gain
    // reduction comes and goes. With a steady level, attack and release would have little to act
    // on.
    return join (transparentSettings(), { { wideDynActive, "On" },
                                          { wideDynThreshold, "-30" },
                                          { wideDynRatio, "4" },
                                          { wideDynAttack, "1" },
                                          { wideDynRelease, "50" } });
}

Settings highPass()
{
    return join (transparentSettings(), { { hpActive, "On" }, { hpFreq, "1000" }, { hpType, "24dB/oct" } });
}
Settings lowPass()
{
    return join (transparentSettings(), { { lpActive, "On" }, { lpFreq, "2000" }, { lpType, "24dB/oct" } });
}
Settings analyserOn()
{
    // The analyserSpeed row needs a running analyser to have levels to compare; the analyserMode
    // row replaces this mode with its own two texts.
    return join (activeBand (0), { { analyserMode, "Analyzer: In" } });
}

std::vector<Row> bandRows (int b)
{
    const auto at = [b] (int offset) { return bandIndex (b, offset); };

    // One row for each of a band's 18 parameters. The selection is heard only through the band
    // solo, hence the flag on the first row. The bandSCType row moves the side-chain filter to
    // 100, because at 1000 it would sit on the band's own frequency, where "Linked" and "Unlinked"
    // could sound alike.
    return {
        { at (bandSelected), activeBand (b), "Off", "On", Effect::sound, true },
        { at (bandActive), activeBand (b), "Off", "On" },
        { at (bandGain), activeBand (b), "0", "6" },
        { at (bandQ), activeBand (b), "1.0", "4.0" },
        { at (bandFreq), activeBand (b), "1000", "3000" },
        { at (bandType), activeBand (b), "Bell", "Low S" },
        { at (bandSCQ), dynamicBand (b), "1.0", "8.0" },
        { at (bandSCFreq), dynamicBand (b), "1000", "100" },
        { at (bandSCType), join (dynamicBand (b), { { at (bandSCFreq), "100" } }), "Unlinked", "Linked" },
        { at (bandDynDirection), dynamicBand (b), "Above T", "Below T" },
        { at (bandDynLookahead), dynamicBand (b), "Off", "On" },
        { at (bandDynActive), dynamicBand (b), "Off", "On" },
        { at (bandDynThreshold), dynamicBand (b), "-30", "-10" },
        { at (bandDynRatio), dynamicBand (b), "4", "1.5" },
        { at (bandDynSplit), dynamicBand (b), "On", "Off" },
        { at (bandDynAttack), dynamicBand (b), "1", "50" },
        { at (bandDynReleaseType), dynamicBand (b), "Static", "Dynamic" },
        { at (bandDynRelease), dynamicBand (b), "20", "500" },
    };
}

std::vector<Row> allRows()
{
    std::vector<Row> rows;

    // The range-based for keeps the returned vector alive until its loop ends, so its rows can be
    // moved out.
    for (int b = 0; b < bandCount; ++b)
        for (auto& row : bandRows (b))
            rows.push_back (std::move (row));

    // Selecting the high-pass or low-pass is expected to change no sound, unlike selecting a band
    // under solo. The outputs are compared without lining up their latencies, so fixedLatency can
    // count as a change of sound through its delay alone, even with transparent settings.
    const std::vector<Row> others = {
        { hpSelected, highPass(), "Off", "On", Effect::displayOnly },
        { hpActive, highPass(), "Off", "On" },
        { hpFreq, highPass(), "100", "1000" },
        { hpType, highPass(), "12dB/oct", "48dB/oct" },
        { lpSelected, lowPass(), "Off", "On", Effect::displayOnly },
        { lpActive, lowPass(), "Off", "On" },
        { lpFreq, lowPass(), "2000", "8000" },
        { lpType, lowPass(), "12dB/oct", "48dB/oct" },

        { wideGain, transparentSettings(), "0", "6" },
        { wideDynActive, wideCompressor(), "Off", "On" },
        { wideDynThreshold, wideCompressor(), "-30", "-10" },
        { wideDynRatio, wideCompressor(), "4", "inf" },
        { wideDynAttack, wideCompressor(), "1", "50" },
        { wideDynDirection, wideCompressor(), "Above T", "Below T" },
        { wideDynLookahead, wideCompressor(), "Off", "On" },
        { wideDynReleaseType, wideCompressor(), "Static", "Dynamic" },
        { wideDynRelease, wideCompressor(), "20", "500" },

        { masterBypass, activeBand (0), "Off", "On" },
        { masterDelta, dynamicBand (0), "Off", "On" },
        { masterDryMix, activeBand (0), "0", "50" },
        { masterGain, transparentSettings(), "0", "6" },
        { eqAutoGain, activeBand (0), "Off", "On" },

        { quality, join (activeBand (0), { { filterMode, "Musical" } }), "Eco", "Insane" },
        { channels, activeBand (0), "Stereo", "Left" },
        { analyserMode, analyserOn(), "Analyzer: Off", "Analyzer: In", Effect::analyser },
        { displayEqRange, activeBand (0), "-/+ 12 dB", "-/+ 24 dB", Effect::displayOnly },
        { displayFftRange, activeBand (0), "48 dB", "96 dB", Effect::displayOnly },
        // The tilt of "Int SC" acts on the band detectors, most below 200 Hz.
        { sidechainMode, join (dynamicBand (0), { { bandIndex (0, bandSCFreq), "100" } }), "Int SC", "Int SC (Flat)" },
        { filterMode, activeBand (0), "Musical", "Surgical" },
        { fixedLatency, transparentSettings(), "Off", "On" },
        { analyserSpeed, analyserOn(), "Fast", "Original", Effect::analyser },
    };

    rows.insert (rows.end(), others.begin(), others.end());
    return rows;
}

// A processor that can show an editor: the analyser runs only while one is open.
struct ProcessorWithEditor : KestruneVeskZQAudioProcessor
{
    struct Editor : juce::AudioProcessorEditor
    {
        // JUCE expects an editor to have set its size by the end of its constructor.
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (100, 100); }
    };

    // JUCE requires createEditor and hasEditor to agree, so both are overridden. The caller owns
    // the new editor; play holds it in a unique_ptr.
    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }
    bool hasEditor() const override { return true; }
};

struct Outcome
{
    Signal output;
    std::vector<double> analyserLevels;
    double value = 0.0;
};

Outcome play (const Row& row, const char* text)
{
    ProcessorWithEditor processor;
    // Declared after the processor and so destroyed before it, as JUCE demands: an editor must not
    // outlive its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    applySettings (processor, row.setup);
    // Must follow the setup, which may name the same parameter and would otherwise overwrite the
    // text under test.
    setText (processor, row.index, text);

    if (row.soloBands)
        processor.performCommand (CommandId::setBandSolo, true);

    prepare (processor, rate, 512);

    Outcome outcome;
    outcome.value = processor.getStateController().getValue (row.index);
    // 8192 frames in blocks of 512 make 16 full blocks. The analyser levels are read only
    // afterwards, once the whole programme has passed.
    outcome.output = render (processor, programme(), 512);

    const auto levels = processor.getData (DataId::analyserLevels);

    for (const auto& level : *levels.getArray())
        outcome.analyserLevels.push_back (level);

    return outcome;
}

// Compares only the length both vectors share: {1, 3} against {1.5, 2, 9} gives max (0.5, 1) = 1.
// With an empty vector the result is 0.0, so an analyser row that yields no levels fails its
// check.
double largestDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = 0.0;

    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));

    return largest;
}
} // namespace

TEST (ParameterTable, EveryParameterSetFromItsTextReachesTheEngine)
{
    // Sets up JUCE's message thread for the editors and has to outlive every processor made below,
    // so it comes first.
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto rows = allRows();

    std::set<int> covered;

    for (const auto& row : rows)
        covered.insert (row.index);

    // The two counts work together. A forgotten parameter leaves the set too small, and a
    // duplicate row makes the table too long. Six bands of 18 rows and 31 others make 139. A new
    // parameter needs a row of its own here.
    ASSERT_EQ (covered.size(), (size_t) numParameters) << "one row per parameter";
    ASSERT_EQ (rows.size(), (size_t) numParameters);

    for (const auto& row : rows)
    {
        const auto id =
            KestruneVeskZQAudioProcessor().getStateController().getManager().getParameter (row.index).getId();
        const auto from = play (row, row.from);
        const auto to = play (row, row.to);
        // Two texts read as one value would make the comparisons below meaningless, so this ends
        // the test instead of moving on to the next row.
        ASSERT_NE (from.value, to.value) << id << ": the two texts name two values";

        const double soundChange = productTest::largestDifference (from.output, to.output);
        const double analyserChange = largestDifference (from.analyserLevels, to.analyserLevels);

        switch (row.effect)
        {
            case Effect::sound:
                // A small margin above zero is enough, because equal settings give exactly equal
                // output, as the next test shows.
                EXPECT_GT (soundChange, 1e-6) << id << ": " << row.from << " -> " << row.to;
                break;

            case Effect::analyser:
                EXPECT_GT (analyserChange, 0.1) << id << ": " << row.from << " -> " << row.to;
                EXPECT_EQ (soundChange, 0.0) << id << " leaves the sound alone";
                break;

            case Effect::displayOnly:
                // Exact equality, not a tolerance: a display setting must not alter a single
                // sample.
                EXPECT_EQ (soundChange, 0.0) << id << " serves the editor only";
                EXPECT_EQ (analyserChange, 0.0) << id << " serves the editor only";
                break;
        }
    }
}

TEST (ParameterTable, TheSameSettingsSoundTheSame)
{
    // The comparisons above rest on this: two processors with one setting sound alike exactly.
    const juce::ScopedJuceInitialiser_GUI framework;
    // Both texts are "1", so only the processors differ. The band has its dynamics on, which
    // brings the detector's state over time into the comparison as well.
    const Row row { bandIndex (2, bandDynAttack), dynamicBand (2), "1", "1" };
    const auto first = play (row, row.from);
    const auto second = play (row, row.to);
    EXPECT_EQ (productTest::largestDifference (first.output, second.output), 0.0);
    EXPECT_EQ (largestDifference (first.analyserLevels, second.analyserLevels), 0.0);
}
