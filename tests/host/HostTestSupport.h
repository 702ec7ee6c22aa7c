#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// What every host test shares: the two built plug-in files, loaded through the framework's own
// hosting classes as a host loads them, and the host's side of the audio, message and state
// traffic.
namespace hosted
{
constexpr int modelParameterCount = 139;
constexpr int programCount = 85;
constexpr int factoryPresetCount = 25;

// Host positions of a few model parameters (both formats present them in model order).
constexpr int bandSelected1 = 0;
constexpr int bandActive1 = 1;
constexpr int bandGain1 = 2;
constexpr int bandQ1 = 3;
constexpr int bandFrequency1 = 4;
constexpr int bandType1 = 5;
constexpr int highPassActive = 109;
constexpr int highPassFrequency = 110;
constexpr int highPassType = 111;
constexpr int masterBypass = 125;
constexpr int outputGain = 128;
constexpr int autoGain = 129;
constexpr int quality = 130;
constexpr int sidechainMode = 135;
constexpr int fixedLatency = 137;

struct FormatCase
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
    const char* path;
    int wrapperParameters; // added by the format's wrapper after the model's
    bool isVst3;
};

std::ostream& operator<< (std::ostream& stream, const FormatCase& format);
std::string formatName (const testing::TestParamInfo<FormatCase>& format);

const FormatCase& vst3Format();
const FormatCase& vst2Format();
std::vector<FormatCase> bothFormats();

// Finds the one plug-in in the file and creates an instance of it, as a host does.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormat& format, const juce::String& path,
                                                       juce::PluginDescription& description);

// Lets the framework's message loop run for a while, as a host's does between its calls.
void runMessageLoop (int milliseconds);

// Handles the messages posted so far (the framework's asynchronous updates, VST3 restarts).
void dispatchPendingMessages();

// The host's buffer for the current layout: one channel per input or output channel, whichever
// are more.
int bufferChannels (const juce::AudioPluginInstance& plugin);

// Sets a parameter as a host's automation does, by its host position.
void setHostValue (juce::AudioPluginInstance& plugin, int position, float value);

// The current value's text as the host shows it.
juce::String hostText (juce::AudioPluginInstance& plugin, int position);

// The text the host shows for every model parameter's current value.
std::vector<juce::String> hostTexts (juce::AudioPluginInstance& plugin);

// The parameters whose host text differs from the expected texts, named, for a failure message;
// empty when none does.
juce::String differences (juce::AudioPluginInstance& plugin, const std::vector<juce::String>& expected);

// Waits (running the message loop) until the host's latency differs from the given one, or ten
// seconds have passed on a busy machine; returns the latency then. Meanwhile the host's user
// interface reads a parameter's text now and then: a VST2 plug-in tells its host of a change in
// the host's own calls.
int waitForLatencyChange (juce::AudioPluginInstance& plugin, int previous);

// Runs the message loop until the condition holds, or ten seconds have passed on a busy
// machine; returns whether it held.
bool runMessageLoopUntil (const std::function<bool()>& condition);

// Waits (running the message loop) until the host shows the text for the parameter, which a
// VST3 host does once the plug-in has told it of a change the plug-in made itself.
void waitForHostText (juce::AudioPluginInstance& plugin, int position, const juce::String& text);

// The state as the host saves it with a session, into a fresh block.
juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin);

// The plug-in's own state block inside the host's session data: VST3 keeps it in the
// component's state, VST2 is asked for its chunk.
juce::MemoryBlock pluginStateBlock (juce::AudioPluginInstance& plugin, const FormatCase& format);

// Hands the plug-in a state block of its own, as a host does when it loads a session.
void restorePluginStateBlock (juce::AudioPluginInstance& plugin, const FormatCase& format,
                              const juce::MemoryBlock& block);

// Signals the host plays. Each returns the sample of a channel at a frame.
using Signal = std::function<double (int channel, int frame)>;

// What processing left in the host's buffers.
struct OutputCheck
{
    long nonFinite = 0;
    long denormals = 0;
    double peak = 0.0;
    juce::String firstFault;

    bool clean() const { return nonFinite == 0 && denormals == 0; }
};

// Plays frames of the signal through the plug-in in host blocks of the given sizes (repeated
// when they run out) in the precision the plug-in was prepared for, and checks every output
// sample; the outputs of the main bus are kept in captured when it is given.
template <typename Sample>
OutputCheck play (juce::AudioPluginInstance& plugin, int frames, const std::vector<int>& blockSizes,
                  const Signal& signal, std::vector<std::vector<double>>* captured = nullptr);

OutputCheck playInPreparedPrecision (juce::AudioPluginInstance& plugin, int frames, const std::vector<int>& blockSizes,
                                     const Signal& signal, std::vector<std::vector<double>>* captured = nullptr);

// The frame of the sample of largest magnitude.
int peakFrame (const std::vector<double>& samples);

// The fixture of the tests that run once per format: an instance created as a host creates it,
// with the framework's message thread being the test's thread.
class HostedPluginTest : public testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A further instance of the same plug-in.
    std::unique_ptr<juce::AudioPluginInstance> createInstance();

    juce::AudioProcessorParameter& parameter (int hostPosition) const;

    // Before the plug-ins: they need the framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace hosted
