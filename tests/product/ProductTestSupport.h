#pragma once

#include "processor/ProductParameterIndex.h"
#include "product/KestruneVeskZQAudioProcessor.h"
#include "product/ProductParameters.h"

#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

// Drives the product processor as a host does: layouts, preparation and blocks under the
// callback lock, parameters set from their texts through the editor's path.
namespace productTest
{
using namespace ProductParam;
using processorTest::restoreState;
using processorTest::saveState;

struct Setting
{
    int index;
    const char* text;
};

using Settings = std::vector<Setting>;

inline Parameter& parameterOf (KestruneVeskZQAudioProcessor& processor, int index)
{
    return processor.getStateController().getManager().getParameter (index);
}

// The parameter's display ruler.
inline std::vector<double> rulerOf (KestruneVeskZQAudioProcessor& processor, int index)
{
    const auto& values = parameterOf (processor, index).getRulerValues();
    return { values.begin(), values.end() };
}

// The ruler a text gives the parameter at the index, worked out on a separate parameter list
// with the product's parameters and attack limits.
inline std::vector<double> rulerFromText (int index, const juce::String& text)
{
    ParamList reference { numParameters };
    ProductParameters::addParameters (reference);
    ProductParameters::narrowAttackRanges (reference);
    reference.getParameter (index).setRulerValues (text);

    const auto& values = reference.getParameter (index).getRulerValues();
    return { values.begin(), values.end() };
}

// Sets a parameter from its text as a host does, through its host parameter.
inline void setFromHost (KestruneVeskZQAudioProcessor& processor, int index, const juce::String& text)
{
    auto* parameter = processor.getParameters()[index];
    const float value = parameter->getValueForText (text);
    ASSERT_GE (value, 0.0f) << index << " " << text;
    parameter->setValue (value);
}

// Sets a parameter from its text as an editor control does.
inline void setText (KestruneVeskZQAudioProcessor& processor, int index, const juce::String& text)
{
    float normalised = 0.0f;
    ASSERT_TRUE (processor.getStateController().textToNormalised (index, text, normalised))
        << parameterOf (processor, index).getId() << " " << text;
    processor.setParameterFromEditor (index, normalised);
}

inline void applySettings (KestruneVeskZQAudioProcessor& processor, const Settings& settings)
{
    for (const auto& setting : settings)
        setText (processor, setting.index, setting.text);
}

// The engine passes the signal untouched but for its latency: no band, no cut filter, no
// dynamics, no fixed latency, "Surgical" curves (no output saturation), unity gains.
inline Settings transparentSettings()
{
    Settings settings;

    for (int band = 0; band < bandCount; ++band)
    {
        settings.push_back ({ bandIndex (band, bandActive), "Off" });
        settings.push_back ({ bandIndex (band, bandDynActive), "Off" });
        settings.push_back ({ bandIndex (band, bandDynLookahead), "Off" });
        settings.push_back ({ bandIndex (band, bandSelected), "Off" });
    }

    for (const Setting s :
         { Setting { hpActive, "Off" }, Setting { lpActive, "Off" }, Setting { wideGain, "0" },
           Setting { wideDynActive, "Off" }, Setting { wideDynLookahead, "Off" }, Setting { masterBypass, "Off" },
           Setting { masterDelta, "Off" }, Setting { masterDryMix, "0" }, Setting { masterGain, "0" },
           Setting { eqAutoGain, "Off" }, Setting { channels, "Stereo" }, Setting { filterMode, "Surgical" },
           Setting { fixedLatency, "Off" }, Setting { sidechainMode, "Int SC" } })
        settings.push_back (s);

    return settings;
}

enum class Layout
{
    stereo,
    stereoWithMonoSidechain,
    stereoWithStereoSidechain,
    mono,
    monoWithSidechain
};

inline juce::AudioProcessor::BusesLayout makeLayout (Layout layout)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const bool monoMain = layout == Layout::mono || layout == Layout::monoWithSidechain;

    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.add (monoMain ? mono : stereo);
    result.outputBuses.add (monoMain ? mono : stereo);

    switch (layout)
    {
        case Layout::stereoWithMonoSidechain:
        case Layout::monoWithSidechain:
            result.inputBuses.add (mono);
            break;
        case Layout::stereoWithStereoSidechain:
            result.inputBuses.add (stereo);
            break;
        case Layout::stereo:
        case Layout::mono:
            result.inputBuses.add (juce::AudioChannelSet::disabled());
            break;
    }

    return result;
}

// As a host starts processing: layout, rate and block size, then prepareToPlay.
inline void prepare (KestruneVeskZQAudioProcessor& processor, double rate, int blockSize,
                     Layout layout = Layout::stereo)
{
    ASSERT_TRUE (processor.setBusesLayout (makeLayout (layout)));
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

// A processor with the settings, prepared.
inline std::unique_ptr<KestruneVeskZQAudioProcessor> makePrepared (const Settings& settings, double rate = 48000.0,
                                                                   int blockSize = 512, Layout layout = Layout::stereo)
{
    auto processor = std::make_unique<KestruneVeskZQAudioProcessor>();
    applySettings (*processor, settings);
    prepare (*processor, rate, blockSize, layout);
    return processor;
}

// One host block in place, as the audio thread runs it: under the callback lock.
template <typename Sample>
void processBlock (KestruneVeskZQAudioProcessor& processor, juce::AudioBuffer<Sample>& buffer, bool bypassed = false)
{
    juce::MidiBuffer midi;
    const platform::ScopedLock processing (processor.getCallbackLock());

    if (bypassed)
        processor.processBlockBypassed (buffer, midi);
    else
        processor.processBlock (buffer, midi);
}

// Channels of audio, one vector each.
using Signal = std::vector<std::vector<double>>;

inline Signal noise (int channels, int frames, unsigned seed, double level = 0.25)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-level, level);
    Signal signal ((size_t) channels, std::vector<double> ((size_t) frames));

    for (auto& channel : signal)
        for (auto& sample : channel)
            sample = distribution (generator);

    return signal;
}

// Runs the signal through the processor in host blocks of blockSize frames; the processor's
// channels beyond the signal's get silence. Returns the main output channels.
inline Signal render (KestruneVeskZQAudioProcessor& processor, const Signal& input, int blockSize = 512,
                      bool bypassed = false)
{
    const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    const int outputs = processor.getTotalNumOutputChannels();
    const int frames = input.empty() ? 0 : (int) input[0].size();
    Signal output ((size_t) outputs, std::vector<double> ((size_t) frames));
    juce::AudioBuffer<double> buffer (channels, blockSize);

    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min (blockSize, frames - start);
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();

        for (int c = 0; c < std::min (channels, (int) input.size()); ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, input[(size_t) c][(size_t) (start + i)]);

        processBlock (processor, buffer, bypassed);

        for (int c = 0; c < outputs; ++c)
            for (int i = 0; i < n; ++i)
                output[(size_t) c][(size_t) (start + i)] = buffer.getSample (c, i);
    }

    return output;
}

inline double largestDifference (const Signal& a, const Signal& b)
{
    double largest = 0.0;

    for (size_t c = 0; c < std::min (a.size(), b.size()); ++c)
        for (size_t i = 0; i < std::min (a[c].size(), b[c].size()); ++i)
            largest = std::max (largest, std::abs (a[c][i] - b[c][i]));

    return largest;
}

// What the processor tells the host, through every parameter adaptor's listeners (the plug-in
// wrappers listen there): each host position with the value sent.
struct HostNotices : juce::AudioProcessorParameter::Listener
{
    explicit HostNotices (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostNotices() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int position, float value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        told.emplace_back (position, value);
    }

    void parameterGestureChanged (int, bool) override {}

    std::vector<std::pair<int, float>> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (told, {});
    }

    juce::AudioProcessor& processor;
    std::mutex mutex;
    std::vector<std::pair<int, float>> told;
};

// The text a host shows for the parameter's current value.
inline juce::String hostText (KestruneVeskZQAudioProcessor& processor, int index)
{
    return processor.getParameters()[index]->getCurrentValueAsText();
}

// The frame at which the channel's magnitude peaks.
inline int peakFrame (const std::vector<double>& channel)
{
    int peak = 0;

    for (int i = 1; i < (int) channel.size(); ++i)
        if (std::abs (channel[(size_t) i]) > std::abs (channel[(size_t) peak]))
            peak = i;

    return peak;
}
} // namespace productTest
