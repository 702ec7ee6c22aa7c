/*
 * Builds the table of runs for the peer benchmark: for one run, the sample rate, the bus layout,
 * the settings of our plug-in, the kind of output to expect and, where there is a peer, settings
 * for it meant to do the same work. Small builders return lists of parameter name and text, and
 * configurations() joins them with the run's other fields. The lists have the form that apply and
 * verify take: apply enters them in list order and stops at the first name or text that fails, and
 * verify reads the texts back. A name therefore has to match the plug-in's parameter name, apart
 * from case, and must not appear twice in a list with different texts.
 */
#include "bench/PeerConfigurations.h"

namespace peer
{
namespace
{
constexpr double bellFrequencies[] = { 80.0, 250.0, 700.0, 2000.0, 5000.0, 12000.0 };
// Also the bound for indexing bellFrequencies, so the two must change together: a seventh band
// without a seventh frequency would read past the array.
constexpr int ourBands = 6;

juce::String number (double value)
{
    // Two decimals and no exponent: 80.0 becomes "80.00" and 12000.0 becomes "12000.00". A
    // parameter that shows "12.0 kHz" still matches, because numberIn scales by 1000 for the "k"
    // and showsText allows 0.6 % plus 0.006, here 72.006 Hz.
    return juce::String (value, 2, false);
}

juce::String ourBand (int band, const char* words)
{
    // Loops count bands from 0 but the parameter names count from 1: band 0 with "Gain" gives
    // "Band 1 Gain".
    return "Band " + juce::String (band + 1) + " " + words;
}

// The output as the bands leave it: no bypass, no delta, no dry signal, no gain.
void addOutput (std::vector<Setting>& settings)
{
    settings.insert (
        settings.end(),
        { { "Master bypass", "Off" }, { "Dynamic delta", "Off" }, { "Dry Mix", "0" }, { "Output Gain", "0" } });
}

// What every configuration of the plug-in sets beyond its bands: no cut filter, no wide band, no
// fixed latency, the output as the bands leave it, the side chain and the quality given; the
// channel mode on stereo buses (mono buses have none).
void addGlobals (std::vector<Setting>& settings, const char* quality, const char* sidechain, bool stereo)
{
    settings.insert (settings.end(), { { "HP Active", "Off" },
                                       { "LP Active", "Off" },
                                       { "Wide Band Gain", "0" },
                                       { "Wide Band Dyn", "Off" },
                                       { "Fixed Latency", "Off" },
                                       { "Sidechain Mode", sidechain },
                                       { "Quality", quality } });
    addOutput (settings);

    // apply reports an error for a name the plug-in lacks, so naming the channel mode on mono
    // buses would fail the whole list.
    if (stereo)
        settings.push_back ({ "Channels", "Stereo" });
}

std::vector<Setting> ourBells (bool active)
{
    std::vector<Setting> settings;

    for (int band = 0; band < ourBands; ++band)
    {
        // Only "Active" depends on the argument; the inactive bands still get their type,
        // frequency, gain and Q. Even indices boost and odd ones cut: 80, 700 and 5000 Hz get +4
        // dB, 250, 2000 and 12000 Hz get -4 dB.
        settings.insert (settings.end(), { { ourBand (band, "Active"), active ? "On" : "Off" },
                                           { ourBand (band, "Type"), "Bell" },
                                           { ourBand (band, "Frequency"), number (bellFrequencies[band]) },
                                           { ourBand (band, "Gain"), band % 2 == 0 ? "4" : "-4" },
                                           { ourBand (band, "Q"), "1.20" },
                                           { ourBand (band, "Dyn"), "Off" } });
    }

    addGlobals (settings, "Eco", "Int SC", true);
    return settings;
}

std::vector<Setting> ourDynamicBell()
{
    // Frequency, threshold, ratio, attack and release repeat the numbers in zamDynamicBell, and
    // the two lists must change together or the comparison is no longer like for like.
    std::vector<Setting> settings { { ourBand (0, "Active"), "On" },      { ourBand (0, "Type"), "Bell" },
                                    { ourBand (0, "Frequency"), "1000" }, { ourBand (0, "Gain"), "0" },
                                    { ourBand (0, "Q"), "1.41" },         { ourBand (0, "SC Type"), "Linked" },
                                    { ourBand (0, "Dyn"), "On" },         { ourBand (0, "Dyn Mode"), "Above T" },
                                    { ourBand (0, "Threshold"), "-40" },  { ourBand (0, "Ratio"), "2" },
                                    { ourBand (0, "Split"), "On" },       { ourBand (0, "Lookahead"), "Off" },
                                    { ourBand (0, "Attack"), "10" },      { ourBand (0, "Release Type"), "Static" },
                                    { ourBand (0, "Release"), "80" } };

    // apply touches only the parameters it is given, so the other five bands are switched off by
    // name rather than left in whatever state the plug-in starts with.
    for (int band = 1; band < ourBands; ++band)
        settings.push_back ({ ourBand (band, "Active"), "Off" });

    // A text that does not start like a number is compared whole, apart from case, so a parameter
    // showing "Int SC" would not pass for "Int SC (Flat)". The last argument is false because this
    // configuration runs on mono buses.
    addGlobals (settings, "Eco", "Int SC (Flat)", false);
    return settings;
}

// The engine benchmark's C5 (six dynamic bands and the wide band above their thresholds, lookahead
// everywhere, the external side chain, the analyser on the input) and its heaviest case (the same
// below the thresholds, "Surgical", 120 dB/oct cuts, "Dual Mono", internal side chain), as their
// engine settings read in parameter texts.
std::vector<Setting> ourEngineCase (bool heaviest)
{
    std::vector<Setting> settings;
    // Shared by the six bands and the wide band. The thresholds stay the same in both cases; only
    // the side of them on which the dynamics act changes.
    const char* direction = heaviest ? "Below T" : "Above T";

    for (int band = 0; band < ourBands; ++band)
    {
        const auto frequency = number (bellFrequencies[band]);
        // The decibel texts are rounded: 6.02 dB is a linear gain of about 2, and -26.02 dB a
        // level of about 0.05. showsText takes a shown gain within about 0.042 of 6.02, so a
        // display of "6.0" passes.
        settings.insert (settings.end(), { { ourBand (band, "Active"), "On" },
                                           { ourBand (band, "Type"), "Bell" },
                                           { ourBand (band, "Frequency"), frequency },
                                           { ourBand (band, "Gain"), band % 2 == 0 ? "6.02" : "-6.02" },
                                           { ourBand (band, "Q"), "1.20" },
                                           { ourBand (band, "SC Type"), "Linked" },
                                           { ourBand (band, "Dyn"), "On" },
                                           { ourBand (band, "Dyn Mode"), direction },
                                           { ourBand (band, "Threshold"), "-26.02" },
                                           { ourBand (band, "Ratio"), "3" },
                                           { ourBand (band, "Split"), "On" },
                                           { ourBand (band, "Lookahead"), "On" },
                                           { ourBand (band, "Attack"), "5" },
                                           { ourBand (band, "Release Type"), "Dynamic" },
                                           { ourBand (band, "Release"), "80" } });
    }

    // This text starts with a digit, so it is matched as the number 120, with a tolerance of
    // 0.726; the unit after it is not compared.
    const char* slope = "120dB/oct";
    // Written out instead of calling addGlobals, which sets "Wide Band Dyn" to "Off": with both
    // texts for one name in the list, verify would fail on one of them. The cuts get their
    // frequency and slope in both cases, and only their "Active" switches differ.
    settings.insert (settings.end(), { { "HP Active", heaviest ? "On" : "Off" },
                                       { "HP Frequency", "30" },
                                       { "HP Type", slope },
                                       { "LP Active", heaviest ? "On" : "Off" },
                                       { "LP Frequency", "18000" },
                                       { "LP Type", slope },
                                       { "Wide Band Gain", "0" },
                                       { "Wide Band Dyn", "On" },
                                       { "Wide Band Dyn Mode", direction },
                                       { "Wide Band Threshold", "-20" },
                                       { "Wide Band Ratio", "2" },
                                       { "Wide Band Lookahead", "On" },
                                       { "Wide Band Attack", "10" },
                                       { "Wide Band Release Type", "Static" },
                                       { "Wide Band Release", "150" },
                                       { "Fixed Latency", "Off" },
                                       { "Channels", heaviest ? "Dual Mono" : "Stereo" },
                                       { "Curves", heaviest ? "Surgical" : "Musical" },
                                       { "Analyzer Mode", heaviest ? "Analyzer: Off" : "Analyzer: In" },
                                       { "Sidechain Mode", heaviest ? "Int SC" : "Ext SC" },
                                       { "Quality", "Insane" } });
    addOutput (settings);
    return settings;
}

// LSP's equaliser names its parameters by their port names: "ft_N" the type of filter N, "f_N",
// "g_N" (dB) and "q_N" its frequency, gain and Q. Its filter mode stays "RLC (BT)" and the slope x1,
// its defaults.
std::vector<Setting> lspBells (bool active)
{
    // The loop covers all sixteen filters, not just the six in use, so that filters 6 to 15 are
    // explicitly "Off".
    constexpr int lspFilters = 16;
    std::vector<Setting> settings { { "bypass", "off" }, { "mode", "IIR" }, { "g_in", "0" }, { "g_out", "0" } };

    for (int filter = 0; filter < lspFilters; ++filter)
    {
        const juce::String n (filter);
        // The test against ourBands also guards the index into bellFrequencies below, which has no
        // entry for filter 6 and up.
        const bool bell = active && filter < ourBands;
        // Filter names count from 0, unlike ourBand: the 80 Hz bell is "ft_0" here and "Band 1" on
        // our side.
        settings.push_back ({ "ft_" + n, bell ? "Bell" : "Off" });

        // A filter that is off gets no frequency, gain or Q and keeps the values it has.
        if (bell)
            settings.insert (settings.end(), { { "f_" + n, number (bellFrequencies[filter]) },
                                               { "g_" + n, filter % 2 == 0 ? "4" : "-4" },
                                               { "q_" + n, "1.20" } });
    }

    return settings;
}

// ZamDynamicEQ in peak mode, its detector and target at 1 kHz, at most 10 dB, from its internal
// side chain; "Boost / Cut" stays at its default, 0.
std::vector<Setting> zamDynamicBell()
{
    // The switches are entered as numbers, so they match only if the parameter shows a number too:
    // within 0.012 of 1, or within 0.006 of 0. One that showed "On" would be refused.
    return { { "Peak", "1" },
             { "Low Shelf", "0" },
             { "High Shelf", "0" },
             { "Sidechain", "0" },
             { "Detect Frequency", "1000" },
             { "Target Frequency", "1000" },
             { "Target width", "1" },
             { "Threshold", "-40" },
             { "Ratio", "2" },
             { "Attack", "10" },
             { "Release", "80" },
             { "Knee", "0" },
             { "Max Boost/Cut", "10" },
             { "Boost / Cut", "0" } };
}
} // namespace

std::vector<Configuration> configurations()
{
    // The fields are filled by position, in the order Configuration declares them. Some must agree
    // with the lists beside them: one channel goes with the list that omits "Channels", and the
    // external side-chain flag is true only where "Sidechain Mode" is "Ext SC". Runs with
    // Peer::none have an empty peer list.
    return {
        { "bells-48k", "six bells, 48 kHz", 48000.0, 2, false, ourBells (true), Expected::changed, Peer::lsp,
          lspBells (true) },
        { "bells-96k", "six bells, 96 kHz", 96000.0, 2, false, ourBells (true), Expected::changed, Peer::lsp,
          lspBells (true) },
        { "off-96k", "every band off, 96 kHz", 96000.0, 2, false, ourBells (false), Expected::passedThrough, Peer::lsp,
          lspBells (false) },
        { "dynamic-48k", "one dynamic bell, mono, 48 kHz", 48000.0, 1, false, ourDynamicBell(), Expected::changed,
          Peer::zam, zamDynamicBell() },
        { "c5-insane",
          "C5 at \"Insane\", 48 kHz",
          48000.0,
          2,
          true,
          ourEngineCase (false),
          Expected::changed,
          Peer::none,
          {} },
        { "c6-insane",
          "heaviest case at \"Insane\", 48 kHz",
          48000.0,
          2,
          false,
          ourEngineCase (true),
          Expected::changed,
          Peer::none,
          {} },
    };
}

// Returns a string literal, which the caller must not free. Peer::none leaves the switch and gives
// an empty string, never null, so the result can be printed unchecked.
const char* peerName (Peer peer)
{
    switch (peer)
    {
        case Peer::lsp:
            return "LSP x16";
        case Peer::zam:
            return "ZamDynEQ";
        case Peer::none:
            break;
    }

    return "";
}
} // namespace peer
