/*
 * Loads the plug-in through JUCE's hosting classes in either format and gives tests the tools to
 * drive it: parameter texts, saved state, message loop and audio. The fixture loads one instance
 * per test and keeps its format and description, from which further instances can be made. Audio
 * goes through one block loop that feeds a signal, checks the output samples and can record them.
 * Waits turn the message loop until a condition holds or ten seconds have passed.
 */
#include "tests/host/HostTestSupport.h"

#include "tests/support/MessagePump.h"

#include <algorithm>
#include <cmath>

namespace hosted
{
std::ostream& operator<< (std::ostream& stream, const FormatCase& format)
{
    return stream << format.name;
}

// GoogleTest puts this into the test's name, so format names must be unique and hold only letters,
// digits and underscores.
std::string formatName (const testing::TestParamInfo<FormatCase>& format)
{
    return format.param.name;
}

const FormatCase& vst3Format()
{
    // A local static is built on the first call, and the reference returned stays valid until the
    // program ends.
    static const FormatCase format { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
                                     KZV_VST3_PLUGIN_PATH, 1, true }; // the program parameter
    return format;
}

const FormatCase& vst2Format()
{
    static const FormatCase format { "VST2", [] { return std::make_unique<juce::VSTPluginFormat>(); },
                                     KZV_VST2_PLUGIN_PATH, 0, false };
    return format;
}

std::vector<FormatCase> bothFormats()
{
    return { vst3Format(), vst2Format() };
}

// Exactly one plug-in must be found at the path. Otherwise the test is marked as failed and null
// comes back, so callers check the pointer before use. The description is filled in for making
// more instances later.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormat& format, const juce::String& path,
                                                       juce::PluginDescription& description)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);

    if (found.size() != 1)
    {
        ADD_FAILURE() << found.size() << " plug-ins found in " << path;
        return {};
    }

    description = *found[0];
    juce::String error;
    auto plugin = format.createInstanceFromDescription (description, 44100.0, 512, error);
    // An EXPECT, since GoogleTest's ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

void runMessageLoop (int milliseconds)
{
    kzvtest::pumpFor (milliseconds);
}

void dispatchPendingMessages()
{
    kzvtest::pumpUntilQuiet();
}

// Processing happens in place, so one buffer has to hold whichever side is wider: 1 input and 2
// outputs need 2 channels.
int bufferChannels (const juce::AudioPluginInstance& plugin)
{
    return std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
}

// The value is normalised, from 0 to 1, and the position is the index in the host's parameter
// list.
void setHostValue (juce::AudioPluginInstance& plugin, int position, float value)
{
    plugin.getParameters()[position]->setValue (value);
}

juce::String hostText (juce::AudioPluginInstance& plugin, int position)
{
    return plugin.getParameters()[position]->getCurrentValueAsText();
}

// Covers the first modelParameterCount positions; parameters the host lists after them are left
// out.
std::vector<juce::String> hostTexts (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::String> texts;

    for (int p = 0; p < modelParameterCount; ++p)
        texts.push_back (hostText (plugin, p));

    return texts;
}

// Empty when all texts match, otherwise one line per parameter that differs, ready for a failure
// message. The expected list needs an entry for each model parameter, as hostTexts returns it.
juce::String differences (juce::AudioPluginInstance& plugin, const std::vector<juce::String>& expected)
{
    juce::String text;
    const auto actual = hostTexts (plugin);

    for (int p = 0; p < modelParameterCount; ++p)
        if (actual[(size_t) p] != expected[(size_t) p])
            text << "\n  " << plugin.getParameters()[p]->getName (64) << " (" << p << "): " << actual[(size_t) p]
                 << " instead of " << expected[(size_t) p];

    return text;
}

// After ten seconds without a change this returns the latency as it stands, equal to the previous
// one, so the caller has to compare.
int waitForLatencyChange (juce::AudioPluginInstance& plugin, int previous)
{
    kzvtest::pumpUntil (
        [&] {
            hostText (plugin, 0);
            return plugin.getLatencySamples() != previous;
        },
        10000);

    return plugin.getLatencySamples();
}

bool runMessageLoopUntil (const std::function<bool()>& condition)
{
    return kzvtest::pumpUntil (condition, 10000);
}

// A timeout is not reported here; the caller checks the text afterwards.
void waitForHostText (juce::AudioPluginInstance& plugin, int position, const juce::String& text)
{
    runMessageLoopUntil ([&] { return hostText (plugin, position) == text; });
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

namespace
{
// The framework's VST3 host keeps the component's and the controller's states as text in one
// element of its own.
constexpr auto vst3HostState = "VST3PluginState";
constexpr auto vst3ComponentState = "IComponent";
} // namespace

// Gets the plug-in's own state without the host's wrapping. A VST2 chunk is read directly, while
// for VST3 it is dug out of the XML that the host's saved state holds.
juce::MemoryBlock pluginStateBlock (juce::AudioPluginInstance& plugin, const FormatCase& format)
{
    juce::MemoryBlock block;

    if (! format.isVst3)
    {
        // The last argument asks for the whole bank rather than the current preset; restoring
        // passes the same.
        EXPECT_TRUE (juce::VSTPluginFormat::getChunkData (&plugin, block, false));
        return block;
    }

    const auto state = saveState (plugin);
    // Gives null when the data is not JUCE's binary form of XML.
    const auto host = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (host == nullptr || host->getChildByName (vst3ComponentState) == nullptr)
    {
        ADD_FAILURE() << "no component state in the host's data";
        return block;
    }

    // JUCE's own base64 variant, which starts with the size, so it pairs with toBase64Encoding
    // below and not with a standard encoder.
    block.fromBase64Encoding (host->getChildByName (vst3ComponentState)->getAllSubText());
    return block;
}

void restorePluginStateBlock (juce::AudioPluginInstance& plugin, const FormatCase& format,
                              const juce::MemoryBlock& block)
{
    if (! format.isVst3)
    {
        juce::VSTPluginFormat::setChunkData (&plugin, block.getData(), (int) block.getSize(), false);
        return;
    }

    // Rebuilds the host's wrapping around the block, with a component state only and none for the
    // controller.
    juce::XmlElement host (vst3HostState);
    host.createNewChildElement (vst3ComponentState)->addTextElement (block.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (host, state);
    plugin.setStateInformation (state.getData(), (int) state.getSize());
}

namespace
{
template <typename Sample>
void checkSample (OutputCheck& check, Sample value, int channel, int frame)
{
    // Classified in the sample's own type, before widening: 1e-40 is subnormal as a float but an
    // ordinary number as a double.
    const auto kind = std::fpclassify (value);

    if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL)
    {
        (kind == FP_SUBNORMAL ? check.denormals : check.nonFinite)++;

        if (check.firstFault.isEmpty())
            check.firstFault << (kind == FP_SUBNORMAL ? "denormal " : "non-finite ") << (double) value << " at channel "
                             << channel << ", frame " << frame;
    }
    else
    {
        // Only sound samples count towards the peak: 0.5, NaN and -0.75 give a peak of 0.75 and
        // one non-finite sample.
        check.peak = std::max (check.peak, std::abs ((double) value));
    }
}
} // namespace

// Plays the frames in blocks whose sizes repeat in turn, the last one cut to fit: 1000 frames in
// sizes 512 and 64 run as 512, 64 and 424. The list must hold at least one positive size, or the
// position would not advance.
template <typename Sample>
OutputCheck play (juce::AudioPluginInstance& plugin, int frames, const std::vector<int>& blockSizes,
                  const Signal& signal, std::vector<std::vector<double>>* captured)
{
    const int channels = bufferChannels (plugin);
    const int inputs = plugin.getTotalNumInputChannels();
    const int outputs = plugin.getTotalNumOutputChannels();
    const int largest = std::max (1, *std::max_element (blockSizes.begin(), blockSizes.end()));

    juce::AudioBuffer<Sample> buffer (channels, largest);
    juce::MidiBuffer midi;
    OutputCheck check;

    // Sized in full beforehand, since the loop writes by index.
    if (captured != nullptr)
        captured->assign ((size_t) outputs, std::vector<double> ((size_t) frames));

    size_t next = 0;

    for (int start = 0; start < frames;)
    {
        const int n = std::min (blockSizes[next], frames - start);
        next = (next + 1) % blockSizes.size();
        // Avoids reallocating, as the buffer was made for the largest block. Old contents need no
        // keeping because the next loop writes every sample.
        buffer.setSize (channels, n, false, false, true);

        // The signal is asked by absolute frame, so it runs on unbroken across blocks. Channels
        // beyond the inputs are zeroed, or they would still carry the previous block's output.
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < n; ++i)
                buffer.setSample (channel, i, channel < inputs ? (Sample) signal (channel, start + i) : Sample());

        plugin.processBlock (buffer, midi);

        for (int channel = 0; channel < outputs; ++channel)
        {
            for (int i = 0; i < n; ++i)
            {
                const Sample value = buffer.getSample (channel, i);
                checkSample (check, value, channel, start + i);

                if (captured != nullptr)
                    (*captured)[(size_t) channel][(size_t) (start + i)] = (double) value;
            }
        }

        start += n;
    }

    return check;
}

// The template's body is in this source file, so both sample types are instantiated here for other
// files to link against.
template OutputCheck play<float> (juce::AudioPluginInstance&, int, const std::vector<int>&, const Signal&,
                                  std::vector<std::vector<double>>*);
template OutputCheck play<double> (juce::AudioPluginInstance&, int, const std::vector<int>&, const Signal&,
                                   std::vector<std::vector<double>>*);

// Follows the precision the plug-in is set to at the time of the call, so choose it before
// playing.
OutputCheck playInPreparedPrecision (juce::AudioPluginInstance& plugin, int frames, const std::vector<int>& blockSizes,
                                     const Signal& signal, std::vector<std::vector<double>>* captured)
{
    return plugin.isUsingDoublePrecision() ? play<double> (plugin, frames, blockSizes, signal, captured)
                                           : play<float> (plugin, frames, blockSizes, signal, captured);
}

int peakFrame (const std::vector<double>& samples)
{
    // Compares magnitudes and keeps the first of equals: 0.1, -0.9, 0.9 gives 1. An empty list
    // gives 0.
    const auto peak = std::max_element (samples.begin(), samples.end(),
                                        [] (double a, double b) { return std::abs (a) < std::abs (b); });
    return (int) (peak - samples.begin());
}

//==============================================================================
void HostedPluginTest::SetUp()
{
    format = GetParam().makeFormat();
    plugin = loadPlugin (*format, GetParam().path, description);
    ASSERT_NE (plugin, nullptr);
}

void HostedPluginTest::TearDown()
{
    // The instance goes before the format that made it.
    plugin.reset();
    format.reset();
}

// Uses the description found during set-up, so the file is not scanned again. The caller owns the
// new instance, which is separate from the fixture's.
std::unique_ptr<juce::AudioPluginInstance> HostedPluginTest::createInstance()
{
    juce::String error;
    auto instance = format->createInstanceFromDescription (description, 44100.0, 512, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// Needs a loaded plug-in and a valid position, since the pointer is dereferenced unchecked.
juce::AudioProcessorParameter& HostedPluginTest::parameter (int hostPosition) const
{
    return *plugin->getParameters()[hostPosition];
}
} // namespace hosted
