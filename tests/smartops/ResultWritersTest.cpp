/*
 * Runs the writers that turn band records into XML fragments and checks the attribute texts they
 * produce. A test builds records from a learned and a reference level function, picks targets and
 * an amount, calls a writer, parses the fragment and compares attributes, often as exact strings,
 * so the number of decimals matters too. Expected values come from hand arithmetic or from the
 * solver functions the document also calls directly, such as fitCutFilters. An empty string stands
 * for no result: too few points, a frequency range turned round, or a stop asked for.
 */
#include "smartops/writers/ResultWriters.h"
#include "smartops/solver/CurveShape.h"
#include "smartops/solver/CutFilterFit.h"
#include "smartops/writers/BandSectionWriter.h"
#include "tests/smartops/SmartopsTestSupport.h"

#include <cmath>

using namespace smartopsTest;

namespace
{
// Targets 0 to 5 are the bands written as 1 to 6, 6 is the wide band, 7 the high-pass and 8 the
// low-pass. Target 4 therefore shows up as bandActive_5. The frequency range stays at the defaults
// of OperationSettings.
OperationSettings settingsWith (std::initializer_list<int> targets, double amount = 1.0)
{
    OperationSettings settings;
    settings.amount = amount;

    for (const int target : targets)
        settings.targets[(size_t) target] = true;

    return settings;
}

OperationSettings allTargets (double amount = 1.0)
{
    return settingsWith ({ 0, 1, 2, 3, 4, 5, 6, 7, 8 }, amount);
}

// A typical learned input: a gentle tilt, a low-end roll-off below 40 Hz and a top roll-off above
// 14 kHz, with a bump at 300 Hz.
double musicLevel (double f)
{
    // The frequency must be above 0, as the logarithms are not finite there. At 1000 Hz the tilt
    // term is 0 and the bump has all but vanished, so the level is about -20; at 300 Hz the bump
    // adds its full 5 dB.
    double level = -20.0 - 3.0 * std::log2 (f / 1000.0) + 5.0 * std::exp (-std::pow (std::log2 (f / 300.0) / 0.5, 2.0));

    // One octave below the corner, at 20 Hz, this takes off 18 dB; at 40 Hz itself it would take
    // off 0, so the curve has no jump. The top roll-off below joins up the same way at 14 kHz.
    if (f < 40.0)
        level -= 18.0 * std::log2 (40.0 / f);

    if (f > 14000.0)
        level -= 24.0 * std::log2 (f / 14000.0);

    return level;
}

// The unused argument gives it the same signature as musicLevel, so either can be passed to
// recordsFrom.
double flatLevel (double)
{
    return -16.317;
}

// Uses EXPECT_NE because the ASSERT macros return without a value and cannot stand in a function
// that returns one. The test goes on after a failure here, so callers assert on the pointer again
// before they dereference it.
std::unique_ptr<juce::XmlElement> parsed (const juce::String& text)
{
    auto element = parseFragment (text);
    EXPECT_NE (element, nullptr) << text;
    return element;
}

// A missing attribute gives an empty string and so reads as 0. Where its presence matters, compare
// the text or ask hasAttribute.
double numberOf (const juce::XmlElement& element, juce::StringRef id)
{
    return element.getStringAttribute (id).getDoubleValue();
}

// Mixes two logarithms, as the fit parameters do: the frequency is held as log10, the Q as a
// natural logarithm. The other bands and the wide gain keep their defaults.
BandFitResult oneBandFit (double frequency, double q, double gain)
{
    BandFitResult fit;
    fit.outcome = FitOutcome::fitted;
    fit.parameters.bands[0] = { std::log10 (frequency), gain, std::log (q), BandKind::bell };
    return fit;
}
} // namespace

TEST (ResultWriters, StaticMatchOfAnInputEqualToItsReferenceWritesEveryBandOff)
{
    const auto records = recordsFrom (musicLevel, musicLevel);

    // With equal levels there is no loudness difference to make up, so the master gain has to be
    // 0.00 with the loudness match on as well as off.
    for (const bool matchLoudness : { false, true })
    {
        auto settings = allTargets();
        settings.matchLoudness = matchLoudness;
        const auto element = parsed (writeStaticMatch (records, settings, false));
        ASSERT_NE (element, nullptr);

        // Band names count from 1. The joined string is a temporary that lives until the end of
        // the full expression, so the pointer from toRawUTF8 is good for this call but must not be
        // stored.
        for (int band = 1; band <= 6; ++band)
            EXPECT_EQ (attributeOf (*element, ("bandActive_" + juce::String (band)).toRawUTF8()), "Off") << band;

        EXPECT_EQ (attributeOf (*element, "gain_master"), "0.00");
        EXPECT_EQ (attributeOf (*element, "bandGain_wide"), "0.00");
        EXPECT_EQ (attributeOf (*element, "bandDynActive_wide"), "Off");
        EXPECT_EQ (attributeOf (*element, "eqAutoGainParam"), "On");
        EXPECT_EQ (attributeOf (*element, "dryMix_master"), "0.0");
    }
}

TEST (ResultWriters, StaticMatchWithoutTargetsSwitchesEverythingOff)
{
    // Learned and reference levels differ clearly here, so the Off states come from the empty
    // target list and not from a match with nothing to do.
    const auto element = parsed (writeStaticMatch (recordsFrom (musicLevel, flatLevel), settingsWith ({}), false));
    ASSERT_NE (element, nullptr);

    for (int band = 1; band <= 6; ++band)
    {
        EXPECT_EQ (attributeOf (*element, ("bandActive_" + juce::String (band)).toRawUTF8()), "Off");
        // A band that is no target gets its Off state but no gain, whereas the wide band's gain is
        // written even so.
        EXPECT_FALSE (element->hasAttribute ("bandGain_" + juce::String (band)));
    }

    EXPECT_EQ (attributeOf (*element, "bandGain_wide"), "0.00");
    EXPECT_EQ (attributeOf (*element, "hpActive_master"), "Off");
    EXPECT_EQ (attributeOf (*element, "lpActive_master"), "Off");
}

TEST (ResultWriters, StaticMatchMovesTheLearnedShapeTowardsTheReference)
{
    // The reference lacks the learned input's 300 Hz bump: the match cuts there.
    const auto records = recordsFrom (musicLevel, [] (double f) {
        return musicLevel (f) - 5.0 * std::exp (-std::pow (std::log2 (f / 300.0) / 0.5, 2.0));
    });
    // With a single target the whole difference has to go into band 1. Reference minus learned is
    // -5 dB at 300 Hz and fades to both sides, which a bell can only follow approximately, hence
    // the wide tolerances.
    const auto element = parsed (writeStaticMatch (records, settingsWith ({ 0 }), false));
    ASSERT_NE (element, nullptr);

    EXPECT_EQ (attributeOf (*element, "bandActive_1"), "On");
    EXPECT_EQ (attributeOf (*element, "bandType_1"), "Bell");
    EXPECT_NEAR (numberOf (*element, "bandFreq_1"), 300.0, 30.0);
    EXPECT_NEAR (numberOf (*element, "bandGain_1"), -5.0, 0.75);
    EXPECT_EQ (attributeOf (*element, "bandDynActive_1"), "Off");
}

TEST (ResultWriters, ADynamicBandTakesItsTimingFromItsWidth)
{
    BandFitOptions options;
    options.targets[0] = true;
    options.dynamic = true;

    FragmentText text;
    // Calls the section writer directly with a made-up fit, so the timing depends on known numbers
    // and not on what a solver finds.
    writeBandSection (text, oneBandFit (1000.0, 1.0, -3.0), options);
    auto element = parsed (text.toString());
    ASSERT_NE (element, nullptr);
    // In milliseconds. At 1000 Hz and Q 1 the bandwidth is 1000 Hz, and 1 / (1000 / 2) is 0.002 s.
    // The wide band takes over the same timing.
    EXPECT_EQ (attributeOf (*element, "bandDynAttack_1"), "2.00");
    EXPECT_EQ (attributeOf (*element, "bandDynRelease_1"), "31.62");
    EXPECT_EQ (attributeOf (*element, "bandDynAttack_wide"), "2.00");
    EXPECT_EQ (attributeOf (*element, "bandDynRelease_wide"), "31.62");
    EXPECT_EQ (attributeOf (*element, "bandActive_1"), "On");
    // The band section leaves the dynamics switch out, even for a dynamic fit. Whole fragments do
    // carry it, as the dynamic match test shows.
    EXPECT_FALSE (element->hasAttribute ("bandDynActive_1"));
    EXPECT_FALSE (element->hasAttribute ("bandDynActive_wide"));

    // A wide band at 10 Hz: 1 / (bandwidth / 2) is 0.6 s, held at 0.5 s for the band but not for
    // the wide band.
    FragmentText low;
    writeBandSection (low, oneBandFit (10.0, 3.0, -3.0), options);
    element = parsed (low.toString());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (attributeOf (*element, "bandDynAttack_1"), "500.00");
    EXPECT_EQ (attributeOf (*element, "bandDynAttack_wide"), "600.00");
    // Twice the 600 ms that the width gives, not twice the held 500 ms of the attack.
    EXPECT_EQ (attributeOf (*element, "bandDynRelease_1"), "1200.00");
}

TEST (ResultWriters, BandSectionStatesFollowGainsAndFlags)
{
    struct Case
    {
        double gain;
        bool dynamic, zeroGains, wideTarget;
        double wideGain;
        const char* active;
        const char* gainText;
    };

    // A static band is on from a gain of about 0.05 dB in either direction: -0.04 is off, 0.05 is
    // on. At zero gain it is still on if it is dynamic or if the wide band is a target with a gain
    // that counts (1.0 does, 0.01 does not). With zeroGains the fitted -4.0 decides the state
    // while the text says 0.00. The last case makes sure that a negative zero is not written as
    // -0.00.
    const Case cases[] = {
        { -0.04, false, false, false, 0.0, "Off", "-0.04" }, { 0.05, false, false, false, 0.0, "On", "0.05" },
        { 0.0, true, false, false, 0.0, "On", "0.00" },      { -4.0, false, true, false, 0.0, "On", "0.00" },
        { 0.0, false, false, true, 1.0, "On", "0.00" },      { 0.0, false, false, true, 0.01, "Off", "0.00" },
        { -0.0, false, false, false, 0.0, "Off", "0.00" },
    };

    for (const auto& c : cases)
    {
        BandFitOptions options;
        options.targets[0] = true;
        options.targets[wideBand] = c.wideTarget;
        options.dynamic = c.dynamic;
        options.zeroGains = c.zeroGains;
        auto fit = oneBandFit (500.0, 1.0, c.gain);
        fit.parameters.wideGain = c.wideGain;

        FragmentText text;
        writeBandSection (text, fit, options);
        const auto element = parsed (text.toString());
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (attributeOf (*element, "bandActive_1"), c.active) << c.gain;
        EXPECT_EQ (attributeOf (*element, "bandGain_1"), c.gainText) << c.gain;
        // Band 2 is no target in any of the cases, so neither the dynamic flag nor the wide gain
        // may switch it on.
        EXPECT_EQ (attributeOf (*element, "bandActive_2"), "Off");
    }
}

TEST (ResultWriters, DynamicMatchThresholdsAreNeverAboveZero)
{
    // The flag marks a pink noise reference. The other inputs are a reference 6 dB louder, a
    // learned input 30 dB quieter, which asks for a large lift, and a reference with twice the
    // tilt.
    const std::pair<BandRecords, bool> inputs[] = {
        { recordsFrom (musicLevel, flatLevel), true },
        { recordsFrom (musicLevel, [] (double f) { return musicLevel (f) + 6.0; }), false },
        { recordsFrom ([] (double f) { return musicLevel (f) - 30.0; }, musicLevel), false },
        { recordsFrom (musicLevel, [] (double f) { return -10.0 - 6.0 * std::log2 (f / 1000.0); }), false },
    };

    // The negative amount turns the match round, so cuts and boosts swap while the limits on
    // threshold and ratio must still hold.
    for (const double amount : { 1.0, 0.5, -0.7 })
    {
        for (const auto& [records, pink] : inputs)
        {
            const auto element = parsed (writeDynamicMatch (records, allTargets (amount), pink));
            ASSERT_NE (element, nullptr);
            expectFiniteNumbers (*element);

            for (const juce::String suffix : { "1", "2", "3", "4", "5", "6", "wide" })
            {
                EXPECT_LE (numberOf (*element, ("bandDynThreshold_" + suffix).toRawUTF8()), 0.0);
                const double ratio = numberOf (*element, ("bandDynRatio_" + suffix).toRawUTF8());
                // Exactly 1 is the neutral ratio, which the next test provokes on purpose; it lies
                // within the range as well and is named for clarity of intent.
                EXPECT_TRUE (ratio == 1.0 || (ratio >= 0.5 && ratio <= 10.9)) << ratio;
                EXPECT_EQ (attributeOf (*element, ("bandDynActive_" + suffix).toRawUTF8()), "On");
            }

            EXPECT_EQ (attributeOf (*element, "sidechainModeParam"), "Int SC (Flat)");
            EXPECT_EQ (attributeOf (*element, "filterModeParam"), "Surgical");
            EXPECT_EQ (attributeOf (*element, "bandDynSplit_1"), "On");
            EXPECT_EQ (attributeOf (*element, "bandSCType_1"), "Linked");
            EXPECT_EQ (attributeOf (*element, "bandDynDirection_1"), "Above T");
        }
    }
}

TEST (ResultWriters, DynamicMatchFallsBackToANeutralRatioWhereTheLevelsGiveNone)
{
    // Gated, average and percentile level equal everywhere, the reference's too: the wanted loud
    // level equals the average one, and the ratio's divisor is zero.
    BandRecords records;

    // The learned levels still change with frequency while the reference stays at -20, so there is
    // a spectral difference to match. What is missing is the spread between average and loud
    // levels at each frequency.
    for (const double f : bandFrequencies())
        records.push_back ({ f, musicLevel (f), musicLevel (f), musicLevel (f), -20.0, -20.0, -20.0 });

    const auto element = parsed (writeDynamicMatch (records, allTargets(), false));
    ASSERT_NE (element, nullptr);
    expectFiniteNumbers (*element);

    for (const juce::String suffix : { "1", "2", "3", "4", "5", "6", "wide" })
    {
        EXPECT_EQ (attributeOf (*element, ("bandDynRatio_" + suffix).toRawUTF8()), "1.00") << suffix;
        EXPECT_EQ (attributeOf (*element, ("bandDynThreshold_" + suffix).toRawUTF8()), "0.00") << suffix;
    }
}

TEST (ResultWriters, OneResonanceBecomesOneBellCuttingItsProminence)
{
    BandRecords records;
    const auto frequencies = bandFrequencies();

    for (size_t k = 0; k < frequencies.size(); ++k)
    {
        // Raising one of 49 records by 6 dB lifts the mean by 6 / 49, so the peak stands about
        // 5.88 dB above it. A quarter of that is a cut of about 1.47 dB.
        const double level = k == 30 ? -14.0 : -20.0;
        records.push_back ({ frequencies[k], level, level, level, 0.0, 0.0, 0.0 });
    }

    // The flag comes before the settings here and asks for the dynamic form; the match and
    // generate writers take their flag after the settings.
    const auto element = parsed (writeDeresonate (records, false, settingsWith ({ 0, 1, 2, 3, 4, 5 }, 0.25)));
    ASSERT_NE (element, nullptr);

    const double prominence = 6.0 - 6.0 / 49.0;
    EXPECT_EQ (attributeOf (*element, "bandActive_1"), "On");
    EXPECT_EQ (attributeOf (*element, "bandType_1"), "Bell");
    EXPECT_EQ (attributeOf (*element, "bandQ_1"), "3.50");
    EXPECT_EQ (attributeOf (*element, "bandFreq_1"), *formatNumber (frequencies[30]));
    EXPECT_EQ (attributeOf (*element, "bandGain_1"), *formatNumber (-prominence * 0.25));
    EXPECT_EQ (attributeOf (*element, "bandDynActive_1"), "Off");

    for (int band = 2; band <= 6; ++band)
        EXPECT_EQ (attributeOf (*element, ("bandActive_" + juce::String (band)).toRawUTF8()), "Off");

    // Deresonate writes these two with one decimal, the match writers with two, and the comparison
    // is by text.
    EXPECT_EQ (attributeOf (*element, "bandGain_wide"), "0.0");
    EXPECT_EQ (attributeOf (*element, "gain_master"), "0.0");
    EXPECT_FALSE (element->hasAttribute ("sidechainModeParam"));
}

TEST (ResultWriters, StaticDeresonateAtAmountZeroWritesTheBandsFoundNeutralAndOff)
{
    const auto records =
        recordsFrom ([] (double f) { return musicLevel (f) + 4.0 * std::sin (std::log2 (f) * 5.0); }, flatLevel);
    const auto element = parsed (writeDeresonate (records, false, settingsWith ({ 0, 1, 2 }, 0.0)));
    ASSERT_NE (element, nullptr);

    for (int band = 1; band <= 3; ++band)
    {
        const auto n = juce::String (band);
        // The gain is minus prominence times 0, so this also covers a negative zero, which must
        // lose its sign in the text. The band found keeps its type although it is off.
        EXPECT_EQ (attributeOf (*element, ("bandGain_" + n).toRawUTF8()), "0.00");
        EXPECT_EQ (attributeOf (*element, ("bandActive_" + n).toRawUTF8()), "Off");
        EXPECT_EQ (attributeOf (*element, ("bandType_" + n).toRawUTF8()), "Bell");
    }
}

TEST (ResultWriters, DynamicDeresonateSetsDetectorsAtTheResonances)
{
    const auto records =
        recordsFrom ([] (double f) { return musicLevel (f) + 4.0 * std::sin (std::log2 (f) * 5.0); }, flatLevel);
    const auto element = parsed (writeDeresonate (records, true, settingsWith ({ 0, 1, 2 }, 0.5)));
    ASSERT_NE (element, nullptr);
    expectFiniteNumbers (*element);

    for (int band = 1; band <= 3; ++band)
    {
        const auto n = juce::String (band);
        const auto id = [&n] (const char* stem) { return juce::String (stem) + "_" + n; };
        EXPECT_EQ (attributeOf (*element, id ("bandActive")), "On");
        // The cut comes from the ratio and the threshold, so the static gain stays at zero and the
        // band is on all the same.
        EXPECT_EQ (attributeOf (*element, id ("bandGain")), "0.0");
        EXPECT_EQ (attributeOf (*element, id ("bandDynRatio")), "6.00");
        EXPECT_EQ (attributeOf (*element, id ("bandSCType")), "Unlinked");
        // The detector listens at the resonance itself: it is unlinked from the band but set to
        // the same frequency, and the two texts must be identical.
        EXPECT_EQ (attributeOf (*element, id ("bandSCFreq")), attributeOf (*element, id ("bandFreq")));
        EXPECT_LE (numberOf (*element, id ("bandDynThreshold")), 0.0);
        EXPECT_EQ (attributeOf (*element, id ("bandDynActive")), "On");

        const double frequency = numberOf (*element, id ("bandFreq"));
        // The attack is one period of the band's frequency, held between 0.1 and 500 ms and
        // written in milliseconds. A band at 200 Hz gives 1 / 200 = 0.005 s, so 5 ms.
        EXPECT_EQ (attributeOf (*element, id ("bandDynAttack")),
                   *formatNumber (std::clamp (1.0 / frequency, 0.0001, 0.5) * 1000.0));
    }

    EXPECT_EQ (attributeOf (*element, "sidechainModeParam"), "Int SC (Flat)");
    EXPECT_EQ (attributeOf (*element, "filterModeParam"), "Musical");
}

TEST (ResultWriters, GenerateStartingPointWritesEveryEnabledBandOnAtZeroWithDynamicsOff)
{
    const auto records = recordsFrom (musicLevel, flatLevel);

    // The multiband flag may change nothing but the dynamics switches: ratio, threshold and the
    // zero gains are written either way, ready for the dynamics to be turned on.
    for (const bool multiband : { false, true })
    {
        const auto element = parsed (writeGenerate (records, settingsWith ({ 0, 1, 2, 4, 6, 7 }), multiband));
        ASSERT_NE (element, nullptr);
        expectFiniteNumbers (*element);
        const char* const dynamics = multiband ? "On" : "Off";

        // The numbers of targets 0, 1, 2 and 4. Targets 3 and 5 are left out, so bands 4 and 6
        // must be off.
        for (const int band : { 1, 2, 3, 5 })
        {
            const auto n = juce::String (band);
            EXPECT_EQ (attributeOf (*element, ("bandActive_" + n).toRawUTF8()), "On");
            EXPECT_EQ (attributeOf (*element, ("bandGain_" + n).toRawUTF8()), "0.00");
            EXPECT_EQ (attributeOf (*element, ("bandDynActive_" + n).toRawUTF8()), dynamics);
            EXPECT_EQ (attributeOf (*element, ("bandDynRatio_" + n).toRawUTF8()), "2.00");
            EXPECT_LE (numberOf (*element, ("bandDynThreshold_" + n).toRawUTF8()), 0.0);
        }

        EXPECT_EQ (attributeOf (*element, "bandActive_4"), "Off");
        EXPECT_EQ (attributeOf (*element, "bandActive_6"), "Off");
        EXPECT_EQ (attributeOf (*element, "bandDynActive_wide"), dynamics);
        EXPECT_EQ (attributeOf (*element, "bandGain_wide"), "0.00");
        EXPECT_EQ (attributeOf (*element, "hpActive_master"), "On");
        EXPECT_GE (numberOf (*element, "hpFreq_master"), 10.0);
        // A low-pass that is no target is left out altogether here, while the static match writes
        // it as Off.
        EXPECT_FALSE (element->hasAttribute ("lpActive_master"));

        // Generated bands keep apart.
        std::vector<double> logs;

        for (const int band : { 1, 2, 3, 5 })
            logs.push_back (std::log10 (numberOf (*element, ("bandFreq_" + juce::String (band)).toRawUTF8())));

        // Compares all pairs, as the bands need not be in frequency order. A distance of 0.1126 in
        // log10 is a factor of about 1.296, so a band at 1000 Hz keeps others out up to about 1296
        // Hz. The slack covers rounding: 0.005 Hz at 100 Hz shifts the logarithm by about 0.00002.
        for (size_t a = 0; a < logs.size(); ++a)
            for (size_t b = a + 1; b < logs.size(); ++b)
                EXPECT_GE (std::abs (logs[a] - logs[b]), 0.1126 - 0.0001); // texts hold two decimals
    }
}

TEST (ResultWriters, AutoCutFiltersWithOnlyTheLowPassSwitchTheHighPassOff)
{
    Curve curve;

    for (const auto& record : recordsFrom (musicLevel, flatLevel))
        curve.push_back ({ record.frequency, record.learnedGated });

    const auto element = parsed (writeAutoCutFilters (curve, settingsWith ({ 8 }), true));
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (attributeOf (*element, "hpActive_master"), "Off");
    EXPECT_EQ (attributeOf (*element, "lpActive_master"), "On");
    // Both switches plus the low-pass frequency and type. The high-pass writes no more than its
    // switch when it is off, and no band attributes are added.
    EXPECT_EQ (element->getNumAttributes(), 4);

    // Gentle: an octave above the fit, and one of the four gentler slopes.
    const auto fit = fitCutFilters (curve, false);
    // The fit's flag runs the other way round from the writer's: false asks the fit for gentle
    // slopes, true asks the writer for gentle filters. A fit at 14 kHz would be written as 28 kHz,
    // one at 25 kHz would be held at 40 kHz.
    EXPECT_EQ (attributeOf (*element, "lpFreq_master"), *formatNumber (std::min (fit.lowPassFrequency * 2.0, 40000.0)));
    EXPECT_EQ (attributeOf (*element, "lpType_master"), cutSlopeName (fit.lowPassSlope));
}

TEST (ResultWriters, MatchCutFiltersFollowTheReferenceAndAreGentleBelowAnAmountOf09)
{
    // The learned input is flat, so the roll-offs that the cut filters follow can come from the
    // reference alone.
    const auto records = recordsFrom (flatLevel, musicLevel);
    Curve reference;

    for (const auto& record : records)
        reference.push_back ({ record.frequency, record.referenceGated });

    for (const double amount : { 1.0, 0.5 })
    {
        const bool gentle = amount < 0.9;
        // Has to be fitted with the flag that the writer derives from the amount, since it changes
        // which slopes are open to the fit and with them the result.
        const auto fit = fitCutFilters (reference, ! gentle);
        const auto element = parsed (writeStaticMatch (records, settingsWith ({ 7, 8 }, amount), false));
        ASSERT_NE (element, nullptr);

        EXPECT_EQ (attributeOf (*element, "hpActive_master"), "On");
        EXPECT_EQ (attributeOf (*element, "hpType_master"), cutSlopeName (fit.highPassSlope));
        // Gentle moves both filters an octave outwards, away from the music: a high-pass fitted at
        // 40 Hz goes to 20 Hz, and one at 16 Hz would stop at 10 Hz instead of 8.
        EXPECT_EQ (attributeOf (*element, "hpFreq_master"),
                   *formatNumber (std::max (fit.highPassFrequency * (gentle ? 0.5 : 1.0), 10.0)));
        EXPECT_EQ (attributeOf (*element, "lpFreq_master"),
                   *formatNumber (std::min (fit.lowPassFrequency * (gentle ? 2.0 : 1.0), 40000.0)));
    }
}

TEST (ResultWriters, AboveTheUsableRangeThePinkNoiseMatchTakesTheInputToRiseBySixDecibelsPerOctave)
{
    auto records = recordsFrom (musicLevel, flatLevel);
    // The reshaping works in place, so the copy keeps the levels to compare with. The anchor below
    // points into this copy, which stays unchanged.
    const auto original = records;
    const double high = 12000.0;
    reshapeAboveUsableRange (records, high);

    const BandRecord* anchor = nullptr;

    // Relies on records in rising frequency order: the last one that passes is the highest at or
    // below the limit.
    for (const auto& record : original)
        if (record.frequency <= high)
            anchor = &record;

    ASSERT_NE (anchor, nullptr);

    for (size_t k = 0; k < records.size(); ++k)
    {
        const auto& r = records[k];

        if (r.frequency <= high)
        {
            // Records up to and including the limit must be untouched, hence the exact comparison
            // instead of a tolerance.
            EXPECT_EQ (r.learnedGated, original[k].learnedGated);
            continue;
        }

        // Each of the three learned levels rises from its own value at the anchor, so the
        // distances between them are kept. At twice the anchor's frequency the rise is 6 dB, at
        // 1.5 times about 3.5 dB.
        const double rise = 6.0 * std::log2 (r.frequency / anchor->frequency);
        EXPECT_NEAR (r.learnedAverage, anchor->learnedAverage + rise, 1e-9);
        EXPECT_NEAR (r.learnedGated, anchor->learnedGated + rise, 1e-9);
        EXPECT_NEAR (r.learnedPercentile, anchor->learnedPercentile + rise, 1e-9);
        EXPECT_EQ (r.referenceGated, original[k].referenceGated);
    }
}

TEST (ResultWriters, APinkNoiseMatchDoesNotBoostWhereTheInputHasNothing)
{
    // The learned input stops at 14 kHz; against flat pink noise a plain match would lift the
    // top. The shelf or bell at the top may not boost above the usable range.
    const auto records = recordsFrom (musicLevel, flatLevel);
    const auto usable = usableRangeOfRecords (records);
    const auto element = parsed (writeStaticMatch (records, settingsWith ({ 0, 1, 2, 3, 4, 5 }), true));
    ASSERT_NE (element, nullptr);

    for (int band = 1; band <= 6; ++band)
    {
        const auto n = juce::String (band);

        // Bands at or below the top of the usable range may boost, as there is input to lift
        // there.
        if (numberOf (*element, ("bandFreq_" + n).toRawUTF8()) > usable.high)
        {
            EXPECT_LE (numberOf (*element, ("bandGain_" + n).toRawUTF8()), 0.0) << band;
        }
    }
}

TEST (ResultWriters, ShortCurvesWriteNothingOrAWholeFragment)
{
    const auto records = recordsFrom (musicLevel, flatLevel);

    // FROM above TO trims the target to nothing.
    auto settings = allTargets();
    // The lower limit lies above the upper one, so no record can be within both.
    settings.lowestFrequency = 5000.0;
    settings.highestFrequency = 1000.0;
    EXPECT_TRUE (writeStaticMatch (records, settings, false).isEmpty());
    EXPECT_TRUE (writeDynamicMatch (records, settings, false).isEmpty());
    EXPECT_TRUE (writeGenerate (records, settings, false).isEmpty());

    // FROM close to TO: two or three points for six bands.
    settings.lowestFrequency = 1000.0;
    // A narrow range is no reason to write nothing: each writer must still give a whole fragment,
    // with numbers that stay finite although there are fewer points than parameters to fit.
    settings.highestFrequency = 1500.0;

    for (const auto& text : { writeStaticMatch (records, settings, false), writeDynamicMatch (records, settings, true),
                              writeGenerate (records, settings, true) })
    {
        const auto element = parsed (text);
        ASSERT_NE (element, nullptr);
        expectFiniteNumbers (*element);
    }

    // Fewer than two records.
    const BandRecords one (records.begin(), records.begin() + 1);
    EXPECT_TRUE (writeStaticMatch (one, allTargets(), false).isEmpty());
    EXPECT_TRUE (writeDeresonate (one, true, allTargets()).isEmpty());
    EXPECT_TRUE (writeAutoCutFilters ({ { 100.0, 0.0 } }, allTargets(), true).isEmpty());
}

TEST (ResultWriters, AStopAskedForWritesNothing)
{
    const auto settings = allTargets (0.5);
    // Says stop from the first time it is asked, so the writers must drop their work and return an
    // empty string, not a fragment written halfway.
    const StopCheck stop = [] { return true; };
    const auto records = recordsFrom (musicLevel, flatLevel);

    EXPECT_TRUE (writeStaticMatch (records, settings, false, stop).isEmpty());
    EXPECT_TRUE (writeDynamicMatch (records, settings, false, stop).isEmpty());
    EXPECT_TRUE (writeGenerate (records, settings, false, stop).isEmpty());
    // The same call with a check that lets it run on. It shows that the empty results above come
    // from the stop and not from the records or settings.
    EXPECT_FALSE (writeStaticMatch (records, settings, false, [] { return false; }).isEmpty());
}

TEST (ResultWriters, AwkwardRecordsAndAmountsGiveFragmentsWithFiniteNumbersUnderADecimalCommaLocale)
{
    // Must stand before the first writer call and live to the end of the test. Under such a locale
    // the C formatting functions print 1,50 for 1.5, which would spoil the fragment.
    const ScopedDecimalCommaLocale locale;
    const auto frequencies = bandFrequencies();

    BandRecords fromZeroHertz = recordsFrom (musicLevel, flatLevel);
    // Only the frequency is replaced, after the levels were computed, because musicLevel gives no
    // finite level at 0 Hz. What is tested is the writers' own use of log (0).
    fromZeroHertz.front().frequency = 0.0;

    BandRecords silent, oneFrequency;

    for (const double f : frequencies)
    {
        // Learned and reference levels are equal and have no spread, so differences that a writer
        // might divide by are zero.
        silent.push_back ({ f, -200.0, -200.0, -200.0, -200.0, -200.0, -200.0 });
        const double l = musicLevel (f);
        // All frequencies coincide, so widths and slopes over frequency have nothing to divide by,
        // while the learned levels still differ among themselves.
        oneFrequency.push_back ({ 1000.0, l, l - 3.0, l + 6.0, -16.317, -16.317, -16.317 });
    }

    const std::pair<const char*, BandRecords> inputs[] = { { "from 0 Hz", fromZeroHertz },
                                                           { "all -200 dB", silent },
                                                           { "all at 1000 Hz", oneFrequency } };

    for (const auto& [name, records] : inputs)
    {
        Curve curve;

        for (const auto& record : records)
            curve.push_back ({ record.frequency, record.learnedGated });

        for (const double amount : { -1.0, 0.0, 1.0 })
        {
            auto settings = allTargets (amount);
            settings.matchLoudness = true;

            const juce::String texts[] = {
                writeStaticMatch (records, settings, false),  writeStaticMatch (records, settings, true),
                writeDynamicMatch (records, settings, false), writeDynamicMatch (records, settings, true),
                writeDeresonate (records, false, settings),   writeDeresonate (records, true, settings),
                writeGenerate (records, settings, false),     writeGenerate (records, settings, true),
                writeAutoCutFilters (curve, settings, true),
            };

            // Nine texts for each of three inputs and three amounts, 81 in all. None may be empty:
            // even these records have to give a whole fragment.
            for (const auto& text : texts)
            {
                const auto element = parsed (text);
                ASSERT_NE (element, nullptr) << name << " at " << amount;
                EXPECT_FALSE (text.contains (",")) << text;
                expectFiniteNumbers (*element);
            }
        }
    }

    // Placed last because GTEST_SKIP leaves the test at once. Without the locale the checks above
    // have run under the usual decimal point, and the skip reports that the comma case was not
    // covered.
    if (! locale.isSwitched())
        GTEST_SKIP() << "no de_DE.UTF-8 locale installed; the fragments were still checked";
}
