// The engine's null check: renders every engine case (bench/EngineCases.h) at every quality
// mode and at 44.1, 96 and 192 kHz, and either writes the renders to a folder or compares them
// with the renders a folder holds (written by another build, usually that of the code before a
// change that must not change the sound):
//
//   engine_null write <folder>
//   engine_null compare <folder> [tolerance]
//
// A render is the output audio of a 0.3 s programme in 32-frame blocks, followed by the meter
// readings after every block (detector level and gain change of the six bands and the wide
// band, the loudness-match gain) and the reported latency. The comparison passes when, in
// every case, no output sample differs from the reference by more than the tolerance (default
// 1e-9) times the reference's peak, and no reading (all in dB) by more than the gain ratio
// 1 + tolerance, 20 log10 (1 + tolerance) dB; the readings' differences print in dB. It prints the largest difference of each case and whether the case is
// bit-exact, and exits with 1 when a case fails or a reference is missing.

#include "bench/EngineCases.h"
#include "dsp/engine/EngineFront.h"
#include "platform/ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int blockSize = 32;
constexpr double programmeSeconds = 0.3;
constexpr double rates[] = { 44100.0, 96000.0, 192000.0 };
constexpr int qualityCount = 5;
constexpr int readingsPerBlock = 2 * bandSlotCount + 1;

struct Render
{
    std::vector<double> audio;    // interleaved left and right
    std::vector<double> readings; // readingsPerBlock per block, then the latency
};

std::string caseName (int configuration, int quality, double rate)
{
    return "C" + std::to_string (configuration) + "-q" + std::to_string (quality) + "-" + std::to_string ((int) rate);
}

Render render (int configuration, int quality, double rate)
{
    const int length = (int) (programmeSeconds * rate) / blockSize * blockSize;
    const auto main = bench::programme (1, length);
    const auto sidechain = bench::programme (2, length);

    auto front = std::make_unique<EngineFront>();
    front->setQualityMode ((QualityMode) quality);
    front->prepare (rate);
    bench::configure (*front, configuration, rate);
    front->reset();

    Render result;
    result.audio.reserve ((size_t) length * 2);
    result.readings.reserve ((size_t) (length / blockSize * readingsPerBlock + 1));

    const auto channelMode = bench::channelModeOf (configuration);
    const auto analyserMode = bench::analyserModeOf (configuration);
    const platform::ScopedFlushDenormals flushDenormals;
    StereoBlock block, side;

    for (int start = 0; start < length; start += blockSize)
    {
        block.count = side.count = blockSize;
        bench::changeAt (*front, configuration, start, length, rate);

        for (int i = 0; i < blockSize; ++i)
        {
            block[i] = main[(size_t) (start + i)];
            side[i] = sidechain[(size_t) (start + i)];
        }

        front->processBlock (block, side, bench::hostBypassAt (configuration, start, length), analyserMode,
                             channelMode);

        for (int i = 0; i < blockSize; ++i)
        {
            result.audio.push_back (block[i][0]);
            result.audio.push_back (block[i][1]);
        }

        for (int band = 0; band < bandSlotCount; ++band)
        {
            result.readings.push_back (front->getBandDetectorLevel (band));
            result.readings.push_back (front->getBandGainChange (band));
        }

        result.readings.push_back (front->getLoudnessMatchDb());
    }

    result.readings.push_back (front->getLatencySamples());
    return result;
}

bool writeFile (const std::string& path, const Render& r)
{
    std::ofstream out (path, std::ios::binary);
    const double sizes[] = { (double) r.audio.size(), (double) r.readings.size() };
    out.write (reinterpret_cast<const char*> (sizes), sizeof (sizes));
    out.write (reinterpret_cast<const char*> (r.audio.data()), (std::streamsize) (r.audio.size() * sizeof (double)));
    out.write (reinterpret_cast<const char*> (r.readings.data()),
               (std::streamsize) (r.readings.size() * sizeof (double)));
    return (bool) out;
}

bool readFile (const std::string& path, Render& r)
{
    std::ifstream in (path, std::ios::binary);
    double sizes[2] {};

    if (! in.read (reinterpret_cast<char*> (sizes), sizeof (sizes)) || sizes[0] < 0.0 || sizes[0] > 1.0e8
        || sizes[1] < 0.0 || sizes[1] > 1.0e8)
        return false;

    r.audio.resize ((size_t) sizes[0]);
    r.readings.resize ((size_t) sizes[1]);
    in.read (reinterpret_cast<char*> (r.audio.data()), (std::streamsize) (r.audio.size() * sizeof (double)));
    in.read (reinterpret_cast<char*> (r.readings.data()), (std::streamsize) (r.readings.size() * sizeof (double)));
    return (bool) in;
}

// The largest difference relative to the reference's peak (audio), and in dB (readings);
// infinity when the sizes differ or a value is not a number where the other is.
struct Difference
{
    double audio = 0.0;
    double readings = 0.0;
    bool bitExact = true;
};

Difference compare (const Render& reference, const Render& actual)
{
    Difference d;

    if (reference.audio.size() != actual.audio.size() || reference.readings.size() != actual.readings.size())
        return { HUGE_VAL, HUGE_VAL, false };

    double peak = 0.0;

    for (double v : reference.audio)
        peak = std::max (peak, std::abs (v));

    const auto differenceOf = [&d] (double a, double b, double scale) {
        if (a == b || (std::isnan (a) && std::isnan (b)))
            return 0.0;

        d.bitExact = false;
        const double difference = std::abs (a - b) / scale;
        return std::isnan (difference) ? HUGE_VAL : difference;
    };

    for (size_t i = 0; i < reference.audio.size(); ++i)
        d.audio = std::max (d.audio, differenceOf (reference.audio[i], actual.audio[i], peak > 0.0 ? peak : 1.0));

    for (size_t i = 0; i < reference.readings.size(); ++i)
        d.readings = std::max (d.readings, differenceOf (reference.readings[i], actual.readings[i], 1.0));

    return d;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";

    if (argc < 3 || (mode != "write" && mode != "compare"))
    {
        std::fprintf (stderr, "usage: %s write <folder> | compare <folder> [tolerance]\n", argv[0]);
        return 2;
    }

    const std::string folder = argv[2];
    const double tolerance = argc > 3 ? std::atof (argv[3]) : 1.0e-9;
    int failures = 0, bitExact = 0, cases = 0;

    for (int configuration = 0; configuration < bench::engineCaseCount; ++configuration)
    {
        for (int quality = 0; quality < qualityCount; ++quality)
        {
            for (double rate : rates)
            {
                const auto name = caseName (configuration, quality, rate);
                const auto path = folder + "/" + name + ".f64";
                const auto actual = render (configuration, quality, rate);
                ++cases;

                if (mode == "write")
                {
                    if (! writeFile (path, actual))
                    {
                        std::fprintf (stderr, "cannot write %s\n", path.c_str());
                        return 1;
                    }

                    continue;
                }

                Render reference;

                if (! readFile (path, reference))
                {
                    std::printf ("%-18s no reference\n", name.c_str());
                    ++failures;
                    continue;
                }

                const auto d = compare (reference, actual);
                const bool passed = d.audio <= tolerance && d.readings <= 20.0 * std::log10 (1.0 + tolerance);
                failures += passed ? 0 : 1;
                bitExact += d.bitExact ? 1 : 0;
                std::printf ("%-18s audio %9.3g  readings %9.3g dB  %s%s\n", name.c_str(), d.audio, d.readings,
                             d.bitExact ? "bit-exact" : "within", passed ? "" : "  FAILED");
            }
        }
    }

    if (mode == "write")
        std::printf ("wrote %d renders to %s\n", cases, folder.c_str());
    else
        std::printf ("%d cases: %d bit-exact, %d failed (tolerance %g)\n", cases, bitExact, failures, tolerance);

    return failures == 0 ? 0 : 1;
}
