/*
 * Builds the complete parameter model of the product and hands it over filled and ready to use.
 * createParameters() is the way in: it makes a manager of fixed size, has one helper per section
 * put each parameter at its model index, then sets up the preset slots, narrows the attack limits
 * and reads the embedded factory presets, in that order. The helpers share the range constants
 * below and pass each new object through store(), which gives it to the list. Ids name the
 * attributes of saved sessions and choice values are stored as numbers, so changing an id or
 * reordering a choice list changes what existing documents mean.
 */
#include "processor/ProductParameters.h"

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

#include <memory>

namespace
{
using namespace ProductParam;

// A band sort moves each band's block from its active switch to its release time.
static_assert (bandFreq + bandSortLayout::firstOffset == bandActive && bandFreq + bandSortLayout::lastOffset == bandDynRelease
                   && bandSortLayout::parametersPerBand == paramsPerBand - 1,
               "the band sort follows the product's band layout");

// No flag set. Styles are bit flags, and writeState leaves out just the parameters that carry
// notStored, so one with this style is saved with the session.
constexpr int noStyle = 0;
const char* const switchTexts = "Off|On";
// Eight texts for the values 0 to 7, shared by both cut filters, whose maximum of 7 must follow if
// the list grows. The default 1 reads "12dB/oct".
const char* const slopeChoices = "6dB/oct|12dB/oct|18dB/oct|24dB/oct|48dB/oct|72dB/oct|96dB/oct|120dB/oct";

// Indexed by the zero-based band. A missing entry would compile and become 0.0, which lies below
// minFrequency.
constexpr double bandFrequencyDefaults[numBands] = { 50.0, 120.0, 340.0, 1200.0, 3200.0, 6000.0 };

constexpr double minFrequency = 10.0;
constexpr double maxFrequency = 40000.0;
constexpr double minQ = 0.1;
constexpr double maxQ = 12.0;
// Used with both signs, for the bands and the wide band. It is the range at construction:
// stateRestored() narrows it to -12 to +12 for a session older than 1.3.0.
constexpr double maxBandGain = 18.0;
constexpr double minThreshold = -50.0;
constexpr double minRatio = 0.5;
constexpr double maxRatio = 11.0; // shows "inf"
constexpr double attackExponent = 4.0;
// The low end of the range the attack parameters are built with. narrowAttackRanges() later puts
// attackLimitLow over it as a limit.
constexpr double minAttack = 0.01;
constexpr double maxAttack = 500.0;
constexpr double defaultAttack = 10.0;
constexpr double minRelease = 10.0;
constexpr double maxRelease = 3000.0;
constexpr double defaultRelease = 80.0;

// Hands p to the list at index; a list too short for the index lets it go.
void store (ParamList& list, int index, std::unique_ptr<Parameter> p)
{
    // release() may run only after the index check: for a refused index p still owns the object
    // and deletes it on return, while an earlier release would leak it.
    if (list.isValidIndex (index))
        list.setParameter (index, p.release());
}

// Fills the 18 indexes of one band. Bands differ in id, name and default frequency alone, and the
// index, not the order of the calls, decides the place. For band 2 the frequency goes to 2 * 18 +
// 4 = 40, with the id "bandFreq_3", the name "Band 3 Frequency" and the default 340.
void addBand (ParamList& list, int band)
{
    // Ids and names count bands from 1 while the model counts from 0, so "bandSelected_1" in a
    // session belongs to band 0.
    const juce::String n (band + 1);
    const auto id = [&n] (const char* stem) { return juce::String (stem) + "_" + n; };
    const auto name = [&n] (const char* words) { return "Band " + n + " " + words; };
    const auto at = [band] (int offset) { return bandIndex (band, offset); };

    store (list, at (bandSelected),
           std::make_unique<BooleanParameter> (id ("bandSelected"), name ("selected"), "", false,
                                               switchTexts, ParameterStyle::noUndo));
    store (list, at (bandActive),
           std::make_unique<BooleanParameter> (id ("bandActive"), name ("Active"), "", false,
                                               switchTexts, noStyle));
    store (list, at (bandGain),
           std::make_unique<DecibelParameter> (id ("bandGain"), name ("Gain"), "dB", -maxBandGain,
                                               maxBandGain, 0.0, ""));
    store (list, at (bandQ),
           std::make_unique<LogParameter> (id ("bandQ"), name ("Q"), "", minQ, maxQ, 1.0, ""));
    store (list, at (bandFreq),
           std::make_unique<FrequencyParameter> (id ("bandFreq"), name ("Frequency"), minFrequency,
                                                 maxFrequency, bandFrequencyDefaults[band], ""));
    // The default 1 is "Bell". Sessions hold the number, so a further type can only go after "High
    // S" without changing the saved ones.
    store (list, at (bandType),
           std::make_unique<DiscreteParameter> (id ("bandType"), name ("Type"), "", 0, 2, 1,
                                                "Low S|Bell|High S", ParameterStyle::appliedEveryBlock));
    // The side-chain Q alone puts "SC" before the band number.
    store (list, at (bandSCQ),
           std::make_unique<LogParameter> (id ("bandSCQ"), "Band SC " + n + " Q", "", minQ, maxQ,
                                           1.0, ""));
    // The default is 50 for every band, unlike bandFreq with its table. The link switch that
    // follows starts at 1, "Linked".
    store (list, at (bandSCFreq),
           std::make_unique<FrequencyParameter> (id ("bandSCFreq"), name ("SC Frequency"),
                                                 minFrequency, maxFrequency, 50.0, ""));
    store (list, at (bandSCType),
           std::make_unique<DiscreteParameter> (id ("bandSCType"), name ("SC Type"), "", 0, 1, 1,
                                                "Unlinked|Linked", ParameterStyle::appliedEveryBlock));
    store (list, at (bandDynDirection),
           std::make_unique<DiscreteParameter> (id ("bandDynDirection"), name ("Dyn Mode"), "", 0, 1,
                                                0, "Above T|Below T", noStyle));
    store (list, at (bandDynLookahead),
           std::make_unique<BooleanParameter> (id ("bandDynLookahead"), name ("Lookahead"), "", false,
                                               switchTexts, ParameterStyle::sampleRateDependent));
    // Three states, so code that reads it as a plain switch would merge "On" (1) with "Sticky"
    // (2).
    store (list, at (bandDynActive),
           std::make_unique<DiscreteParameter> (id ("bandDynActive"), name ("Dyn"), "", 0, 2, 0,
                                                "Off|On|Sticky", noStyle));
    store (list, at (bandDynThreshold),
           std::make_unique<DecibelParameter> (id ("bandDynThreshold"), name ("Threshold"), "dB",
                                               minThreshold, 0.0, 0.0, ""));
    // The argument order differs from the other kinds: the maximum, 11, comes first, then the
    // default 2, then the minimum 0.5.
    store (list, at (bandDynRatio),
           std::make_unique<RatioParameter> (id ("bandDynRatio"), name ("Ratio"), maxRatio, 2.0,
                                             minRatio, true));
    store (list, at (bandDynSplit),
           std::make_unique<BooleanParameter> (id ("bandDynSplit"), name ("Split"), "", true,
                                               switchTexts, noStyle));
    // The exponent stands before the range here, so the four numbers are easy to shift by one
    // place.
    store (list, at (bandDynAttack),
           std::make_unique<PowerTimeParameter> (id ("bandDynAttack"), name ("Attack"), attackExponent,
                                                 minAttack, maxAttack, defaultAttack, ""));
    store (list, at (bandDynReleaseType),
           std::make_unique<DiscreteParameter> (id ("bandDynReleaseType"), name ("Release Type"), "",
                                                0, 1, 1, "Static|Dynamic", noStyle));
    store (list, at (bandDynRelease),
           std::make_unique<LogTimeParameter> (id ("bandDynRelease"), name ("Release"), minRelease,
                                               maxRelease, defaultRelease, ""));
}

// Both filters get the same full frequency range, so a user can set the high-pass above the
// low-pass. Nothing here prevents that; the pair is put in order where it is read for the engine,
// in getCutFilterRange(). The ids end in "_master" although these indexes, 108 to 115, come before
// the master section.
void addCutFilters (ParamList& list)
{
    store (list, hpSelected,
           std::make_unique<BooleanParameter> ("hpSelected_master", "HP Selected", "", false,
                                               switchTexts, noStyle));
    store (list, hpActive,
           std::make_unique<BooleanParameter> ("hpActive_master", "HP Active", "", false,
                                               switchTexts, ParameterStyle::levelGroup));
    store (list, hpFreq,
           std::make_unique<FrequencyParameter> ("hpFreq_master", "HP Frequency", minFrequency,
                                                 maxFrequency, 50.0, ""));
    store (list, hpType,
           std::make_unique<DiscreteParameter> ("hpType_master", "HP Type", "", 0, 7, 1, slopeChoices,
                                                noStyle));
    store (list, lpSelected,
           std::make_unique<BooleanParameter> ("lpSelected_master", "LP Selected", "", false,
                                               switchTexts, noStyle));
    store (list, lpActive,
           std::make_unique<BooleanParameter> ("lpActive_master", "LP Active", "", false,
                                               switchTexts, ParameterStyle::levelGroup));
    store (list, lpFreq,
           std::make_unique<FrequencyParameter> ("lpFreq_master", "LP Frequency", minFrequency,
                                                 maxFrequency, 10000.0, ""));
    store (list, lpType,
           std::make_unique<DiscreteParameter> ("lpType_master", "LP Type", "", 0, 7, 1, slopeChoices,
                                                noStyle));
}

// A broadband gain stage: dynamics on or off (no "Sticky"), no filter, no split.
void addWideBand (ParamList& list)
{
    // The ids reuse the band stems with "wide" in place of the number, but the indexes do not
    // follow BandParam order: attack is at 120, before direction and lookahead. bandIndex()
    // therefore cannot address this section.
    store (list, wideGain,
           std::make_unique<DecibelParameter> ("bandGain_wide", "Wide Band Gain", "dB", -maxBandGain,
                                               maxBandGain, 0.0, ""));
    store (list, wideDynActive,
           std::make_unique<BooleanParameter> ("bandDynActive_wide", "Wide Band Dyn", "", false,
                                               switchTexts, noStyle));
    store (list, wideDynThreshold,
           std::make_unique<DecibelParameter> ("bandDynThreshold_wide", "Wide Band Threshold", "dB",
                                               minThreshold, 0.0, 0.0, ""));
    store (list, wideDynRatio,
           std::make_unique<RatioParameter> ("bandDynRatio_wide", "Wide Band Ratio", maxRatio, 2.0,
                                             minRatio, true));
    store (list, wideDynAttack,
           std::make_unique<PowerTimeParameter> ("bandDynAttack_wide", "Wide Band Attack",
                                                 attackExponent, minAttack, maxAttack, defaultAttack,
                                                 ""));
    store (list, wideDynDirection,
           std::make_unique<DiscreteParameter> ("bandDynDirection_wide", "Wide Band Dyn Mode", "", 0,
                                                1, 0, "Above T|Below T", noStyle));
    store (list, wideDynLookahead,
           std::make_unique<BooleanParameter> ("bandDynLookahead_wide", "Wide Band Lookahead", "",
                                               false, switchTexts,
                                               ParameterStyle::sampleRateDependent));
    store (list, wideDynReleaseType,
           std::make_unique<DiscreteParameter> ("bandDynReleaseType_wide", "Wide Band Release Type",
                                                "", 0, 1, 1, "Static|Dynamic", noStyle));
    store (list, wideDynRelease,
           std::make_unique<LogTimeParameter> ("bandDynRelease_wide", "Wide Band Release",
                                               minRelease, maxRelease, defaultRelease, ""));
}

void addMaster (ParamList& list)
{
    // hostBypass marks the parameter that stands for the host's own bypass control.
    store (list, masterBypass,
           std::make_unique<BooleanParameter> ("bypass_master", "Master bypass", "", false, switchTexts,
                                               ParameterStyle::hostBypass | ParameterStyle::noUndo));
    store (list, masterDelta,
           std::make_unique<BooleanParameter> ("delta_master", "Dynamic delta", "", false, switchTexts,
                                               noStyle));
    // Built as the base Parameter itself, where the other entries use a derived kind. It starts at
    // 0, so no dry signal is mixed in by default.
    store (list, masterDryMix,
           std::make_unique<Parameter> ("dryMix_master", "Dry Mix", "%", 0.0, 100.0, 0.0, 1, "",
                                        ParameterStyle::levelGroup));
    store (list, masterGain,
           std::make_unique<DecibelParameter> ("gain_master", "Output Gain", "dB", -20.0, 20.0, 0.0,
                                               ""));
    store (list, eqAutoGain,
           std::make_unique<BooleanParameter> ("eqAutoGainParam", "EQ Auto Gain", "", true, switchTexts,
                                               ParameterStyle::noUndo));
}

void addGlobalModes (ParamList& list)
{
    // Display settings belong to the session, not to a sound: presets leave them alone.
    constexpr int displayStyle = ParameterStyle::notRecalledByPresets | ParameterStyle::noUndo;

    // The modes with a trailing minus come after the others: "Precise-" is 3.
    store (list, quality,
           std::make_unique<DiscreteParameter> ("qualityParam", "Quality", "", 0, 4, 3,
                                                "Eco|Precise|Insane|Precise-|Insane-",
                                                ParameterStyle::notRecalledByPresets
                                                    | ParameterStyle::appliedEveryBlock));
    // The two literals join into one text, and the second must keep its leading bar: without it
    // "Dual Mono" and "Sum (SC: Diff)" would become one choice, leaving eight texts for nine
    // values. stateRestored() lets an AAX host span the choices only up to ChannelMode::right for
    // old sessions, so the order of the earlier ones matters there too.
    store (list, channels,
           std::make_unique<DiscreteParameter> ("channelsParam", "Channels", "", 0, 8, 1,
                                                "Mono|Stereo|Sum|Diff|Left|Right|Dual Mono"
                                                "|Sum (SC: Diff)|Diff (SC: Sum)",
                                                noStyle));
    // "Analyzer: Off" is 3 and not the last value; the processor's appliedAnalyzerMode relies on
    // that number.
    store (list, analyserMode,
           std::make_unique<DiscreteParameter> ("analyzerModeParam", "Analyzer Mode", "", 0, 4, 1,
                                                "Analyzer: In|Analyzer: Out|Analyzer: SC|Analyzer: Off"
                                                "|Display: Hidden",
                                                displayStyle));
    store (list, displayEqRange,
           std::make_unique<DiscreteParameter> ("displayEqRangeParam", "Display EQ Range", "", 0, 1, 0,
                                                "-/+ 12 dB|-/+ 24 dB", displayStyle));
    store (list, displayFftRange,
           std::make_unique<DiscreteParameter> ("displayFFTRangeParam", "Display FFT Floor", "", 0, 1,
                                                0, "48 dB|96 dB", displayStyle));
    store (list, sidechainMode,
           std::make_unique<DiscreteParameter> ("sidechainModeParam", "Sidechain Mode", "", 0, 2, 0,
                                                "Int SC|Ext SC|Int SC (Flat)", noStyle));
    // Shown as "Curves" but stored as "filterModeParam": documents go by the id, so the name can
    // change without touching them.
    store (list, filterMode,
           std::make_unique<DiscreteParameter> ("filterModeParam", "Curves", "", 0, 1, 0,
                                                "Musical|Surgical", noStyle));
    store (list, fixedLatency,
           std::make_unique<BooleanParameter> ("fixedLatencyParam", "Fixed Latency", "", false,
                                               switchTexts, noStyle));
    store (list, analyserSpeed,
           std::make_unique<DiscreteParameter> ("analyzerSpeedParam", "Analyzer Speed", "", 0, 2, 0,
                                                "Fast|Normal|Original", displayStyle));
}
} // namespace

// Each helper fills its own stretch of indexes, so their order is free: bands 0 to 107, cut
// filters 108 to 115, wide band 116 to 124, master 125 to 129, global modes 130 to 138.
void ProductParameters::addParameters (ParamList& list)
{
    // In a release build the assertion is gone, and store() then drops the parameters a shorter
    // list has no place for.
    jassert (list.getNumParameters() >= numParameters);

    for (int band = 0; band < numBands; ++band)
        addBand (list, band);

    addCutFilters (list);
    addWideBand (list);
    addMaster (list);
    addGlobalModes (list);
}

// Sets limits on top of the range each attack parameter was built with. The parameters must
// already be in the list, as they are fetched here without an index check.
void ProductParameters::narrowAttackRanges (ParamList& list)
{
    constexpr int attackDecimals = 2;

    for (int band = 0; band < numBands; ++band)
        list.getParameter (bandIndex (band, bandDynAttack))
            .setLimits (attackLimitLow, maxAttack, defaultAttack, attackDecimals);

    // The loop cannot reach this one: it visits 15, 33 and so on up to 105, while the wide band's
    // attack is at 120.
    list.getParameter (wideDynAttack).setLimits (attackLimitLow, maxAttack, defaultAttack, attackDecimals);
}

// Returns the manager to the caller as sole owner. The order matters: narrowAttackRanges() needs
// the parameters in place, the preset slots are initialised while the attacks still have their
// full range, and the factory presets are loaded with the narrowed limits in force.
std::unique_ptr<ParamManager> ProductParameters::createParameters()
{
    // Sized for the full model, which meets the assertion in addParameters().
    auto manager = std::make_unique<ParamManager> (numParameters);
    addParameters (*manager);
    manager->initialisePresetSlots();
    narrowAttackRanges (*manager);
    loadFactoryPresets (*manager);
    return manager;
}

void ProductParameters::loadFactoryPresets (ParamManager& manager)
{
    const auto presets = juce::XmlDocument::parse (getFactoryPresetText());

    // The document is built and tested with the product; it always parses.
    jassert (presets != nullptr);

    // Guards builds without assertions: with no document the manager keeps its initialised slots
    // and no factory preset is loaded.
    if (presets != nullptr)
        manager.loadFactoryPresets (*presets);
}

juce::String ProductParameters::getFactoryPresetText()
{
    // The size is passed along, so the length comes from the embedded resource and not from a
    // search for a terminating zero. Reading it as UTF-8 keeps preset names outside ASCII intact.
    return juce::String::fromUTF8 (BinaryData::FactoryPresets_xml, BinaryData::FactoryPresets_xmlSize);
}
