/*
 * Renders the whole EQ display with made-up curves and handles at each interface scale and writes
 * the pictures to files. Curves computes every data set once from simple bell, shelf and cut
 * formulas; the test then feeds them to a fresh fixture for each scale, refreshes it and takes the
 * snapshot. The picture is read back from its file, and a few checks on its size and pixels catch
 * a blank or badly coloured result.
 */
#include "tests/gui/editor/display/DisplayTestSupport.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// Pictures of the EQ display with curves, handles, highlights and every layer filled with
// made-up data, at the three interface scales, for people to look at in test-artefacts/.
namespace
{
// A bell in dB: a smooth bump over log frequency.
double bell (double hz, double centre, double gainDb, double octaves)
{
    // The distance is measured in units of the given width, so the gain falls to about 37 % (1/e)
    // at that many octaves from the centre.
    const double distance = std::log2 (hz / centre) / octaves;
    return gainDb * std::exp (-distance * distance);
}

// A shelf in dB: a smooth step over log frequency.
double shelf (double hz, double corner, double gainDb, bool high)
{
    // At the corner the step is 0.5, half the gain; one octave above it is about 0.88. The low
    // shelf uses the remainder, so it fades out where the high one rises.
    const double x = std::log2 (hz / corner) * 2.0;
    const double step = 1.0 / (1.0 + std::exp (-x));
    return gainDb * (high ? step : 1.0 - step);
}

double cut (double hz, double corner, double dbPerOctave, bool high)
{
    const double octaves = std::log2 (hz / corner);
    // Positive values lie on the side being removed: below the corner when high is set, above it
    // otherwise.
    const double beyond = high ? -octaves : octaves;
    // Both branches give -3 dB at the corner, so the curve has no jump. With 12 dB per octave, one
    // octave beyond the corner gives -15 dB, and one octave inside only about -0.15 dB.
    return beyond > 0.0 ? -dbPerOctave * beyond - 3.0 : -3.0 * std::exp (3.0 * beyond);
}

struct Curves
{
    Curves()
    {
        // The points run from 10 Hz to 40 kHz in equal ratios. The setters for these curves take
        // no count, so the vectors are filled to exactly displayPoints; the analyser data below
        // does the same with analyserPoints.
        for (int i = 0; i < VeskDisplay::displayPoints; ++i)
        {
            const double hz = 10.0 * std::pow (4000.0, i / (VeskDisplay::displayPoints - 1.0));
            display.push_back (hz);
            const double base = shelf (hz, 90.0, 4.0, false) + bell (hz, 380.0, -5.0, 0.7) + bell (hz, 2800.0, 3.0, 1.2)
                                + shelf (hz, 9000.0, 2.5, true) + cut (hz, 28.0, 12.0, true)
                                + cut (hz, 19000.0, 24.0, false);
            staticDb.push_back (base);
            // The dynamic response differs from the static one only around 380 and 2800 Hz, which
            // is where a fill between the two can be seen.
            dynamicDb.push_back (base + bell (hz, 380.0, -4.0, 0.6) + bell (hz, 2800.0, 1.5, 1.0));
            thresholdDb.push_back (-18.0 + bell (hz, 380.0, -10.0, 0.8) + bell (hz, 2800.0, 8.0, 1.0));
        }

        // A fixed seed keeps the noise the same from run to run with one standard library, so
        // pictures can be compared.
        std::mt19937 random (7);
        std::normal_distribution<double> noise (0.0, 1.6);
        double wander = 0.0;

        for (int i = 0; i < VeskDisplay::analyserPoints; ++i)
        {
            const double hz = 9.0 * std::pow (44000.0 / 9.0, i / (VeskDisplay::analyserPoints - 1.0));
            analyserHz.push_back (hz);
            // Each point keeps 80 % of the previous deviation, so the trace wanders like a
            // spectrum instead of jumping independently at every point.
            wander = 0.8 * wander + noise (random);
            // The level falls 4.5 dB per octave, with an extra 12 dB per octave below 40 Hz that
            // starts from zero and so leaves no step.
            const double pink = -22.0 - 4.5 * std::log2 (hz / 100.0) - (hz < 40.0 ? 12.0 * std::log2 (40.0 / hz) : 0.0);
            analyserDb.push_back (pink + bell (hz, 120.0, 8.0, 0.5) + bell (hz, 3200.0, 5.0, 0.4) + wander);
        }

        // The 49 points cover 20 Hz to 20 kHz, 16 steps per decade. The same number is passed to
        // the display along with these vectors and has to change with it.
        for (int i = 0; i < 49; ++i)
        {
            const double hz = 20.0 * std::pow (1000.0, i / 48.0);
            bandHz.push_back (hz);
            referenceDb.push_back (-26.0 - 3.5 * std::log2 (hz / 100.0));
            learnedDb.push_back (-24.0 - 4.0 * std::log2 (hz / 100.0) + bell (hz, 120.0, 7.0, 0.6)
                                 + bell (hz, 3200.0, 4.0, 0.5));
        }
    }

    std::vector<double> display, staticDb, dynamicDb, thresholdDb;
    std::vector<double> analyserHz, analyserDb;
    std::vector<double> bandHz, referenceDb, learnedDb;
};

// Normalised frequency on the display's handle axis (the frequency parameter's scale).
float normalisedFrequency (float hz)
{
    // 10 Hz gives 0 and 40 kHz gives 1; 380 Hz gives about 0.44.
    return std::log (hz / 10.0f) / std::log (40000.0f / 10.0f);
}

float normalisedGain (float db)
{
    // The range is -18 to +18 dB with 0 dB in the middle, so +4 dB gives about 0.61.
    return 0.5f + db / 36.0f;
}

TEST (DisplaySnapshots, TheDisplayWithEveryLayer)
{
    const Curves curves;

    for (const float s : kzvtest::interfaceScales)
    {
        displaytest::DisplayFixture f (s);
        auto& d = f.display;

        // Handles count from 0, so band II is handle 1. Frequencies and gains repeat those of the
        // static curve's formulas, which puts the handles near its bumps and shelves.
        const struct
        {
            int handle;
            float hz, db;
            int type;
        } bands[] = { { 0, 90.0f, 4.0f, 0 },   { 1, 380.0f, -5.0f, 1 }, { 2, 2800.0f, 3.0f, 1 },
                      { 3, 9000.0f, 2.5f, 2 }, { 6, 28.0f, 0.0f, 3 },   { 7, 19000.0f, 0.0f, 1 } };

        for (const auto& band : bands)
        {
            d.setHandleActive (true, band.handle, false);
            d.setHandleFrequency (normalisedFrequency (band.hz), band.handle, false);
            d.setHandleGain (normalisedGain (band.db), band.handle, false);
            d.setHandleType (band.type, band.handle, false);
        }

        // Band II compresses on its own side chain and is selected; band III follows the wide band.
        d.setHandleDynamicsState (1, 1);
        d.setHandleSplit (true, 1);
        // 0.8 lies above the up threshold of about 0.349, and the 0.1 given to handle 8 below the
        // down threshold of about 0.316, so the picture shows both directions.
        d.setHandleRatio (0.8f, 1);
        d.setHandleDynamicsState (1, 2);
        d.setHandleRatio (0.1f, 8);
        d.setHandleSelected (true, 1, false);
        d.setFilterRange (380.0f / 1.9f, 380.0f * 1.9f, 1);
        d.setDetectorRange (380.0f / 1.6f, 380.0f * 1.6f, 1);
        d.setHandleGain (normalisedGain (-1.5f), 8, false);

        d.setStaticResponse (curves.display.data(), curves.staticDb.data());
        d.setDynamicResponse (curves.display.data(), curves.dynamicDb.data());
        d.setThresholdCurve (curves.display.data(), curves.thresholdDb.data());
        d.setAnalyserCurve (curves.analyserHz.data(), curves.analyserDb.data());
        d.setReferenceCurve (curves.bandHz.data(), curves.referenceDb.data(), 49);
        d.setLearnedInputCurve (curves.bandHz.data(), curves.learnedDb.data(), 49);
        d.refresh();

        // The checks use the picture read back from the file, so they also cover the writing.
        const auto picture = kzvtest::snapshotOf (d);
        const auto file = kzvtest::writeSnapshot (picture, "eq_display", s);
        const auto stored = kzvtest::readSnapshot (file);
        ASSERT_TRUE (stored.isValid());
        EXPECT_EQ (stored.getBounds(), displaytest::displayBounds (s));

        // The fill between the static and the dynamic response is yellow where band II compresses:
        // between -2.4 and -3.8 dB at 250 Hz, beside the band's handle.
        const auto G = d.getGraphArea();
        // The graph's axis is logarithmic from 9 Hz to 44 kHz, which puts 250 Hz at about 39 % of
        // its width. The height below is 3.1 dB under the centre line, with half the graph
        // standing for 12 dB.
        const auto at250 = G.getX() + G.getWidth() * std::log10 (250.0f / 9.0f) / std::log10 (44000.0f / 9.0f);
        const auto gainChange =
            stored.getPixelAt ((int) at250, (int) (G.getCentreY() + 3.1f / 12.0f * G.getHeight() / 2.0f));
        EXPECT_GT (gainChange.getRed(), gainChange.getBlue() + 30) << s;

        // The background outside the graph is black.
        const auto corner = stored.getPixelAt (2, 2);
        EXPECT_LT (corner.getBrightness(), 0.05f);
    }
}
} // namespace
