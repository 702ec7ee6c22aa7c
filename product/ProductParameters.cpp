/*
 * Builds the product's full parameter set and hands it over as a manager that already holds its
 * factory presets. createParameters makes a manager of numParameters slots, fills them through
 * addParameters, narrows the attack limits and reads the presets last. The add functions put each
 * parameter at a fixed index from ProductParam, so the order of the store calls does not decide
 * where a parameter lands. Choice lists tie a mode's number to its text, and compile-time checks
 * keep the two in step, because a stored value is simply a position in such a list.
 */
#include "product/ProductParameters.h"

#include "BinaryData.h"

#include "params/kinds/BooleanParameter.h"
#include "params/kinds/DecibelParameter.h"
#include "params/kinds/DiscreteParameter.h"
#include "params/kinds/FrequencyParameter.h"
#include "params/kinds/LogParameter.h"
#include "params/kinds/LogTimeParameter.h"
#include "params/kinds/PowerTimeParameter.h"
#include "params/kinds/RatioParameter.h"
#include "params/state/BandSortMoves.h"
#include "platform/StrictXml.h"

#include <cstddef>
#include <memory>

namespace
{
using namespace ProductParam;

// A band sort moves each band's block from its active switch to its release time.
static_assert (bandFreq + bandSortLayout::firstOffset == bandActive
                   && bandFreq + bandSortLayout::lastOffset == bandDynRelease
                   && bandSortLayout::parametersPerBand == paramsPerBand - 1,
               "the band sort follows the product's band layout");

// Styles are flags combined with a bitwise or, so zero sets none of them.
constexpr int noStyle = 0;
// The position of a text is the value it stands for: Off is 0 and On is 1.
const char* const switchTexts = "Off|On";

// A mode's text in its parameter's choice list.
template <typename Mode>
struct Choice
{
    // Its number has to equal the entry's position in the list, which namesEveryModeInOrder
    // checks.
    Mode mode;
    // Must not contain the "|" character, because choiceParameter joins the texts with it and one
    // entry would read as two.
    const char* text;
};

// A choice list names every mode of its kind once, in the order of the modes' numbers, which are
// the values the parameter stores.
template <typename Mode, size_t count>
constexpr bool namesEveryModeInOrder (const Choice<Mode> (&choices)[count])
{
    // A mode added to the enumeration without a text is caught here, provided modeCount grew with
    // it: four texts for five modes give false.
    if ((int) count != modeCount<Mode>)
        return false;

    // Comparing each mode with its position rules out gaps, swaps and duplicates together. In the
    // quality list, position 3 has to hold preciseMinus; if insaneMinus stood there, its number 4
    // would not match and the check would fail.
    for (size_t i = 0; i < count; ++i)
        if (static_cast<int> (choices[i].mode) != (int) i)
            return false;

    return true;
}

// Low shelf is 0, bell 1 and high shelf 2. addBand starts every band as a bell, so its default
// value is 1.
constexpr Choice<BandType> bandTypeChoices[] = {
    { BandType::lowShelf, "Low S" },
    { BandType::bell, "Bell" },
    { BandType::highShelf, "High S" },
};

constexpr Choice<SidechainLink> sidechainLinkChoices[] = {
    { SidechainLink::unlinked, "Unlinked" },
    { SidechainLink::linked, "Linked" },
};

constexpr Choice<Direction> directionChoices[] = {
    { Direction::above, "Above T" },
    { Direction::below, "Below T" },
};

constexpr Choice<DynamicsMode> dynamicsChoices[] = {
    { DynamicsMode::off, "Off" },
    { DynamicsMode::on, "On" },
    { DynamicsMode::sticky, "Sticky" },
};

constexpr Choice<ReleaseType> releaseTypeChoices[] = {
    { ReleaseType::staticRelease, "Static" },
    { ReleaseType::dynamicRelease, "Dynamic" },
};

// Read row by row, the slopes are numbered 0 to 7 and the steps are uneven: 24 dB is 3 and 48 dB
// is 4. A slope therefore cannot be computed from its number by one multiplication.
constexpr Choice<CutSlope> slopeChoices[] = {
    { CutSlope::db6, "6dB/oct" },   { CutSlope::db12, "12dB/oct" },   { CutSlope::db18, "18dB/oct" },
    { CutSlope::db24, "24dB/oct" }, { CutSlope::db48, "48dB/oct" },   { CutSlope::db72, "72dB/oct" },
    { CutSlope::db96, "96dB/oct" }, { CutSlope::db120, "120dB/oct" },
};

// The modes with a trailing minus come after the others: "Precise-" is 3.
constexpr Choice<QualityMode> qualityChoices[] = {
    { QualityMode::eco, "Eco" },
    { QualityMode::precise, "Precise" },
    { QualityMode::insane, "Insane" },
    { QualityMode::preciseMinus, "Precise-" },
    { QualityMode::insaneMinus, "Insane-" },
};

// The position matters beyond the text: the state code takes ChannelMode::right, number 5, as the
// last choice an older AAX session's host range reaches. The three entries after it lie outside
// that range.
constexpr Choice<ChannelMode> channelChoices[] = {
    { ChannelMode::mono, "Mono" },
    { ChannelMode::stereo, "Stereo" },
    { ChannelMode::sum, "Sum" },
    { ChannelMode::diff, "Diff" },
    { ChannelMode::left, "Left" },
    { ChannelMode::right, "Right" },
    { ChannelMode::dualMono, "Dual Mono" },
    { ChannelMode::sumWithDiffSidechain, "Sum (SC: Diff)" },
    { ChannelMode::diffWithSumSidechain, "Diff (SC: Sum)" },
};

// Off is 3 and hidden is 4. They are separate choices for the display, although the processor
// turns hidden into off when it picks the analyser's source.
constexpr Choice<AnalyserMode> analyserChoices[] = {
    { AnalyserMode::input, "Analyzer: In" },     { AnalyserMode::output, "Analyzer: Out" },
    { AnalyserMode::sidechain, "Analyzer: SC" }, { AnalyserMode::off, "Analyzer: Off" },
    { AnalyserMode::hidden, "Display: Hidden" },
};

// The flat variant comes last, at 2, so the older host range in the state code, which ends at
// external with 1, stays a plain span from 0.
constexpr Choice<SidechainMode> sidechainModeChoices[] = {
    { SidechainMode::internal, "Int SC" },
    { SidechainMode::external, "Ext SC" },
    { SidechainMode::internalFlat, "Int SC (Flat)" },
};

constexpr Choice<FilterMode> filterModeChoices[] = {
    { FilterMode::musical, "Musical" },
    { FilterMode::surgical, "Surgical" },
};

constexpr Choice<AnalyserSpeed> analyserSpeedChoices[] = {
    { AnalyserSpeed::fast, "Fast" },
    { AnalyserSpeed::normal, "Normal" },
    { AnalyserSpeed::original, "Original" },
};

// A new choice list needs its own term here. choiceParameter does not check the order itself, so a
// list left out could show one mode's text for another mode's value.
static_assert (namesEveryModeInOrder (bandTypeChoices) && namesEveryModeInOrder (sidechainLinkChoices)
                   && namesEveryModeInOrder (directionChoices) && namesEveryModeInOrder (dynamicsChoices)
                   && namesEveryModeInOrder (releaseTypeChoices) && namesEveryModeInOrder (slopeChoices)
                   && namesEveryModeInOrder (qualityChoices) && namesEveryModeInOrder (channelChoices)
                   && namesEveryModeInOrder (analyserChoices) && namesEveryModeInOrder (sidechainModeChoices)
                   && namesEveryModeInOrder (filterModeChoices) && namesEveryModeInOrder (analyserSpeedChoices),
               "each choice list is its mode's list");

// The wide band's dynamics are an "Off|On" switch whose values are those of DynamicsMode.
static_assert (static_cast<int> (DynamicsMode::off) == 0 && static_cast<int> (DynamicsMode::on) == 1,
               "the wide band's switch sets its dynamics");

// A choice parameter over a mode's list, its texts joined by "|".
template <typename Mode, size_t count>
std::unique_ptr<DiscreteParameter> choiceParameter (const juce::String& id, const juce::String& name,
                                                    const Choice<Mode> (&choices)[count], Mode defaultMode, int style)
{
    // Collected in list order, so that a text's position in the joined string is its mode's
    // number.
    juce::StringArray texts;

    for (const auto& choice : choices)
        texts.add (choice.text);

    // The range runs from 0 to the last position, both included. The five qualities give 0 to 4,
    // with preciseMinus as default value 3.
    return std::make_unique<DiscreteParameter> (id, name, "", 0, (int) count - 1, static_cast<int> (defaultMode),
                                                texts.joinIntoString ("|"), style);
}

// One start frequency in Hz for each band, read with the band number counted from 0. If bandCount
// grew without new entries here, the array would still compile and the added bands would get 0 Hz,
// which is below minFrequency.
constexpr double bandFrequencyDefaults[bandCount] = { 50.0, 120.0, 340.0, 1200.0, 3200.0, 6000.0 };

constexpr double minFrequency = 10.0;
// Fixed whatever the sample rate. At 48000 Hz half the rate is 24000 Hz, so a frequency setting
// can lie above it.
constexpr double maxFrequency = 40000.0;
constexpr double minQ = 0.1;
constexpr double maxQ = 12.0;
// The state code sets these gain ranges again on a restore, to 12 dB for a session older than
// 1.3.0 and otherwise to its own 18 dB. A change here has to be made there too.
constexpr double maxBandGain = 18.0;
constexpr double minThreshold = -50.0;
constexpr double minRatio = 0.5;
constexpr double maxRatio = 11.0; // shows "inf"
constexpr double attackExponent = 4.0;
// The limit the attack parameters are built with. narrowAttackRanges then replaces it, and the
// processor later moves it between 0.01 and 0.1 with the quality mode.
constexpr double minAttack = 0.01;
constexpr double maxAttack = 500.0;
constexpr double defaultAttack = 10.0;
constexpr double minRelease = 10.0;
constexpr double maxRelease = 3000.0;
constexpr double defaultRelease = 80.0;

// Hands p to the list at index; a list too short for the index lets it go.
void store (ParamList& list, int index, std::unique_ptr<Parameter> p)
{
    // The index is tested before release gives up ownership. On a bad index p still owns the
    // parameter and deletes it on return; releasing first would leak it.
    if (list.isValidIndex (index))
        list.setParameter (index, p.release());
}

// Adds the parameters of one band, counted from 0. Index, id and name all derive from that number
// through the three lambdas below, so a new band parameter needs an offset in ProductParam and a
// store call here. The band sort moves one parameter fewer than a band has, and the assertion at
// the top fails if the layout and the sort disagree.
void addBand (ParamList& list, int band)
{
    // Ids and names count from 1 while indices count from 0: band 0 gets the id "bandGain_1" and
    // the name "Band 1 Gain".
    const juce::String n (band + 1);
    const auto id = [&n] (const char* stem) { return juce::String (stem) + "_" + n; };
    const auto name = [&n] (const char* words) { return "Band " + n + " " + words; };
    // Turns an offset within a band into the index in the whole list.
    const auto at = [band] (int offset) { return bandIndex (band, offset); };

    store (list, at (bandSelected),
           std::make_unique<BooleanParameter> (id ("bandSelected"), name ("selected"), "", false, switchTexts,
                                               ParameterStyle::noUndo));
    store (list, at (bandActive),
           std::make_unique<BooleanParameter> (id ("bandActive"), name ("Active"), "", false, switchTexts, noStyle));
    store (
        list, at (bandGain),
        std::make_unique<DecibelParameter> (id ("bandGain"), name ("Gain"), "dB", -maxBandGain, maxBandGain, 0.0, ""));
    store (list, at (bandQ), std::make_unique<LogParameter> (id ("bandQ"), name ("Q"), "", minQ, maxQ, 1.0, ""));
    store (list, at (bandFreq),
           std::make_unique<FrequencyParameter> (id ("bandFreq"), name ("Frequency"), minFrequency, maxFrequency,
                                                 bandFrequencyDefaults[band], ""));
    store (list, at (bandType),
           choiceParameter (id ("bandType"), name ("Type"), bandTypeChoices, BandType::bell,
                            ParameterStyle::appliedEveryBlock));
    // The side-chain Q alone puts "SC" before the band number.
    store (list, at (bandSCQ),
           std::make_unique<LogParameter> (id ("bandSCQ"), "Band SC " + n + " Q", "", minQ, maxQ, 1.0, ""));
    // Starts at 50 Hz in every band, unlike the band's own frequency, which has a default for each
    // band.
    store (list, at (bandSCFreq),
           std::make_unique<FrequencyParameter> (id ("bandSCFreq"), name ("SC Frequency"), minFrequency, maxFrequency,
                                                 50.0, ""));
    // Holds a link mode and not a filter shape, in spite of its id and name. Linked, value 1, is
    // the default.
    store (list, at (bandSCType),
           choiceParameter (id ("bandSCType"), name ("SC Type"), sidechainLinkChoices, SidechainLink::linked,
                            ParameterStyle::appliedEveryBlock));
    // Shown as "Dyn Mode" but holds the direction, above or below the threshold. The choice of
    // off, on or sticky is bandDynActive.
    store (list, at (bandDynDirection),
           choiceParameter (id ("bandDynDirection"), name ("Dyn Mode"), directionChoices, Direction::above, noStyle));
    store (list, at (bandDynLookahead),
           std::make_unique<BooleanParameter> (id ("bandDynLookahead"), name ("Lookahead"), "", false, switchTexts,
                                               ParameterStyle::sampleRateDependent));
    // A choice of three rather than a switch: value 2 is sticky, so code that reads it as a plain
    // on or off would lose that case.
    store (list, at (bandDynActive),
           choiceParameter (id ("bandDynActive"), name ("Dyn"), dynamicsChoices, DynamicsMode::off, noStyle));
    // The default of 0 dB is also the upper limit, so from its default a threshold can only be
    // lowered.
    store (list, at (bandDynThreshold),
           std::make_unique<DecibelParameter> (id ("bandDynThreshold"), name ("Threshold"), "dB", minThreshold, 0.0,
                                               0.0, ""));
    // The arguments run maximum, default, minimum, not minimum first as for the kinds above.
    // Swapping them would compile, as all three are doubles.
    store (list, at (bandDynRatio),
           std::make_unique<RatioParameter> (id ("bandDynRatio"), name ("Ratio"), maxRatio, 2.0, minRatio, true));
    // On by default, unlike the other switches of a band.
    store (list, at (bandDynSplit),
           std::make_unique<BooleanParameter> (id ("bandDynSplit"), name ("Split"), "", true, switchTexts, noStyle));
    store (list, at (bandDynAttack),
           std::make_unique<PowerTimeParameter> (id ("bandDynAttack"), name ("Attack"), attackExponent, minAttack,
                                                 maxAttack, defaultAttack, ""));
    store (list, at (bandDynReleaseType),
           choiceParameter (id ("bandDynReleaseType"), name ("Release Type"), releaseTypeChoices,
                            ReleaseType::dynamicRelease, noStyle));
    store (list, at (bandDynRelease),
           std::make_unique<LogTimeParameter> (id ("bandDynRelease"), name ("Release"), minRelease, maxRelease,
                                               defaultRelease, ""));
}

// The two cut filters exist once, outside the bands, so their indices are used directly. Both
// start inactive, the high-pass at 50 Hz and the low-pass at 10000 Hz.
void addCutFilters (ParamList& list)
{
    store (list, hpSelected,
           std::make_unique<BooleanParameter> ("hpSelected_master", "HP Selected", "", false, switchTexts, noStyle));
    store (list, hpActive,
           std::make_unique<BooleanParameter> ("hpActive_master", "HP Active", "", false, switchTexts,
                                               ParameterStyle::levelGroup));
    store (
        list, hpFreq,
        std::make_unique<FrequencyParameter> ("hpFreq_master", "HP Frequency", minFrequency, maxFrequency, 50.0, ""));
    // The default slope is 12 dB per octave, stored as 1, its position in slopeChoices, and not as
    // 12.
    store (list, hpType, choiceParameter ("hpType_master", "HP Type", slopeChoices, CutSlope::db12, noStyle));
    store (list, lpSelected,
           std::make_unique<BooleanParameter> ("lpSelected_master", "LP Selected", "", false, switchTexts, noStyle));
    store (list, lpActive,
           std::make_unique<BooleanParameter> ("lpActive_master", "LP Active", "", false, switchTexts,
                                               ParameterStyle::levelGroup));
    store (list, lpFreq,
           std::make_unique<FrequencyParameter> ("lpFreq_master", "LP Frequency", minFrequency, maxFrequency, 10000.0,
                                                 ""));
    store (list, lpType, choiceParameter ("lpType_master", "LP Type", slopeChoices, CutSlope::db12, noStyle));
}

// A broadband gain stage: dynamics on or off (no "Sticky"), no filter, no split.
void addWideBand (ParamList& list)
{
    // The ids reuse the bands' stems with "_wide" in place of a number, so "bandGain_wide" cannot
    // clash with "bandGain_1". The state code changes this range together with the bands' gains.
    store (list, wideGain,
           std::make_unique<DecibelParameter> ("bandGain_wide", "Wide Band Gain", "dB", -maxBandGain, maxBandGain, 0.0,
                                               ""));
    // Stores 0 or 1, which are also the numbers of DynamicsMode::off and DynamicsMode::on, so the
    // value can be read as a mode. Sticky would be 2, which a switch cannot hold.
    store (list, wideDynActive,
           std::make_unique<BooleanParameter> ("bandDynActive_wide", "Wide Band Dyn", "", false, switchTexts, noStyle));
    store (list, wideDynThreshold,
           std::make_unique<DecibelParameter> ("bandDynThreshold_wide", "Wide Band Threshold", "dB", minThreshold, 0.0,
                                               0.0, ""));
    store (list, wideDynRatio,
           std::make_unique<RatioParameter> ("bandDynRatio_wide", "Wide Band Ratio", maxRatio, 2.0, minRatio, true));
    // Uses the same limits as the bands' attacks, because narrowAttackRanges and the processor's
    // quality change set the limits of both alike.
    store (list, wideDynAttack,
           std::make_unique<PowerTimeParameter> ("bandDynAttack_wide", "Wide Band Attack", attackExponent, minAttack,
                                                 maxAttack, defaultAttack, ""));
    store (
        list, wideDynDirection,
        choiceParameter ("bandDynDirection_wide", "Wide Band Dyn Mode", directionChoices, Direction::above, noStyle));
    store (list, wideDynLookahead,
           std::make_unique<BooleanParameter> ("bandDynLookahead_wide", "Wide Band Lookahead", "", false, switchTexts,
                                               ParameterStyle::sampleRateDependent));
    store (list, wideDynReleaseType,
           choiceParameter ("bandDynReleaseType_wide", "Wide Band Release Type", releaseTypeChoices,
                            ReleaseType::dynamicRelease, noStyle));
    store (list, wideDynRelease,
           std::make_unique<LogTimeParameter> ("bandDynRelease_wide", "Wide Band Release", minRelease, maxRelease,
                                               defaultRelease, ""));
}

void addMaster (ParamList& list)
{
    // Two flags at once: the parameter is marked as the host's bypass and also kept out of undo.
    store (list, masterBypass,
           std::make_unique<BooleanParameter> ("bypass_master", "Master bypass", "", false, switchTexts,
                                               ParameterStyle::hostBypass | ParameterStyle::noUndo));
    store (list, masterDelta,
           std::make_unique<BooleanParameter> ("delta_master", "Dynamic delta", "", false, switchTexts, noStyle));
    store (list, masterDryMix,
           std::make_unique<Parameter> ("dryMix_master", "Dry Mix", "%", 0.0, 100.0, 0.0, 1, "",
                                        ParameterStyle::levelGroup));
    // Has its own range of 20 dB either way. The state code's ranges for older sessions cover the
    // band and wide gains and leave this one alone.
    store (list, masterGain,
           std::make_unique<DecibelParameter> ("gain_master", "Output Gain", "dB", -20.0, 20.0, 0.0, ""));
    // One of the few switches that start on, so a new instance has auto gain active.
    store (list, eqAutoGain,
           std::make_unique<BooleanParameter> ("eqAutoGainParam", "EQ Auto Gain", "", true, switchTexts,
                                               ParameterStyle::noUndo));
}

void addGlobalModes (ParamList& list)
{
    // Display settings belong to the session, not to a sound: presets leave them alone.
    constexpr int displayStyle = ParameterStyle::notRecalledByPresets | ParameterStyle::noUndo;

    // Combines its own flags instead of using displayStyle: presets leave the quality alone too,
    // but it lacks the noUndo flag. The default preciseMinus is value 3, not the first entry.
    store (list, quality,
           choiceParameter ("qualityParam", "Quality", qualityChoices, QualityMode::preciseMinus,
                            ParameterStyle::notRecalledByPresets | ParameterStyle::appliedEveryBlock));
    store (list, channels, choiceParameter ("channelsParam", "Channels", channelChoices, ChannelMode::stereo, noStyle));
    store (list, analyserMode,
           choiceParameter ("analyzerModeParam", "Analyzer Mode", analyserChoices, AnalyserMode::output, displayStyle));
    // The stored value is 0 or 1 and not a number of decibels: 1 selects the range of 24 dB either
    // way.
    store (list, displayEqRange,
           std::make_unique<DiscreteParameter> ("displayEqRangeParam", "Display EQ Range", "", 0, 1, 0,
                                                "-/+ 12 dB|-/+ 24 dB", displayStyle));
    store (list, displayFftRange,
           std::make_unique<DiscreteParameter> ("displayFFTRangeParam", "Display FFT Floor", "", 0, 1, 0, "48 dB|96 dB",
                                                displayStyle));
    store (list, sidechainMode,
           choiceParameter ("sidechainModeParam", "Sidechain Mode", sidechainModeChoices, SidechainMode::internal,
                            noStyle));
    // Shown to the user as "Curves", while the id and the index speak of a filter mode.
    store (list, filterMode,
           choiceParameter ("filterModeParam", "Curves", filterModeChoices, FilterMode::musical, noStyle));
    store (list, fixedLatency,
           std::make_unique<BooleanParameter> ("fixedLatencyParam", "Fixed Latency", "", false, switchTexts, noStyle));
    store (list, analyserSpeed,
           choiceParameter ("analyzerSpeedParam", "Analyzer Speed", analyserSpeedChoices, AnalyserSpeed::fast,
                            displayStyle));
}
} // namespace

// Fills an empty list by index. The list needs at least numParameters slots beforehand, since
// store puts parameters into existing slots and does not extend the list.
void ProductParameters::addParameters (ParamList& list)
{
    // Checks in debug builds only. In a release build a list that is too short silently lacks the
    // parameters past its end.
    jassert (list.getNumParameters() >= numParameters);

    for (int band = 0; band < bandCount; ++band)
        addBand (list, band);

    addCutFilters (list);
    addWideBand (list);
    addMaster (list);
    addGlobalModes (list);
}

// Must run after addParameters, as it changes parameters that are already in the list. The upper
// limit and the default are passed again unchanged; the lower limit becomes attackLimitLow.
void ProductParameters::narrowAttackRanges (ParamList& list)
{
    constexpr int attackDecimals = 2;

    for (int band = 0; band < bandCount; ++band)
        list.getParameter (bandIndex (band, bandDynAttack))
            .setLimits (attackLimitLow, maxAttack, defaultAttack, attackDecimals);

    // The wide band lies outside the band indices, so the loop does not reach it.
    list.getParameter (wideDynAttack).setLimits (attackLimitLow, maxAttack, defaultAttack, attackDecimals);
}

// The caller owns the result. The order of the steps matters: limits can only be set on parameters
// that exist, and the presets are read last, when every parameter has its final limits for a new
// instance.
std::unique_ptr<ParamManager> ProductParameters::createParameters()
{
    auto manager = std::make_unique<ParamManager> (numParameters);
    addParameters (*manager);
    manager->initialisePresetSlots();
    narrowAttackRanges (*manager);
    loadFactoryPresets (*manager);
    return manager;
}

void ProductParameters::loadFactoryPresets (ParamManager& manager)
{
    // Parsed afresh on each call, under the reader's default limits. Only the root element is kept
    // from the result.
    const auto presets = platform::readStrictXml (getFactoryPresetText(), platform::XmlLimits()).root;

    // The document is built and tested with the product; it always parses.
    jassert (presets != nullptr);

    // The assertion above disappears in a release build, so this test still guards the
    // dereference. Without a root the manager is returned with its parameters and no factory
    // presets loaded.
    if (presets != nullptr)
        manager.loadFactoryPresets (*presets);
}

juce::String ProductParameters::getFactoryPresetText()
{
    // The size is passed along with the data, so the conversion does not depend on a terminating
    // zero in the embedded file.
    return juce::String::fromUTF8 (BinaryData::FactoryPresets_xml, BinaryData::FactoryPresets_xmlSize);
}
