#pragma once

#include "dsp/analysis/LogFrequencyAxis.h"
#include "dsp/bank/BandBank.h"
#include "smartops/solver/SolverTypes.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Targets and records for the solver and writer tests: level curves measured on a band bank of
// their own (independent of the solver's), and fragment texts read back as XML.
namespace smartopsTest
{
using namespace smartops;

constexpr double rate = 192000.0;

// The analyser's 49 band frequencies, built the way the analyser builds them.
inline std::vector<double> bandFrequencies()
{
    LogFrequencyAxis axis;
    axis.build (9.290681, 45254.839396, 49);
    return axis.frequencies;
}

struct KnownBand
{
    int slot;
    double frequency; // Hz
    double gain;      // dB
    double q;
    BandType type;
};

// A bank at the solver's rate with the given bands on, nothing else.
inline std::unique_ptr<MonoBandBank> bankWith (const std::vector<KnownBand>& bands, double wideGain = 0.0)
{
    auto bank = std::make_unique<MonoBandBank>();
    bank->prepare (rate, QualityMode::precise, 1.0);

    for (int slot = 0; slot < 6; ++slot)
        bank->setBandMode (slot, { false, DynamicsMode::off, false, false });

    for (const auto& band : bands)
    {
        BandSettings settings;
        settings.frequency = band.frequency / rate;
        settings.q = band.q;
        settings.type = band.type;
        settings.gain = std::pow (10.0, band.gain / 20.0);
        bank->setBandParameters (band.slot, settings, true);
        bank->setBandMode (band.slot, { true, DynamicsMode::off, false, false });
    }

    bank->setWideBand (std::pow (10.0, wideGain / 20.0), 1.0);
    return bank;
}

inline double levelAt (const MonoBandBank& bank, double frequency)
{
    return 20.0 * std::log10 (std::abs (bank.responseAt (frequency / rate)));
}

// The bank's response in dB at the given frequencies.
inline Curve responseCurve (const MonoBandBank& bank, const std::vector<double>& frequencies)
{
    Curve curve;

    for (const double f : frequencies)
        curve.push_back ({ f, levelAt (bank, f) });

    return curve;
}

inline Curve responseCurve (const std::vector<KnownBand>& bands)
{
    return responseCurve (*bankWith (bands), bandFrequencies());
}

// One record per band frequency, every statistic from one function of the frequency.
inline BandRecords recordsFrom (const std::function<double (double)>& learned,
                                const std::function<double (double)>& reference)
{
    BandRecords records;

    for (const double f : bandFrequencies())
    {
        const double l = learned (f), r = reference (f);
        records.push_back ({ f, l, l - 3.0, l + 6.0, r, r - 3.0, r + 6.0 });
    }

    return records;
}

inline std::unique_ptr<juce::XmlElement> parseFragment (const juce::String& text)
{
    return juce::XmlDocument::parse (text);
}

// Every attribute that reads as a number reads as a finite one, and none is "nan" or "inf".
inline void expectFiniteNumbers (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto value = element.getAttributeValue (i);
        const auto lower = value.toLowerCase();
        EXPECT_FALSE (lower.contains ("nan") || lower.contains ("inf")) << element.getAttributeName (i) << "=" << value;

        if (value.containsOnly ("-0123456789."))
        {
            EXPECT_TRUE (std::isfinite (value.getDoubleValue())) << element.getAttributeName (i) << "=" << value;
        }
    }
}

inline juce::String attributeOf (const juce::XmlElement& element, juce::StringRef id)
{
    return element.getStringAttribute (id, "<absent>");
}

// Switches the numeric locale to a decimal-comma one for the scope; reports whether it could.
class ScopedDecimalCommaLocale
{
public:
    ScopedDecimalCommaLocale()
    {
        const char* previous = std::setlocale (LC_NUMERIC, nullptr);
        saved = previous != nullptr ? previous : "C";
        switched = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }

    ~ScopedDecimalCommaLocale() { std::setlocale (LC_NUMERIC, saved.c_str()); }

    bool isSwitched() const noexcept { return switched; }

private:
    std::string saved;
    bool switched = false;
};
} // namespace smartopsTest
