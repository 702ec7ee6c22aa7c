/*
 * Makes the fuzzer's starting inputs by running the product itself. One processor yields the
 * state, file and audio seeds in turn; the help, host and update seeds need no processor. Seeds
 * end up in writeSeed, which relies on main having set seedFolder. A file that cannot be read or a
 * format without a writer is passed over without an error, so the counts printed at the end are
 * the place to notice a gap.
 */
#include "tests/fuzz/doors/Doors.h"
#include "tests/fuzz/doors/HostValuesInput.h"
#include "tests/support/TestHome.h"

#include "gui/shell/editor/StateText.h"
#include "gui/shell/settings/LocalData.h"
#include "platform/DataFolder.h"
#include "product/KestruneVeskZQAudioProcessor.h"
#include "resources/NamedResources.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// write_fuzz_seeds <folder>: the seed corpus of every door, <folder>/<door>/<seed>, written by
// the product's own code in a temporary home: state blocks the processor saves, the settings,
// preferences and preset files it writes, its state texts and share codes, a reference file,
// the embedded help documents, an exported data package, short audio files in every format the
// analysis reads, host sessions and update replies.
namespace
{
juce::File seedFolder;

// The door must be a name from fuzzDoors, since main counts the seeds under those names. A seed of
// the same name is replaced.
void writeSeed (const char* door, const juce::String& name, const void* data, size_t size)
{
    const auto folder = seedFolder.getChildFile (door);
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (data, size);
}

void writeSeed (const char* door, const juce::String& name, const juce::MemoryBlock& block)
{
    writeSeed (door, name, block.getData(), block.getSize());
}

// The byte count leaves out the terminating zero. This matters for update_reply, where the first
// zero byte ends the reply and the stored time follows.
void writeSeed (const char* door, const juce::String& name, const juce::String& text)
{
    writeSeed (door, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void copySeed (const char* door, const juce::String& name, const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (file.loadFileAsData (bytes))
        writeSeed (door, name, bytes);
}

void writeStateSeeds (KestruneVeskZQAudioProcessor& processor)
{
    juce::MemoryBlock block;
    // Taken before selectPreset below, so that "default" is the state before any preset is chosen.
    processor.getStateInformation (block);
    writeSeed ("state_block", "default", block);

    auto text = StateText::write (processor.getStateController());
    writeSeed ("pasted_text", "default", text);
    // Adds a preset name as the element's first attribute, which gives the pasted-text door a name
    // to check and store under. If the opening tag were not found, the text would stay equal to
    // the default seed.
    writeSeed ("pasted_text", "share-code",
               text.replaceFirstOccurrenceOf ("<" + StateText::elementName() + " ", "<" + StateText::elementName() + " "
                                                                                        + StateText::presetNameAttribute
                                                                                        + "=\"Shared\" "));

    processor.getStateController().selectPreset (3);
    processor.getStateInformation (block);
    writeSeed ("state_block", "preset-3", block);
    writeSeed ("pasted_text", "preset-3", StateText::write (processor.getStateController()));
}

void writeFileSeeds (KestruneVeskZQAudioProcessor& processor)
{
    auto& controller = processor.getStateController();
    const auto folder = platform::makerDataFolder();
    const auto settings = folder.getChildFile (KestruneAudioProcessor::settingsFileName);
    const auto preferences = folder.getChildFile (KestruneAudioProcessor::preferencesFileName);

    // Sets the same section and key that the settings door reads. The first copies come before the
    // presets are stored, the later ones after.
    controller.setSetting ("web", "update_service", "http://127.0.0.1/");
    copySeed ("settings_file", "settings", settings);
    copySeed ("settings_file", "preferences", preferences);

    controller.storeUserPreset (controller.findFreeUserSlot(), "Mine");
    controller.overwriteDefaultPreset();
    controller.storeUserPreset (controller.findFreeUserSlot(), "Other");
    copySeed ("preset_file", "user-presets", settings);
    copySeed ("settings_file", "with-presets", settings);

    // Exported once the presets are stored, and written to the home folder rather than into the
    // folder being packed.
    const auto package = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("data.zip");

    if (localData::exportPackage (folder, package).wasOk())
        copySeed ("zip_import", "exported", package);

    auto& learning = processor.getLearnController();
    learning.usePinkNoiseReference();
    const auto reference = folder.getChildFile ("pink.veskzqref");

    if (learning.saveReferenceFile (reference))
        copySeed ("reference_file", "pink-noise", reference);
}

// The embedded help documents' entries in the form of the user's help file:
// { "help": { "<id>": { "title": ..., "description": ... } } }.
void writeHelpSeeds()
{
    for (const auto* name : { "help_xml", "defaultHelp_xml" })
    {
        int size = 0;
        const auto* data = getNamedResource (name, size);
        const auto document = data != nullptr ? juce::parseXML (juce::String::fromUTF8 (data, size)) : nullptr;

        if (document == nullptr)
            continue;

        // Reference counted: the var wrapped around it takes ownership, so nothing here deletes
        // it. The tag name becomes the id; of two entries with the same tag, the later one wins.
        auto* help = new juce::DynamicObject();

        for (auto* entry : document->getChildIterator())
        {
            auto* text = new juce::DynamicObject();
            text->setProperty ("title", entry->getStringAttribute ("title"));
            text->setProperty ("description", entry->getAllSubText());
            help->setProperty (entry->getTagName(), juce::var (text));
        }

        auto* root = new juce::DynamicObject();
        root->setProperty ("help", juce::var (help));
        writeSeed ("help_json", juce::String (name).replace ("_xml", ".json"), juce::JSON::toString (juce::var (root)));
    }
}

void writeAudioSeeds (const juce::AudioFormatManager& formats)
{
    constexpr int frames = 3000;
    // About 68 ms at 44.1 kHz. The second channel runs at twice the frequency of the first,
    // roughly 842 against 421 Hz, so the two differ.
    juce::AudioBuffer<float> sine (2, frames);

    for (int i = 0; i < frames; ++i)
        for (int channel = 0; channel < 2; ++channel)
            sine.setSample (channel, i, 0.5f * (float) std::sin (0.06 * i * (channel + 1)));

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        // Used just for the seed's name, as in sine-16.wav; the audio door tries the bytes under
        // the first ending of each format.
        const auto extension = format->getFileExtensions()[0];

        for (const int bits : format->getPossibleBitDepths())
        {
            juce::MemoryBlock bytes;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format->createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, 2, bits, {}, 0));

            if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (sine, 0, frames))
                continue;

            // Deleting the writer completes the file (WAV gets its final lengths in the header)
            // and destroys the stream, which trims bytes to the size written. Both must happen
            // before the seed is saved.
            writer.reset();
            writeSeed ("audio_file", "sine-" + juce::String (bits) + extension, bytes);
        }
    }
}

// One host session in the door's form (HostValuesInput.h).
class HostSession
{
public:
    HostSession (uint8_t layout, double rate, int32_t blockSize)
    {
        add (layout);
        add (rate);
        add (blockSize);
    }

    // Each value is appended at the size of its own type, so callers must pass the exact types the
    // door reads: (uint16_t) 512 adds 2 bytes, while a plain 512 would add 4 and shift all that
    // follows. A float block step is 1 + 2 + 4 = 7 bytes, after a session head of 1 + 8 + 4 = 13.
    template <typename... Values>
    HostSession& step (hostValuesInput::Step kind, Values... values)
    {
        add ((uint8_t) kind);
        (add (values), ...);
        return *this;
    }

    const juce::MemoryBlock& bytes() const { return block; }

private:
    template <typename Value>
    void add (Value value)
    {
        block.append (&value, sizeof (value));
    }

    juce::MemoryBlock block;
};

void writeHostSeeds()
{
    using hostValuesInput::Step;

    writeSeed ("host_values", "stereo-48k",
               HostSession (0, 48000.0, 512)
                   .step (Step::floatBlock, (uint16_t) 512, 0.25f)
                   .step (Step::parameter, (uint16_t) 2, 0.75f)
                   .step (Step::floatBlock, (uint16_t) 512, 0.25f)
                   .bytes());
    writeSeed ("host_values", "double-44k",
               HostSession (1, 44100.0, 256)
                   .step (Step::doubleBlock, (uint16_t) 256, 0.5)
                   .step (Step::parameter, (uint16_t) 130, 1.0f)
                   .step (Step::doubleBlock, (uint16_t) 100, 0.5)
                   .step (Step::bypassedBlock, (uint16_t) 256, 0.5f)
                   .bytes());
    // Prepares a second time with no release in between, then sends blocks of the new, smaller
    // size.
    writeSeed ("host_values", "mono-96k",
               HostSession (2, 96000.0, 1024)
                   .step (Step::floatBlock, (uint16_t) 1024, 0.1f)
                   .step (Step::prepare, 192000.0, (int32_t) 64)
                   .step (Step::floatBlock, (uint16_t) 64, 0.1f)
                   .step (Step::nonRealtime, (uint8_t) 1)
                   .step (Step::floatBlock, (uint16_t) 64, 0.1f)
                   .step (Step::release)
                   .bytes());
}

void writeUpdateSeeds()
{
    const auto now = juce::String (juce::Time::currentTimeMillis());

    // Only the names are trimmed: the last reply keeps its newline, which the door trims. With no
    // zero byte in them, the door uses the current time as the stored one.
    for (const auto& reply :
         { juce::String ("2.1.6"), juce::String ("2.1.7"), juce::String ("1.9"), juce::String ("3.0.0.1\n") })
        writeSeed ("update_reply", "reply-" + reply.trim(), reply);

    // The zero byte ends the reply "2.2" and the time of this run follows in milliseconds, so this
    // seed changes from run to run.
    std::vector<char> withTime { '2', '.', '2', 0 };
    withTime.insert (withTime.end(), now.toRawUTF8(), now.toRawUTF8() + now.getNumBytesAsUTF8());
    writeSeed ("update_reply", "reply-with-time", withTime.data(), withTime.size());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: write_fuzz_seeds <folder>\n");
        return 2;
    }

    seedFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Everything the named folder held is deleted, so that no seed of an earlier run stays; the
    // argument must not name a folder with other content.
    seedFolder.deleteRecursively();

    // Made before the framework and the processor, so it is destroyed after both.
    const ScopedTestHome home;
    const juce::ScopedJuceInitialiser_GUI framework;

    {
        KestruneVeskZQAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);

        // The state seeds come first, because writeFileSeeds goes on to store presets and
        // overwrite the default one.
        writeStateSeeds (processor);
        writeFileSeeds (processor);
        writeAudioSeeds (processor.getLearnController().getAudioFormatManager());
        processor.releaseResources();
    }

    writeHelpSeeds();
    writeHostSeeds();
    writeUpdateSeeds();

    for (const auto& door : fuzzDoors)
        std::printf ("%-15s %d seeds\n", door.name,
                     seedFolder.getChildFile (door.name).getNumberOfChildFiles (juce::File::findFiles));

    return 0;
}
