/*
 * Builds the table of factory presets as parameter texts, one text per parameter id and in the
 * same order as the ids. "Default" is filled from two constant tables and must cover each
 * registered parameter; "Minimum" is written as changes to it, and the remaining presets as
 * changes to a copy of it with the numbered bands off. A small builder applies the changes by id
 * and throws std::invalid_argument on an unknown id, a missing text or a band setting made before
 * a band is chosen. Such an exception leaves makeFactoryPresetTable, so no partial table is
 * returned.
 */
#include "tools/FactoryPresetTable.h"

#include "product/ProductParameters.h"

#include <stdexcept>

namespace
{
using ProductParam::paramsPerBand;

//==============================================================================
// "Default": the effective defaults of every parameter. Each band row gives the id stem and
// the texts of bands 1 to 6, in columns.
// clang-format off
const char* const defaultBandRows[paramsPerBand][1 + bandCount] = {
    { "bandSelected",       "Off",     "Off",     "Off",     "Off",     "Off",     "Off" },
    { "bandActive",         "On",      "On",      "On",      "On",      "On",      "On" },
    { "bandGain",           "0.0",     "0.0",     "0.0",     "0.0",     "0.0",     "0.0" },
    { "bandQ",              "0.50",    "0.60",    "0.60",    "0.70",    "0.41",    "1.07" },
    { "bandFreq",           "50",      "120",     "340",     "1200",    "3200",    "6000" },
    { "bandType",           "Bell",    "Bell",    "Bell",    "Bell",    "Bell",    "High S" },
    { "bandSCQ",            "0.50",    "0.60",    "0.60",    "0.70",    "0.41",    "1.07" },
    { "bandSCFreq",         "50",      "120",     "340",     "1200",    "3200",    "6000" },
    { "bandSCType",         "Linked",  "Linked",  "Linked",  "Linked",  "Linked",  "Linked" },
    { "bandDynDirection",   "Above T", "Above T", "Above T", "Above T", "Above T", "Above T" },
    { "bandDynLookahead",   "Off",     "Off",     "Off",     "Off",     "Off",     "Off" },
    { "bandDynActive",      "Off",     "Off",     "Off",     "Off",     "Off",     "Off" },
    { "bandDynThreshold",   "0.0",     "0.0",     "0.0",     "0.0",     "0.0",     "0.0" },
    { "bandDynRatio",       "2.0",     "2.0",     "2.0",     "2.0",     "2.0",     "2.0" },
    { "bandDynSplit",       "On",      "On",      "On",      "On",      "On",      "On" },
    { "bandDynAttack",      "20",      "10.0",    "5.0",     "4.0",     "2.0",     "1.00" },
    { "bandDynReleaseType", "Dynamic", "Dynamic", "Dynamic", "Dynamic", "Dynamic", "Dynamic" },
    { "bandDynRelease",     "200",     "180",     "160",     "100",     "50",      "25" },
};

// Pairs of full parameter id and text for what does not repeat per numbered band: the filters, the
// wide band, the master section and the modes. A parameter registered by the product needs an
// entry here or in the band rows, otherwise building "Default" throws.
const char* const defaultOtherRows[][2] = {
    { "hpSelected_master", "Off" },           { "hpActive_master", "Off" },
    { "hpFreq_master", "15" },                { "hpType_master", "24dB/oct" },
    { "lpSelected_master", "Off" },           { "lpActive_master", "Off" },
    { "lpFreq_master", "30000" },             { "lpType_master", "24dB/oct" },
    { "bandGain_wide", "0.0" },               { "bandDynActive_wide", "Off" },
    { "bandDynDirection_wide", "Above T" },   { "bandDynThreshold_wide", "0.0" },
    { "bandDynRatio_wide", "1.5" },           { "bandDynAttack_wide", "8.0" },
    { "bandDynLookahead_wide", "Off" },       { "bandDynReleaseType_wide", "Dynamic" },
    { "bandDynRelease_wide", "200" },         { "bypass_master", "Off" },
    { "delta_master", "Off" },                { "dryMix_master", "0.0" },
    { "gain_master", "0.0" },                 { "eqAutoGainParam", "On" },
    { "qualityParam", "Precise-" },           { "channelsParam", "Stereo" },
    { "analyzerModeParam", "Analyzer: Off" }, { "displayEqRangeParam", "-/+ 12 dB" },
    { "displayFFTRangeParam", "48 dB" },      { "sidechainModeParam", "Int SC" },
    { "filterModeParam", "Musical" },         { "fixedLatencyParam", "On" },
    { "analyzerSpeedParam", "Normal" },
};
// clang-format on

juce::String bandId (const char* stem, int band)
{
    // Bands count from 1, as in the ids: "bandGain" and 3 give "bandGain_3".
    return juce::String (stem) + "_" + juce::String (band);
}

//==============================================================================
// Writes one preset as changes to a starting preset. band() and wide() choose the band the
// following calls set; an active band's side chain is linked and follows the band unless
// unlinked() says otherwise.
class PresetBuilder
{
public:
    // startTexts must hold one text per id, in the order of parameterIds, because set() uses the
    // position of the id as the position of the text.
    PresetBuilder (const juce::StringArray& parameterIds, const juce::String& presetName,
                   const juce::StringArray& startTexts)
        : ids (parameterIds)
    {
        preset.name = presetName;
        preset.texts = startTexts;
    }

    // The other setters end up here, so a misspelt id is caught whichever of them is used. The
    // text itself is stored unchecked. A later call for the same id replaces the earlier one.
    PresetBuilder& set (const juce::String& id, const juce::String& text)
    {
        const int index = ids.indexOf (id);

        // indexOf gives -1 for an id that is not in the list. Throwing here names both the preset
        // and the id, so a renamed parameter shows up at the preset line that still uses the old
        // name.
        if (index < 0)
            throw std::invalid_argument ("\"" + preset.name.toStdString() + "\" names the unknown parameter "
                                         + id.toStdString());

        preset.texts.set (index, text);
        return *this;
    }

    // Chooses the band and switches it on in one step. Gain and dynamics are left as the starting
    // texts have them: in "Vocals I (Orvadel)" band 2 only adds a gain, so its dynamics stay "Off"
    // as in "Default".
    PresetBuilder& band (int number, const char* type, const char* frequency, const char* q)
    {
        // Must come before the id() calls below, which append it to the stem.
        target = juce::String (number);
        // The side chain gets the band's own frequency and Q besides being linked, so its stored
        // texts match the band. For band (3, "Bell", "1000", "0.15") both bandFreq_3 and
        // bandSCFreq_3 become "1000".
        return set (id ("bandActive"), "On")
            .set (id ("bandType"), type)
            .set (id ("bandFreq"), frequency)
            .set (id ("bandQ"), q)
            .set (id ("bandSCType"), "Linked")
            .set (id ("bandSCFreq"), frequency)
            .set (id ("bandSCQ"), q);
    }

    // Only redirects the calls that follow and changes no text, unlike band(). The wide band is
    // switched on through the state given to dynamics(), which sets bandDynActive_wide.
    PresetBuilder& wide()
    {
        target = "wide";
        return *this;
    }

    // Works for a numbered band and for the wide one, since both have a bandGain id. It must
    // follow band() or wide(); the master gain is set by outputGain() instead.
    PresetBuilder& gain (const char* decibels) { return set (id ("bandGain"), decibels); }

    // Sets the six dynamics texts of the chosen band together. The state is passed on as text
    // because it has more values than on and off: "1 Band Dyn" uses "Sticky". Lookahead, split and
    // release type are not touched and keep their starting texts unless the calls below change
    // them.
    PresetBuilder& dynamics (const char* state, const char* direction, const char* threshold, const char* ratio,
                             const char* attack, const char* release)
    {
        return set (id ("bandDynActive"), state)
            .set (id ("bandDynDirection"), direction)
            .set (id ("bandDynThreshold"), threshold)
            .set (id ("bandDynRatio"), ratio)
            .set (id ("bandDynAttack"), attack)
            .set (id ("bandDynRelease"), release);
    }

    // For numbered bands only. "Default" has no row for bandDynSplit_wide and would not build if
    // the product registered that id, so a call after wide() throws as an unknown parameter.
    PresetBuilder& splitOff() { return set (id ("bandDynSplit"), "Off"); }
    // The starting presets have lookahead off and the release type "Dynamic" for the numbered
    // bands and the wide one, so this call and the next are needed only where a preset differs.
    PresetBuilder& lookahead() { return set (id ("bandDynLookahead"), "On"); }
    PresetBuilder& staticRelease() { return set (id ("bandDynReleaseType"), "Static"); }

    // Must come after band(), which links the side chain again and overwrites its frequency and Q.
    // In "LF to HF Expansion" band 1 works at 5800 with Q 0.26 while its side chain is set to 141
    // with Q 0.10.
    PresetBuilder& unlinked (const char* frequency, const char* q)
    {
        return set (id ("bandSCType"), "Unlinked").set (id ("bandSCFreq"), frequency).set (id ("bandSCQ"), q);
    }

    // Uses full ids, so it can be called before or after choosing a band and does not change which
    // band is chosen. It also switches the filter on, which "Default" leaves off.
    PresetBuilder& highPass (const char* frequency, const char* slope)
    {
        return set ("hpActive_master", "On").set ("hpFreq_master", frequency).set ("hpType_master", slope);
    }

    // This and the following setters write parameters that belong to no band; they too leave the
    // chosen band as it is.
    PresetBuilder& outputGain (const char* decibels) { return set ("gain_master", decibels); }
    PresetBuilder& dryMix (const char* percent) { return set ("dryMix_master", percent); }
    PresetBuilder& quality (const char* mode) { return set ("qualityParam", mode); }
    PresetBuilder& curves (const char* mode) { return set ("filterModeParam", mode); }
    PresetBuilder& channels (const char* mode) { return set ("channelsParam", mode); }

    // Returns a copy, since the builder is usually a temporary that ends with the expression that
    // made the preset.
    FactoryPreset build() const
    {
        // Finds parameters that no call has given a text. This matters for "Default", which starts
        // from empty texts; the others start from its complete list, so they could fail here only
        // by setting an empty text.
        for (int i = 0; i < ids.size(); ++i)
            if (preset.texts[i].isEmpty())
                throw std::invalid_argument ("\"" + preset.name.toStdString() + "\" has no text for "
                                             + ids[i].toStdString());

        return preset;
    }

private:
    // Turns a stem into the id for the chosen band: "bandDynRatio" becomes "bandDynRatio_4" after
    // band (4, ...) and "bandDynRatio_wide" after wide().
    juce::String id (const char* stem) const
    {
        // Without this check the id would end in a bare underscore, and the error would speak of
        // an unknown parameter instead of the missing band() or wide() call.
        if (target.isEmpty())
            throw std::invalid_argument ("\"" + preset.name.toStdString() + "\" sets " + stem
                                         + " before choosing a band");

        return juce::String (stem) + "_" + target;
    }

    // Held by reference, so the list must outlive the builder and keep its order while presets are
    // being built.
    const juce::StringArray& ids;
    FactoryPreset preset;
    // Empty until band() or wide() is called, then the suffix of the ids that follow: "1" to "6"
    // or "wide". It stays in force until the next such call.
    juce::String target;
};

// Asks the product's own registration for the ids instead of keeping a second list, so the order
// of the texts follows the order in which the parameters are added.
juce::StringArray productParameterIds()
{
    ParamList list (ProductParam::numParameters);
    ProductParameters::addParameters (list);

    juce::StringArray ids;

    for (int i = 0; i < list.getNumParameters(); ++i)
        ids.add (list.getParameter (i).getId());

    return ids;
}

// One empty entry per parameter. StringArray::set replaces an entry only where one exists and
// appends otherwise, so without these entries texts set out of order would land at the wrong
// index. The empty string also marks a parameter as not yet set for build().
juce::StringArray emptyTexts (int count)
{
    juce::StringArray texts;

    for (int i = 0; i < count; ++i)
        texts.add ({});

    return texts;
}

// The two tables may list the parameters in any order, because set() finds the place of each text
// by its id.
FactoryPreset makeDefault (const juce::StringArray& ids)
{
    PresetBuilder p (ids, "Default", emptyTexts (ids.size()));

    // Column 0 is the stem and column n the text of band n, so the band number serves directly as
    // the column index. The row "bandFreq" with band 4 sets bandFreq_4 to "1200".
    for (const auto& row : defaultBandRows)
        for (int band = 1; band <= bandCount; ++band)
            p.set (bandId (row[0], band), row[band]);

    for (const auto& row : defaultOtherRows)
        p.set (row[0], row[1]);

    // The completeness check happens here: a parameter that the product adds without a row in
    // either table stops the build of the table with its id in the message.
    return p.build();
}

// Starts from the texts of "Default" with its bands still on, so the bands are switched off here
// and not through the shared list of the later presets. Whatever is not named below keeps its
// default, such as the 50 of bandFreq_1.
FactoryPreset makeMinimum (const juce::StringArray& ids, const FactoryPreset& defaults)
{
    PresetBuilder p (ids, "Minimum", defaults.texts);

    // Uses full ids with set() and not band(), which would switch the band on and link its side
    // chain.
    for (int band = 1; band <= bandCount; ++band)
        p.set (bandId ("bandActive", band), "Off")
            .set (bandId ("bandDynSplit", band), "Off")
            .set (bandId ("bandDynAttack", band), "0.18")
            .set (bandId ("bandDynRelease", band), "23");

    // The wide band takes the same attack and release as the numbered ones but lies outside the
    // loop because its suffix is not a number.
    p.set ("bandDynAttack_wide", "0.18").set ("bandDynRelease_wide", "23");

    // Band 1 keeps the side-chain Q of "Default"; bands 2 to 6 move theirs with the band.
    p.set ("bandType_1", "Low S").set ("bandQ_1", "0.71");

    // Five entries for bands 2 to 6, so band n reads index n - 2: band 2 gets Q 1.00 at 150, and
    // band 6 gets 0.71 at 10000. Both arrays must grow with bandCount, or the loop below reads
    // past their ends.
    const char* const qs[] = { "1.00", "1.00", "1.00", "1.00", "0.71" };
    const char* const frequencies[] = { "150", "500", "1500", "3500", "10000" };

    for (int band = 2; band <= bandCount; ++band)
        p.set (bandId ("bandQ", band), qs[band - 2])
            .set (bandId ("bandSCQ", band), qs[band - 2])
            .set (bandId ("bandFreq", band), frequencies[band - 2])
            .set (bandId ("bandSCFreq", band), frequencies[band - 2]);

    // The filters get new frequencies and slopes but stay switched off as in "Default". The ratio
    // of band 5 is the only one among the numbered bands that changes.
    return p.set ("bandDynRatio_5", "1.2")
        .set ("hpFreq_master", "10")
        .set ("hpType_master", "6dB/oct")
        .set ("lpFreq_master", "40000")
        .set ("lpType_master", "6dB/oct")
        .set ("bandDynRatio_wide", "2.0")
        .build();
}
} // namespace

// The order of the presets in the list below is their order in the table, with "Default" first and
// "Minimum" second.
FactoryPresetTable makeFactoryPresetTable()
{
    FactoryPresetTable table;
    // Filled before any preset is made, since the builders refer to this very list and the preset
    // texts follow its order.
    table.ids = productParameterIds();

    // Has to come first: its texts are the starting point of the other presets, and building it
    // shows that each parameter has a text.
    const auto defaults = makeDefault (table.ids);

    // Every other preset starts from "Default" with all six bands off and switches on the
    // bands it uses.
    auto bandsOff = defaults.texts;

    // Only bandActive changes; the frequencies, gains and dynamics of the bands keep their default
    // texts. indexOf needs no check here, because makeDefault has already set these ids and would
    // have thrown on an unknown one.
    for (int band = 1; band <= bandCount; ++band)
        bandsOff.set (table.ids.indexOf (bandId ("bandActive", band)), "Off");

    // Each call starts a new builder from the same texts, so nothing carries over from one preset
    // to the next. In "2 Band Dyn" only band 3 is switched on, while bands 1, 2, 4, 5 and 6 stay
    // off. A preset that never calls wide() keeps the wide band's dynamics off, as in "Default".
    const auto preset = [&] (const char* name) { return PresetBuilder (table.ids, name, bandsOff); };

    // One line per band or setting of a preset, as the presets read.
    // clang-format off
    table.presets = {
        defaults,

        makeMinimum (table.ids, defaults),

        preset ("Wideband Dyn")
            .wide().dynamics ("On", "Above T", "-5.0", "2.0", "8.0", "200")
            .outputGain ("2.5")
            .build(),

        preset ("1 Band Dyn")
            .band (1, "Low S", "50", "0.60").dynamics ("Sticky", "Above T", "0.0", "2.0", "6.0", "80").splitOff()
            .wide().gain ("1.0").dynamics ("On", "Above T", "-14.0", "2.0", "6.0", "80")
            .build(),

        preset ("2 Band Dyn")
            .band (3, "Low S", "380", "0.60").gain ("1.1").dynamics ("On", "Above T", "-10.0", "2.0", "8.0", "80")
            .wide().gain ("1.0").dynamics ("On", "Above T", "-10.0", "2.1", "8.0", "200")
            .build(),

        preset ("3 Band Dyn")
            .band (1, "Low S", "141", "0.50").dynamics ("On", "Above T", "-14.0", "2.0", "20", "100")
            .band (3, "Bell", "1000", "0.15").dynamics ("On", "Above T", "-14.0", "1.2", "8.0", "80")
            .band (6, "High S", "7100", "0.50").dynamics ("On", "Above T", "-14.0", "2.0", "1.00", "25")
            .outputGain ("0.8")
            .build(),

        preset ("4 Band Dyn")
            .band (1, "Low S", "50", "0.40").dynamics ("On", "Above T", "-15.0", "2.0", "20", "200")
            .band (3, "Bell", "250", "0.50").gain ("-0.1").dynamics ("On", "Above T", "-7.0", "2.0", "8.0", "80")
            .band (4, "Bell", "1000", "0.50").dynamics ("On", "Above T", "-7.0", "2.0", "4.0", "50")
            .band (6, "High S", "5000", "0.35").dynamics ("On", "Above T", "-13.0", "2.0", "1.00", "25")
            .outputGain ("0.5")
            .build(),

        preset ("5 Band Dyn")
            .band (1, "Low S", "50", "0.33").dynamics ("On", "Above T", "-16.0", "2.0", "20", "100")
            .band (3, "Bell", "200", "0.60").dynamics ("On", "Above T", "-9.0", "2.0", "8.0", "80")
            .band (4, "Bell", "1000", "0.50").dynamics ("On", "Above T", "-9.0", "2.0", "4.0", "55")
            .band (5, "Bell", "4000", "0.40").dynamics ("On", "Above T", "-7.0", "2.0", "2.0", "50")
            .band (6, "High S", "15200", "0.33").gain ("0.1").dynamics ("On", "Above T", "-15.0", "2.0", "1.00", "25")
            .outputGain ("0.5")
            .build(),

        preset ("6 Band Dyn")
            .band (1, "Low S", "45", "0.40").dynamics ("On", "Above T", "-14.0", "2.0", "20", "100")
            .band (2, "Bell", "136", "0.36").dynamics ("On", "Above T", "-9.0", "2.0", "10.0", "90")
            .band (3, "Bell", "500", "0.40").gain ("0.1").dynamics ("On", "Above T", "-8.0", "2.0", "8.0", "80")
            .band (4, "Bell", "1669", "0.45").dynamics ("On", "Above T", "-9.0", "2.0", "4.0", "55")
            .band (5, "Bell", "4900", "0.70").dynamics ("On", "Above T", "-7.0", "2.0", "2.0", "50")
            .band (6, "High S", "13500", "0.45").gain ("0.2").dynamics ("On", "Above T", "-16.0", "2.0", "1.00", "25")
            .outputGain ("1.1")
            .build(),

        preset ("LF Density")
            .band (2, "Low S", "100", "0.40").gain ("5.5").dynamics ("On", "Above T", "-22.1", "3.0", "50", "150")
            .outputGain ("1.7")
            .build(),

        preset ("Mid Focus")
            .band (2, "Bell", "640", "0.15").dynamics ("Sticky", "Above T", "0.0", "1.1", "0.18", "23")
            .wide().dynamics ("On", "Above T", "-20.0", "1.5", "0.18", "23")
            .build(),

        preset ("HF Density")
            .band (4, "High S", "6000", "0.79").gain ("2.5").dynamics ("On", "Above T", "-20.0", "1.5", "3.0", "40")
            .outputGain ("0.2")
            .build(),

        preset ("De-ess (split)")
            .band (3, "Bell", "4000", "0.83").dynamics ("On", "Above T", "-20.0", "2.5", "2.0", "20")
            .dryMix ("17.3")
            .curves ("Surgical")
            .build(),

        preset ("De-ess (linked)")
            .band (3, "Bell", "4000", "0.83").dynamics ("On", "Above T", "-20.0", "2.5", "2.0", "20").splitOff()
            .curves ("Surgical")
            .build(),

        preset ("HF Transient Expansion")
            .band (4, "High S", "4000", "0.43").dynamics ("On", "Above T", "-24.0", "0.6", "0.20", "120").lookahead()
            .band (5, "High S", "5900", "0.37").dynamics ("On", "Above T", "-29.2", "2.0", "15", "239").staticRelease()
            .quality ("Insane-")
            .build(),

        preset ("LF to HF Expansion")
            .band (1, "Bell", "5800", "0.26").dynamics ("On", "Above T", "-14.0", "0.8", "0.33", "100").unlinked ("141", "0.10")
            .quality ("Insane-")
            .build(),

        preset ("Old School Wideband Limiter")
            .wide().dynamics ("On", "Above T", "-10.0", "inf", "3.0", "200")
            .dryMix ("50.7")
            .outputGain ("4.0")
            .quality ("Insane-")
            .build(),

        preset ("Wideband Upward Compressor")
            .wide().dynamics ("On", "Below T", "-6.0", "0.6", "2.0", "200").lookahead()
            .quality ("Insane-")
            .build(),

        preset ("6 Band Upward Compressor")
            .band (1, "Low S", "45", "0.40").dynamics ("On", "Below T", "-12.0", "0.7", "5.0", "100").lookahead()
            .band (2, "Bell", "136", "0.36").dynamics ("On", "Below T", "-7.0", "0.7", "1.8", "90").lookahead()
            .band (3, "Bell", "500", "0.40").gain ("0.1").dynamics ("On", "Below T", "-6.0", "0.7", "1.3", "80").lookahead()
            .band (4, "Bell", "1669", "0.45").dynamics ("On", "Below T", "-7.0", "0.7", "0.41", "55").lookahead()
            .band (5, "Bell", "4900", "0.70").dynamics ("On", "Below T", "-5.0", "0.7", "0.13", "50").lookahead()
            .band (6, "High S", "13500", "0.45").gain ("0.2").dynamics ("On", "Below T", "-14.0", "0.7", "0.13", "25").lookahead()
            .build(),

        preset ("Upward Enhancement")
            .band (1, "Low S", "90", "1.10").dynamics ("On", "Below T", "-13.1", "0.8", "7.0", "400").lookahead()
            .band (3, "Bell", "540", "0.50").dynamics ("On", "Below T", "-6.0", "0.8", "2.0", "180").lookahead()
            .band (6, "High S", "2200", "0.78").dynamics ("On", "Below T", "-12.0", "0.8", "0.30", "25").lookahead()
            .quality ("Insane")
            .build(),

        preset ("Drum Gate")
            .wide().dynamics ("On", "Below T", "-6.0", "inf", "0.10", "160").lookahead()
            .build(),

        preset ("Vocals I (Orvadel)")
            .band (2, "Bell", "100", "1.00").gain ("1.0")
            .band (3, "Bell", "340", "1.00").dynamics ("On", "Above T", "-10.5", "1.4", "0.20", "160")
            .band (5, "Bell", "3200", "0.30").gain ("2.0").dynamics ("On", "Above T", "-12.0", "1.7", "1.0", "50")
            .band (6, "High S", "6000", "0.71").gain ("1.5")
            .highPass ("75", "12dB/oct")
            .quality ("Precise")
            .build(),

        preset ("Vocals II (Orvadel)")
            .band (3, "Bell", "90", "1.00").gain ("2.0")
            .band (4, "Bell", "380", "1.10").dynamics ("On", "Above T", "-19.0", "1.2", "2.0", "100").unlinked ("1200", "1.00")
            .band (5, "Bell", "6500", "1.30").dynamics ("On", "Above T", "-17.8", "1.4", "0.25", "50").lookahead().unlinked ("3200", "1.00")
            .band (6, "High S", "21000", "0.87").gain ("7.0")
            .wide().dynamics ("On", "Above T", "-18.0", "1.2", "10.0", "200").lookahead()
            .highPass ("80", "6dB/oct")
            .dryMix ("36.0")
            .quality ("Precise")
            .build(),

        preset ("Vocals III (Orvadel)")
            .band (1, "Low S", "110", "0.97").gain ("4.0")
            .band (3, "Bell", "805", "0.95").gain ("-2.6")
            .band (5, "Bell", "3200", "0.60").gain ("2.0").dynamics ("On", "Above T", "-18.0", "1.3", "1.2", "50")
            .band (6, "High S", "7000", "0.69").gain ("5.4").dynamics ("On", "Above T", "-23.0", "2.6", "0.12", "45").staticRelease()
            .highPass ("60", "18dB/oct")
            .dryMix ("32.0")
            .quality ("Precise")
            .build(),

        preset ("Dynamic Widener")
            .band (3, "High S", "63", "0.64").dynamics ("On", "Above T", "-3.0", "0.8", "1.00", "180").lookahead()
            .band (4, "Bell", "230", "0.10").dynamics ("On", "Above T", "-1.0", "0.9", "2.0", "300").lookahead()
            .outputGain ("2.0")
            .channels ("Diff (SC: Sum)")
            .build(),
    };
    // clang-format on

    return table;
}
