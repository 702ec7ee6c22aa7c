/*
 * Plays an audio host against the shared product processor, with the fuzz bytes as its script.
 * Layout, rate and block size are read first, then step after step from the same ByteReader, so
 * what a byte means depends on the reads before it. Two helpers prepare and process, and abort
 * when a result breaks a promise. The processor outlives the call, so the door ends by preparing
 * it again in a fixed setup.
 */
#include "tests/fuzz/doors/ByteReader.h"
#include "tests/fuzz/doors/DoorSupport.h"
#include "tests/fuzz/doors/Doors.h"
#include "tests/fuzz/doors/HostValuesInput.h"

#include "product/KestruneVeskZQAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
using namespace hostValuesInput;

juce::AudioProcessor::BusesLayout layoutOf (uint8_t choice)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto none = juce::AudioChannelSet::disabled();

    // The columns are main input, main output, second input. The modulo makes any byte a valid
    // choice: 7 % 6 is 1, stereo in and out with the second input disabled.
    const juce::AudioChannelSet layouts[][3] = {
        { stereo, stereo, mono }, { stereo, stereo, none }, { mono, mono, mono },
        { mono, mono, none },     { mono, stereo, mono },   { stereo, stereo, stereo },
    };

    const auto& chosen = layouts[choice % std::size (layouts)];
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (chosen[0]);
    layout.inputBuses.add (chosen[2]);
    layout.outputBuses.add (chosen[1]);
    return layout;
}

void prepare (KestruneVeskZQAudioProcessor& processor, double rate, int maximumBlockSize)
{
    // Both values are raw input bits, so the rate may be NaN, zero or negative; the checks on tail
    // and latency below apply even then.
    processor.setRateAndBufferSizeDetails (rate, maximumBlockSize);
    processor.prepareToPlay (rate, maximumBlockSize);

    const auto tail = processor.getTailLengthSeconds();
    doorSupport::require (std::isfinite (tail) && tail >= 0.0, "the tail is finite and not negative");
    doorSupport::require (processor.getLatencySamples() >= 0, "the latency is not negative");
}

template <typename Sample>
void process (KestruneVeskZQAudioProcessor& processor, int frames, Sample level, bool bypassed)
{
    // Processing is in place, so the buffer must hold the larger side: stereo plus a mono second
    // input into stereo needs 3 channels, not 2.
    const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<Sample> buffer (channels, frames);

    // A square wave of the level, each channel in its own phase.
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (channel, i, ((i + channel) / 16) % 2 == 0 ? level : -level);

    juce::MidiBuffer midi;

    {
        // Held during the call, as a plug-in wrapper holds it, and released before the samples are
        // checked.
        const juce::ScopedLock processing (processor.getCallbackLock());

        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
    }

    // After a NaN or infinite level the output is not checked. A later finite block is, so a NaN
    // kept inside the processor would still show there.
    if (! std::isfinite (level))
        return;

    for (int channel = 0; channel < processor.getTotalNumOutputChannels(); ++channel)
        for (int i = 0; i < frames; ++i)
            doorSupport::require (std::isfinite (buffer.getSample (channel, i)), "finite input gives finite output");
}
} // namespace

// The host's side of a session: a bus layout, the rate and block size it prepares with, then
// parameter values, blocks in either precision, bypassed blocks, preparations and releases, all
// with any values (hostValuesInput says how the bytes are read).
void fuzzHostValues (const uint8_t* data, size_t size)
{
    auto& processor = doorSupport::productProcessor();
    ByteReader input (data, size);

    processor.releaseResources();
    processor.setBusesLayout (layoutOf (input.next<uint8_t>()));

    const auto rate = input.next<double>();
    prepare (processor, rate, input.next<int32_t>());

    const auto& parameters = processor.getParameters();

    // Without the test for remaining bytes, a short input would run on through zero bits as
    // parameter steps. A step cut off midway still runs, its missing values zero.
    for (int step = 0; step < maximumSteps && input.remaining() > 0; ++step)
    {
        switch (static_cast<Step> (input.next<uint8_t>() % stepCount))
        {
            case Step::parameter:
            {
                const int index = input.next<uint16_t>() % parameters.size();
                parameters[index]->setValue (input.next<float>());
                break;
            }
            case Step::floatBlock:
            {
                // Gives 0 to 8192 frames (8193 wraps to 0), whatever block size was prepared.
                const int frames = input.next<uint16_t>() % (maximumFrames + 1);
                process (processor, frames, input.next<float>(), false);
                break;
            }
            case Step::doubleBlock:
            {
                const int frames = input.next<uint16_t>() % (maximumFrames + 1);
                process (processor, frames, input.next<double>(), false);
                break;
            }
            case Step::bypassedBlock:
            {
                const int frames = input.next<uint16_t>() % (maximumFrames + 1);
                process (processor, frames, input.next<float>(), true);
                break;
            }
            case Step::prepare:
            {
                // Read in its own statement: two reads in one argument list would have no fixed
                // order.
                const auto newRate = input.next<double>();
                prepare (processor, newRate, input.next<int32_t>());
                break;
            }
            case Step::nonRealtime:
                processor.setNonRealtime ((input.next<uint8_t>() & 1) != 0);
                break;
            case Step::release:
                processor.releaseResources();
                break;
        }
    }

    // As the other doors find it.
    processor.releaseResources();
    // productProcessor brings back just the saved state, so the mode, layout and rate have to be
    // set again here.
    processor.setNonRealtime (false);
    processor.setBusesLayout (layoutOf (0));
    prepare (processor, 48000.0, 512);
}
