#pragma once

#include "processor/DataIds.h"
#include "smartops/KestruneTemplateLearnController.h"
#include "tests/processor/ProcessorTestSupport.h"
#include "tests/product/ProductTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace learnTest
{
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::yield();
    }

    return true;
}

// The band frequencies the analyser uses: 49 log-spaced values from 9.290681 Hz to 45254.839396 Hz.
inline std::array<double, analysisBandCount> bandFrequencies()
{
    std::array<double, analysisBandCount> frequencies {};
    const double lowest = 9.290681, highest = 45254.839396;

    for (int i = 0; i < analysisBandCount; ++i)
        frequencies[(size_t) i] = lowest * std::pow (highest / lowest, i / double (analysisBandCount - 1));

    return frequencies;
}

inline juce::var toVar (const double* values, int count)
{
    juce::Array<juce::var> elements;

    for (int i = 0; i < count; ++i)
        elements.add (values[i]);

    return juce::var (std::move (elements));
}

template <size_t N>
juce::var toVar (const std::array<double, N>& values)
{
    return toVar (values.data(), (int) N);
}

inline std::array<double, analysisBandCount> levels (double level)
{
    std::array<double, analysisBandCount> values;
    values.fill (level);
    return values;
}

// A band table (average, gated, percentile per band) with the given gated levels, the average
// 1 dB and the percentile 3 dB above.
inline std::array<double, analysisBandCount * 3> bandTable (const std::array<double, analysisBandCount>& gated)
{
    std::array<double, analysisBandCount * 3> table {};

    for (size_t i = 0; i < gated.size(); ++i)
    {
        table[3 * i] = gated[i] + 1.0;
        table[3 * i + 1] = gated[i];
        table[3 * i + 2] = gated[i] + 3.0;
    }

    return table;
}

// A processor base whose data exchange answers from a table the test sets; the controller
// under test is made over it.
struct ScriptedInstance
{
    ScriptedInstance() { processor.setAnswer (DataId::analysisBandFrequencies, toVar (bandFrequencies())); }

    // The controller's learned input: a learn whose band table has these gated levels.
    void learn (const std::array<double, analysisBandCount>& gated)
    {
        processor.setAnswer (DataId::bandGatedLevels, toVar (gated));
        processor.setAnswer (DataId::analysisBandTable, toVar (bandTable (gated)));
        controller.startLearning();
        controller.stopLearning();
    }

    TestProcessor processor;
    KestruneTemplateLearnController controller { processor };
};

//==============================================================================
// Result writers that record their calls and write a fixed fragment. With holdRuns set, a
// writer keeps running passes until the controller tells it to stop or the test releases it.
class RecordingWriters : public smartops::ResultWriters
{
public:
    juce::String writeStaticMatch (const std::vector<smartops::BandRecord>& records,
                                   const smartops::OperationSettings& settings, bool pinkNoise,
                                   const smartops::StopCheck& shouldStop) const override
    {
        return record (0, records, {}, settings, pinkNoise, shouldStop);
    }

    juce::String writeDynamicMatch (const std::vector<smartops::BandRecord>& records,
                                    const smartops::OperationSettings& settings, bool pinkNoise,
                                    const smartops::StopCheck& shouldStop) const override
    {
        return record (1, records, {}, settings, pinkNoise, shouldStop);
    }

    juce::String writeDeresonate (const std::vector<smartops::BandRecord>& records, bool dynamic,
                                  const smartops::OperationSettings& settings,
                                  const smartops::StopCheck& shouldStop) const override
    {
        return record (dynamic ? 3 : 2, records, {}, settings, false, shouldStop);
    }

    juce::String writeGenerate (const std::vector<smartops::BandRecord>& records,
                                const smartops::OperationSettings& settings, bool multiband,
                                const smartops::StopCheck& shouldStop) const override
    {
        return record (multiband ? 6 : 5, records, {}, settings, false, shouldStop);
    }

    juce::String writeAutoCutFilters (const std::vector<smartops::CurvePoint>& curve,
                                      const smartops::OperationSettings& settings, bool gentle) const override
    {
        gentleCutFilters = gentle;
        return record (7, {}, curve, settings, false, {});
    }

    std::pair<double, double> usableRangeOfCurve (const std::vector<smartops::CurvePoint>& curve) const override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        rangeCurves.push_back (curve);
        return range (curve);
    }

    // What usableRangeOfCurve answers: the first and last frequency above -60 dB.
    static std::pair<double, double> range (const std::vector<smartops::CurvePoint>& curve)
    {
        double low = 0.0, high = 0.0;

        for (const auto& point : curve)
            if (point.level > -60.0)
            {
                if (low == 0.0)
                    low = point.frequency;

                high = point.frequency;
            }

        return { low, high };
    }

    int callsOf (int operation) const { return calls[(size_t) operation].load(); }

    int totalCalls() const
    {
        int total = 0;

        for (const auto& c : calls)
            total += c.load();

        return total;
    }

    void release()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            released = true;
        }

        condition.notify_all();
    }

    juce::String fragment;
    std::atomic<bool> holdRuns { false };
    mutable std::atomic<bool> running { false };
    mutable std::atomic<int> passes { 0 };
    mutable std::atomic<bool> gentleCutFilters { false };

    mutable std::mutex mutex;
    mutable std::vector<smartops::BandRecord> lastRecords;
    mutable std::vector<smartops::CurvePoint> lastCurve;
    mutable smartops::OperationSettings lastSettings;
    mutable bool lastPinkNoise = false;
    mutable std::vector<std::vector<smartops::CurvePoint>> rangeCurves;

private:
    juce::String record (int operation, const std::vector<smartops::BandRecord>& records,
                         const std::vector<smartops::CurvePoint>& curve, const smartops::OperationSettings& settings,
                         bool pinkNoise, const smartops::StopCheck& shouldStop) const
    {
        ++calls[(size_t) operation];

        {
            const std::lock_guard<std::mutex> guard (mutex);
            lastRecords = records;
            lastCurve = curve;
            lastSettings = settings;
            lastPinkNoise = pinkNoise;
        }

        if (holdRuns.load() && shouldStop)
        {
            running = true;
            std::unique_lock<std::mutex> lock (mutex);

            // One pass per millisecond, each asking whether to go on.
            while (! released && ! shouldStop())
            {
                ++passes;
                condition.wait_for (lock, std::chrono::milliseconds (1));
            }

            running = false;
        }

        return fragment;
    }

    mutable std::array<std::atomic<int>, 8> calls {};
    mutable std::condition_variable condition;
    mutable bool released = false;
};

// A request with the whole range, amount 1 and every target on.
inline SmartOperationRequest fullRequest (double amount = 1.0)
{
    SmartOperationRequest request;
    request[SmartOperationRequest::lowestFrequency] = 10.0;
    request[SmartOperationRequest::highestFrequency] = 40000.0;
    request[SmartOperationRequest::amount] = amount;

    for (int target = 0; target < smartops::operationTargetCount; ++target)
        request.target (target) = 1.0;

    return request;
}

//==============================================================================
// Test signals.

// Pink noise (a sum of first-order sections on white noise, within 0.5 dB of -3 dB/octave from
// 10 Hz to 20 kHz), deterministic for a seed.
class PinkNoise
{
public:
    explicit PinkNoise (unsigned seed, double level = 0.1) : generator (seed), gain (level) {}

    double next()
    {
        const double white = distribution (generator);
        b0 = 0.99886 * b0 + white * 0.0555179;
        b1 = 0.99332 * b1 + white * 0.0750759;
        b2 = 0.96900 * b2 + white * 0.1538520;
        b3 = 0.86650 * b3 + white * 0.3104856;
        b4 = 0.55000 * b4 + white * 0.5329522;
        b5 = -0.7616 * b5 - white * 0.0168980;
        const double pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
        b6 = white * 0.115926;
        return pink * gain;
    }

private:
    std::mt19937 generator;
    std::uniform_real_distribution<double> distribution { -1.0, 1.0 };
    double gain;
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
};

inline productTest::Signal pinkNoise (int channels, int frames, unsigned seed, double gain = 0.1)
{
    productTest::Signal signal ((size_t) channels, std::vector<double> ((size_t) frames));

    for (int c = 0; c < channels; ++c)
    {
        PinkNoise source (seed + (unsigned) c, gain);

        for (auto& sample : signal[(size_t) c])
            sample = source.next();
    }

    return signal;
}

inline productTest::Signal sine (int channels, int frames, double frequency, double rate, double amplitude)
{
    productTest::Signal signal ((size_t) channels, std::vector<double> ((size_t) frames));

    for (auto& channel : signal)
        for (int i = 0; i < frames; ++i)
            channel[(size_t) i] = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);

    return signal;
}

// A product processor prepared at the rate with every parameter at its default.
inline std::unique_ptr<KestruneVeskZQAudioProcessor>
makeProcessor (double rate = 48000.0, productTest::Layout layout = productTest::Layout::stereo)
{
    return productTest::makePrepared ({}, rate, 512, layout);
}

// Learns the signal on the processor's own controller: start, blocks through processBlock, stop.
// As in a host, audio has flowed before the learn starts (on a mono bus the engine front knows its
// engine in use from the first block on).
inline void learnSignal (KestruneVeskZQAudioProcessor& processor, const productTest::Signal& signal)
{
    auto& controller = processor.getLearnController();
    productTest::render (processor, productTest::Signal (signal.size(), std::vector<double> (512, 0.0)));
    controller.startLearning();
    productTest::render (processor, signal);
    controller.stopLearning();
}
} // namespace learnTest
