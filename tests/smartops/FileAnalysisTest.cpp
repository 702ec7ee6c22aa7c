#include "tests/smartops/LearnControllerTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include "dsp/analysis/SpectrumAnalyser.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>

using namespace learnTest;

namespace
{
constexpr double fileRate = 44100.0;
constexpr int blockSize = KestruneTemplateLearnController::AnalyserThread::blockSize;

struct TemporaryFolder
{
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder = kzvtest::scratchFolder().getNonexistentChildFile ("kzv-file-analysis", "", false);
};

enum class Format
{
    wav,
    aiff,
    flac,
    ogg
};

const char* extensionOf (Format format)
{
    switch (format)
    {
        case Format::wav:
            return ".wav";
        case Format::aiff:
            return ".aiff";
        case Format::flac:
            return ".flac";
        case Format::ogg:
            return ".ogg";
    }

    return "";
}

std::unique_ptr<juce::AudioFormat> makeFormat (Format format)
{
    switch (format)
    {
        case Format::wav:
            return std::make_unique<juce::WavAudioFormat>();
        case Format::aiff:
            return std::make_unique<juce::AiffAudioFormat>();
        case Format::flac:
            return std::make_unique<juce::FlacAudioFormat>();
        case Format::ogg:
            return std::make_unique<juce::OggVorbisAudioFormat>();
    }

    return {};
}

// Pink noise with a tone, a different noise per channel.
juce::AudioBuffer<float> testSignal (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);

    for (int c = 0; c < channels; ++c)
    {
        PinkNoise noise (17 + (unsigned) c, 0.2);

        for (int i = 0; i < frames; ++i)
            buffer.setSample (
                c, i,
                (float) (noise.next() + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / fileRate)));
    }

    return buffer;
}

// Writes the signal with the framework's writer of the format (24 bits, 16 for Ogg Vorbis, unless
// given).
juce::File writeFile (const TemporaryFolder& folder, Format format, const juce::AudioBuffer<float>& signal,
                      const juce::String& name = "signal", int bitDepth = 0, double rate = fileRate)
{
    const auto file = folder.file (name + extensionOf (format));
    auto audioFormat = makeFormat (format);
    const int bits = bitDepth > 0 ? bitDepth : format == Format::ogg ? 16 : 24;
    const int quality = format == Format::ogg ? audioFormat->getQualityOptions().size() - 1 : 0;

    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (
        new juce::FileOutputStream (file), rate, (unsigned int) signal.getNumChannels(), bits, {}, quality));
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
    {
        EXPECT_TRUE (writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()));
    }

    return file;
}

// The samples as the framework's reader decodes them: two channels (a mono file's one twice).
juce::AudioBuffer<float> decode (const juce::File& file, juce::int64 frames = -1)
{
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));
    EXPECT_NE (reader, nullptr);

    if (reader == nullptr)
        return {};

    const int count = (int) (frames < 0 ? reader->lengthInSamples : frames);
    juce::AudioBuffer<float> buffer (2, count);
    buffer.clear();
    reader->read (&buffer, 0, count, 0, true, true);
    return buffer;
}

// The reference a default analyser gives for the first `frames` of the samples, fed one pair at
// a time, one update per hop.
class ReferenceAnalysis
{
public:
    ReferenceAnalysis()
    {
        analyser.prepare (fileRate);
        analyser.setAccumulate (true);
    }

    void feed (const juce::AudioBuffer<float>& samples, int start, int count)
    {
        for (int i = start; i < start + count; ++i)
        {
            analyser.pushSamplePair (samples.getSample (0, i), samples.getSample (1, i));
            analyser.advance (1);
        }
    }

    BandTable table() const
    {
        double averages[analysisBandCount], gated[analysisBandCount], percentiles[analysisBandCount];
        analyser.getAverageBandSpectrum (averages);
        analyser.getBandStatistics (gated, false);
        analyser.getBandStatistics (percentiles, true);
        BandTable result;

        for (size_t band = 0; band < result.size(); ++band)
            result[band] = { averages[band], gated[band], percentiles[band] };

        return result;
    }

private:
    SpectrumAnalyser analyser;
};

BandTable analyse (const juce::AudioBuffer<float>& samples)
{
    ReferenceAnalysis analysis;
    analysis.feed (samples, 0, samples.getNumSamples());
    return analysis.table();
}

void expectTablesEqual (const BandTable& actual, const BandTable& expected)
{
    for (size_t band = 0; band < actual.size(); ++band)
    {
        EXPECT_NEAR (actual[band].average, expected[band].average, 1e-9) << band;
        EXPECT_NEAR (actual[band].gated, expected[band].gated, 1e-9) << band;
        EXPECT_NEAR (actual[band].percentile, expected[band].percentile, 1e-9) << band;
    }
}

bool waitForFinish (KestruneTemplateLearnController& controller, int timeoutMs = 60000)
{
    return waitFor ([&] { return controller.isFileAnalysisFinished(); }, timeoutMs);
}
} // namespace

TEST (FileAnalysis, ReadsWavAiffFlacAndOggVorbis)
{
    ScriptedInstance instance;
    const auto& manager = instance.controller.getAudioFormatManager();
    juce::StringArray names;

    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        names.add (manager.getKnownFormat (i)->getFormatName());

    EXPECT_EQ (names, juce::StringArray ({ "WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file" }));
}

// Mono and stereo files of every format give the reference that the engines' analyser computes
// from the decoded samples.
TEST (FileAnalysis, EveryFormatGivesTheAnalysersReference)
{
    TemporaryFolder folder;

    for (const auto format : { Format::wav, Format::aiff, Format::flac, Format::ogg })
    {
        for (const int channels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (extensionOf (format)) + " " + juce::String (channels));
            const auto file =
                writeFile (folder, format, testSignal (channels, 110250), "signal" + juce::String (channels));
            const auto expected = analyse (decode (file));

            ScriptedInstance instance;
            auto& controller = instance.controller;
            controller.usePinkNoiseReference();
            controller.takeReferenceChanged (true);

            ASSERT_TRUE (controller.startFileAnalysis (file));
            ASSERT_TRUE (waitForFinish (controller));
            EXPECT_EQ (controller.getFileAnalysisProgress(), 100);

            expectTablesEqual (controller.getReferenceTable(), expected);
            EXPECT_TRUE (controller.hasReference());
            EXPECT_FALSE (controller.isReferencePinkNoise());
            EXPECT_FALSE (controller.takeReferenceChanged (false)); // a file analysis is no reference source
            EXPECT_GT (controller.getReferenceTable()[30].gated, -60.0);
        }
    }
}

TEST (FileAnalysis, ProgressIsMinusOneWithoutAnAnalysis)
{
    TemporaryFolder folder;
    ScriptedInstance instance;
    auto& controller = instance.controller;
    EXPECT_EQ (controller.getFileAnalysisProgress(), -1);
    EXPECT_FALSE (controller.isFileAnalysisFinished());
    EXPECT_FALSE (controller.finishFileAnalysis (true));

    ASSERT_TRUE (controller.startFileAnalysis (writeFile (folder, Format::wav, testSignal (2, 30000))));
    ASSERT_TRUE (waitForFinish (controller));
    EXPECT_EQ (controller.getFileAnalysisProgress(), 100);

    EXPECT_TRUE (controller.finishFileAnalysis (false));
    EXPECT_EQ (controller.getFileAnalysisProgress(), 100);
    EXPECT_TRUE (controller.finishFileAnalysis (true));
    EXPECT_EQ (controller.getFileAnalysisProgress(), -1);
    EXPECT_FALSE (controller.isFileAnalysisFinished());
    EXPECT_FALSE (controller.finishFileAnalysis (true));
}

// A stopped analysis ends after its block in progress with progress 100, and the reference holds
// the statistics of the blocks read.
TEST (FileAnalysis, AStopKeepsTheBlocksRead)
{
    TemporaryFolder folder;
    const auto signal = testSignal (1, 120 * (int) fileRate);
    const auto file = writeFile (folder, Format::wav, signal);
    const auto samples = decode (file);

    ScriptedInstance instance;
    auto& controller = instance.controller;
    ASSERT_TRUE (controller.startFileAnalysis (file));
    ASSERT_TRUE (waitFor ([&] { return controller.getFileAnalysisProgress() >= 1; }));
    EXPECT_FALSE (controller.finishFileAnalysis (false));

    controller.stopFileAnalysis();
    ASSERT_TRUE (waitForFinish (controller));
    EXPECT_EQ (controller.getFileAnalysisProgress(), 100);

    // The reference is the analysis of a whole number of blocks, fewer than the file holds.
    const auto reference = controller.getReferenceTable();
    ReferenceAnalysis analysis;
    int blocksMatching = 0;

    for (int block = 1; block * blockSize <= samples.getNumSamples() && blocksMatching == 0; ++block)
    {
        analysis.feed (samples, (block - 1) * blockSize, blockSize);

        if (analysis.table() == reference)
            blocksMatching = block;
    }

    EXPECT_GT (blocksMatching, 0);
    EXPECT_LT (blocksMatching * blockSize, samples.getNumSamples() / 2);
}

TEST (FileAnalysis, AFileNoFormatReadsIsRefusedAndLeavesARunningAnalysisAlone)
{
    TemporaryFolder folder;
    const auto longFile = writeFile (folder, Format::wav, testSignal (1, 60 * (int) fileRate), "long");
    const auto notAudio = folder.file ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("these are not samples"));

    ScriptedInstance instance;
    auto& controller = instance.controller;
    EXPECT_FALSE (controller.startFileAnalysis (notAudio));
    EXPECT_EQ (controller.getFileAnalysisProgress(), -1);

    ASSERT_TRUE (controller.startFileAnalysis (longFile));
    ASSERT_TRUE (waitFor ([&] { return controller.getFileAnalysisProgress() >= 1; }));

    for (const auto& refused : { notAudio, folder.file ("missing.wav"), folder.folder, juce::File() })
    {
        EXPECT_FALSE (controller.startFileAnalysis (refused));
        EXPECT_GE (controller.getFileAnalysisProgress(), 1);
    }

    ASSERT_TRUE (waitForFinish (controller));
    expectTablesEqual (controller.getReferenceTable(), analyse (decode (longFile)));
}

// A header that claims far more frames than the file holds: the analysis ends when the data is
// used up instead of analysing the silence the reader would pad it with.
TEST (FileAnalysis, EndsWhenTheDataIsUsedUp)
{
    TemporaryFolder folder;
    const int frames = 44100;
    const auto file = writeFile (folder, Format::wav, testSignal (2, frames));

    // The data chunk's size (and the RIFF size) claim about 700 million frames (4.5 hours).
    {
        juce::MemoryBlock content;
        ASSERT_TRUE (file.loadFileAsData (content));
        auto* bytes = static_cast<char*> (content.getData());
        const std::string header (bytes, std::min<size_t> (content.getSize(), 512));
        const auto dataChunk = header.find ("data", 12);
        ASSERT_NE (dataChunk, std::string::npos);

        const juce::uint32 claimed = juce::ByteOrder::swapIfBigEndian (4200000000u);
        const juce::uint32 riff = juce::ByteOrder::swapIfBigEndian (4200000000u + (juce::uint32) dataChunk);
        std::memcpy (bytes + dataChunk + 4, &claimed, 4);
        std::memcpy (bytes + 4, &riff, 4);
        ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));
    }

    // The frames the file holds, no more: its bytes bound the length the header claims.
    const auto samples = decode (file, frames);

    ScriptedInstance instance;
    auto& controller = instance.controller;
    // Analysing the claimed length would take minutes.
    ASSERT_TRUE (controller.startFileAnalysis (file));
    ASSERT_TRUE (waitForFinish (controller, 20000));
    EXPECT_EQ (controller.getFileAnalysisProgress(), 100);
    expectTablesEqual (controller.getReferenceTable(), analyse (samples));
}

// Every block's reference replaces the cached results that used the old one.
TEST (FileAnalysis, ClearsTheCache)
{
    TemporaryFolder folder;
    ScriptedInstance instance;
    auto writers = std::make_shared<RecordingWriters>();
    instance.controller.setResultWriters (writers);
    instance.learn (levels (-20.0));
    instance.controller.usePinkNoiseReference();
    instance.controller.requestOperation (0, fullRequest());
    ASSERT_TRUE (waitFor ([&] { return instance.controller.getFinishedGeneration() == 1; }));
    ASSERT_EQ (instance.controller.getAnalysisCache().size(), 1u);

    ASSERT_TRUE (instance.controller.startFileAnalysis (writeFile (folder, Format::flac, testSignal (2, 20000))));
    ASSERT_TRUE (waitForFinish (instance.controller));
    EXPECT_EQ (instance.controller.getAnalysisCache().size(), 0u);
}

// Digital silence that a file really holds at its end is analysed like any other part of it.
TEST (FileAnalysis, TrailingSilenceOfTheFileIsAnalysed)
{
    TemporaryFolder folder;
    const int soundFrames = 44100, silentFrames = 20 * 44100;
    auto signal = testSignal (2, soundFrames + silentFrames);
    signal.clear (soundFrames, silentFrames);

    for (const auto format : { Format::wav, Format::aiff, Format::flac, Format::ogg })
    {
        SCOPED_TRACE (extensionOf (format));
        const auto file = writeFile (folder, format, signal);
        const auto expected = analyse (decode (file));

        ScriptedInstance instance;
        ASSERT_TRUE (instance.controller.startFileAnalysis (file));
        ASSERT_TRUE (waitForFinish (instance.controller));
        expectTablesEqual (instance.controller.getReferenceTable(), expected);
    }
}

namespace
{
// The file's bytes with a change made to them.
void patchFile (const juce::File& file, const std::function<void (juce::MemoryBlock&)>& change)
{
    juce::MemoryBlock content;
    ASSERT_TRUE (file.loadFileAsData (content));
    change (content);
    ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));
}

size_t findChunk (const juce::MemoryBlock& content, const char* id)
{
    const std::string bytes (static_cast<const char*> (content.getData()), content.getSize());
    const auto at = bytes.find (id);
    EXPECT_NE (at, std::string::npos) << id;
    return at;
}

void putLittleEndian (juce::uint8* at, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = (juce::uint8) (value >> (8 * i));
}

void putBigEndian (juce::uint8* at, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[bytes - 1 - i] = (juce::uint8) (value >> (8 * i));
}

void setWavRate (const juce::File& file, juce::uint32 rate)
{
    patchFile (file, [rate] (juce::MemoryBlock& content) {
        const auto value = juce::ByteOrder::swapIfBigEndian (rate);
        std::memcpy (static_cast<char*> (content.getData()) + findChunk (content, "fmt ") + 12, &value, 4);
    });
}

// The 36-bit total of the FLAC stream information block, the first block after "fLaC".
void setFlacTotal (const juce::File& file, juce::uint64 total)
{
    patchFile (file, [total] (juce::MemoryBlock& content) {
        auto* bytes = static_cast<juce::uint8*> (content.getData());
        ASSERT_EQ (std::memcmp (bytes, "fLaC", 4), 0);
        bytes[21] = (juce::uint8) ((bytes[21] & 0xf0) | ((total >> 32) & 0x0f));

        for (int i = 0; i < 4; ++i)
            bytes[22 + i] = (juce::uint8) (total >> (24 - 8 * i));
    });
}

void cutShort (const juce::File& file, int bytesRemoved)
{
    patchFile (file, [bytesRemoved] (juce::MemoryBlock& content) {
        content.setSize (content.getSize() - (size_t) bytesRemoved);
    });
}

// The reference an analysis of the file leaves.
BandTable analysisOf (const juce::File& file)
{
    ScriptedInstance instance;
    auto& controller = instance.controller;
    EXPECT_TRUE (controller.startFileAnalysis (file));
    EXPECT_TRUE (waitForFinish (controller, 20000)) << "the analysis goes on";
    EXPECT_EQ (controller.getFileAnalysisProgress(), 100);
    return controller.getReferenceTable();
}
} // namespace

// A rate the engine does not serve refuses the file as one no format reads: no analysis is
// started and the panel says so with its usual text.
TEST (FileAnalysis, RatesTheEngineDoesNotServeAreRefused)
{
    TemporaryFolder folder;

    for (const juce::uint32 rate : { 2147483647u, 0u, 768001u, 999u, 4294967295u })
    {
        SCOPED_TRACE (rate);
        const auto file = writeFile (folder, Format::wav, testSignal (2, 5000), "rate" + juce::String (rate));
        setWavRate (file, rate);

        ScriptedInstance instance;
        EXPECT_FALSE (instance.controller.startFileAnalysis (file));
        EXPECT_EQ (instance.controller.getFileAnalysisProgress(), -1);
    }

    // The edges of the engine's range are analysed.
    for (const double rate : { 1000.0, 768000.0 })
    {
        SCOPED_TRACE (rate);
        const auto file = writeFile (folder, Format::wav, testSignal (2, 5000), "edge" + juce::String (rate), 16, rate);
        ScriptedInstance instance;
        ASSERT_TRUE (instance.controller.startFileAnalysis (file));
        ASSERT_TRUE (waitForFinish (instance.controller));
        EXPECT_EQ (instance.controller.getFileAnalysisProgress(), 100);
    }
}

// An uncompressed file cut short is analysed for the whole frames it holds, whatever its bit
// depth: the zero bytes a reader pads it with are never analysed (an 8-bit WAV would read them
// as -1.0).
TEST (FileAnalysis, AnUncompressedFileCutShortEndsAtItsLastWholeFrame)
{
    struct Case
    {
        Format format;
        int channels;
        int bits;
    };

    const int frames = 30000, removed = 1001;
    TemporaryFolder folder;

    for (const auto& c : { Case { Format::wav, 2, 8 }, Case { Format::wav, 1, 8 }, Case { Format::wav, 2, 16 },
                           Case { Format::wav, 1, 24 }, Case { Format::wav, 2, 32 }, Case { Format::aiff, 2, 8 },
                           Case { Format::aiff, 1, 24 } })
    {
        SCOPED_TRACE (juce::String (extensionOf (c.format)) + " " + juce::String (c.channels) + " channels, "
                      + juce::String (c.bits) + " bits");
        const auto file = writeFile (folder, c.format, testSignal (c.channels, frames),
                                     "short" + juce::String (c.channels) + "-" + juce::String (c.bits), c.bits);
        cutShort (file, removed);

        const int frameBytes = c.channels * c.bits / 8;
        const int held = frames - (removed + frameBytes - 1) / frameBytes;
        expectTablesEqual (analysisOf (file), analyse (decode (file, held)));

        // The source gives those frames and no more.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto source = AudioFileSource::open (formats, file);
        ASSERT_NE (source, nullptr);
        EXPECT_LE (source->getLength(), file.getSize() / frameBytes) << "bounded by the bytes on disk";
        EXPECT_GE (source->getLength(), held);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::int64 total = 0;

        for (int got; (got = source->read (buffer, total, blockSize)) > 0;)
            total += got;

        EXPECT_EQ (total, held);
    }
}

// A header claiming far more than the file holds: an uncompressed file's length is bounded by
// its bytes, a compressed one ends once its data is used up.
TEST (FileAnalysis, AClaimBeyondTheFileIsBoundedByWhatItHolds)
{
    TemporaryFolder folder;
    const int frames = 20000;
    const auto signal = testSignal (2, frames);

    const auto wav = writeFile (folder, Format::wav, signal, "claim", 8);
    patchFile (wav, [] (juce::MemoryBlock& content) {
        const auto claimed = juce::ByteOrder::swapIfBigEndian (4200000000u);
        std::memcpy (static_cast<char*> (content.getData()) + findChunk (content, "data") + 4, &claimed, 4);
    });

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto source = AudioFileSource::open (formats, wav);
    ASSERT_NE (source, nullptr);
    EXPECT_LE (source->getLength(), wav.getSize() / 2) << "no more frames than bytes on disk hold";
    expectTablesEqual (analysisOf (wav), analyse (decode (wav, frames)));

    // A FLAC file of some kilobytes claiming 13.9 million frames: its frames and nothing of what
    // its reader pads them with.
    const auto flac = writeFile (folder, Format::flac, signal, "claim", 16);
    const auto expected = analyse (decode (flac, frames));
    setFlacTotal (flac, 13900000);
    expectTablesEqual (analysisOf (flac), expected);
}

// A header's channel count or sample size beyond what an uncompressed file's reader can step
// through (a frame larger than its 5760-byte step, or a count it reads as negative and so as four
// billion) refuses the file; a file of many channels within them opens.
TEST (FileAnalysis, FramesTheReadersCannotStepThroughAreRefused)
{
    struct Case
    {
        Format format;
        juce::uint16 channels;
        juce::uint16 bits;
        bool opens;
    };

    TemporaryFolder folder;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : { Case { Format::wav, 0xfff9, 16, false }, Case { Format::aiff, 0xfff9, 16, false },
                           Case { Format::wav, 3000, 16, false }, Case { Format::aiff, 3000, 16, false },
                           Case { Format::aiff, 2, 0xffff, false }, Case { Format::aiff, 2, 40, false },
                           Case { Format::wav, 1024, 32, true }, Case { Format::aiff, 64, 24, true } })
    {
        SCOPED_TRACE (juce::String (extensionOf (c.format)) + " " + juce::String (c.channels) + " channels, "
                      + juce::String (c.bits) + " bits");
        const auto file = writeFile (folder, c.format, testSignal (2, 30000),
                                     "frame" + juce::String (c.channels) + "-" + juce::String (c.bits), 16);

        // The channel count and sample size where each format's header keeps them.
        patchFile (file, [&c] (juce::MemoryBlock& content) {
            auto* bytes = static_cast<juce::uint8*> (content.getData());

            if (c.format == Format::wav)
            {
                const auto at = findChunk (content, "fmt ") + 8;
                const auto frameBytes = (juce::uint32) c.channels * c.bits / 8;
                putLittleEndian (bytes + at + 2, c.channels, 2);
                putLittleEndian (bytes + at + 8, frameBytes * (juce::uint32) fileRate, 4);
                putLittleEndian (bytes + at + 12, frameBytes, 2);
                putLittleEndian (bytes + at + 14, c.bits, 2);
            }
            else
            {
                const auto at = findChunk (content, "COMM") + 8;
                putBigEndian (bytes + at, c.channels, 2);
                putBigEndian (bytes + at + 6, c.bits, 2);
            }
        });

        EXPECT_EQ (AudioFileSource::open (formats, file) != nullptr, c.opens);
    }
}

// Samples that are not finite, or far beyond full scale, are analysed as silence.
TEST (FileAnalysis, DamagedSamplesReadAsSilence)
{
    TemporaryFolder folder;
    auto signal = testSignal (2, 10000);
    auto clean = signal;

    for (const int i : { 10, 2047, 2048, 5000, 9999 })
    {
        signal.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
        signal.setSample (1, i, i % 2 == 0 ? std::numeric_limits<float>::infinity() : 3.0e38f);
        clean.setSample (0, i, 0.0f);
        clean.setSample (1, i, 0.0f);
    }

    const auto file = writeFile (folder, Format::wav, signal, "damaged", 32);
    const auto reference = analysisOf (file);

    for (const auto& band : reference)
        ASSERT_TRUE (std::isfinite (band.average) && std::isfinite (band.gated) && std::isfinite (band.percentile));

    expectTablesEqual (reference, analyse (clean));
}

namespace
{
// The frames a source gives, read from the start in blocks as the analysis reads them, up to
// limit.
juce::int64 framesGiven (const juce::File& file, juce::int64 limit)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto source = AudioFileSource::open (formats, file);
    EXPECT_NE (source, nullptr);

    if (source == nullptr)
        return -1;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::int64 total = 0;

    for (int got; total < limit && (got = source->read (buffer, total, blockSize)) > 0;)
        total += got;

    return total;
}

// An empty metadata block of a reserved type put after the FLAC stream information block,
// followed by zero bytes: the decoder reads on through them as metadata and never gets to a
// frame, and the framework's reader pads every block it is asked for without ever reaching the
// end of the file.
void insertStallingMetadata (const juce::File& file)
{
    patchFile (file, [] (juce::MemoryBlock& content) {
        constexpr size_t streamInfoEnd = 4 + 4 + 34;
        static_cast<juce::uint8*> (content.getData())[4] &= 0x7f; // not the last block any more

        juce::MemoryBlock stall (8194, true);
        static_cast<juce::uint8*> (stall.getData())[0] = 0x20;
        content.insert (stall.getData(), stall.getSize(), streamInfoEnd);
    });
}
} // namespace

// A compressed file ends with the last frame its decoder gets out of its stream, whatever its
// header claims and whatever its reader pads with beyond: a claim beyond the data (up to the
// largest a FLAC header holds), a file cut inside a frame, and metadata that stalls the decoder
// end the analysis at once; a claim short of the data ends it at the claim.
TEST (FileAnalysis, ACompressedFileEndsWithTheFramesItsStreamHolds)
{
    constexpr int frames = 20000, flacBlock = 2048, wholeBlocks = 4;
    constexpr juce::int64 largestFlacClaim = (juce::int64 (1) << 36) - 1;
    TemporaryFolder folder;
    const auto signal = testSignal (2, frames);

    // The first whole blocks of the signal encoded alone are the first frames of the whole file
    // (FLAC frames are independent of each other), so the file cut one byte into the next
    // frame holds exactly those blocks.
    juce::AudioBuffer<float> start (2, wholeBlocks * flacBlock);
    start.copyFrom (0, 0, signal, 0, 0, start.getNumSamples());
    start.copyFrom (1, 0, signal, 1, 0, start.getNumSamples());
    const auto cutAt = writeFile (folder, Format::flac, start, "start", 16).getSize() + 1;

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> change;
        juce::int64 held;
    };

    const Case cases[] = {
        { "claims 13.9 million", [] (const juce::File& f) { setFlacTotal (f, 13900000); }, frames },
        { "claims 2^36 - 1", [] (const juce::File& f) { setFlacTotal (f, largestFlacClaim); }, frames },
        { "claims fewer", [] (const juce::File& f) { setFlacTotal (f, 12345); }, 12345 },
        { "cut inside a frame",
          [cutAt] (const juce::File& f) { cutShort (f, (int) (f.getSize() - (juce::int64) cutAt)); },
          wholeBlocks * flacBlock },
        { "stalled, claims 13.9 million",
          [] (const juce::File& f) {
              setFlacTotal (f, 13900000);
              insertStallingMetadata (f);
          },
          0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeFile (folder, Format::flac, signal, "case" + juce::String ((int) (&c - cases)), 16);
        const auto samples = decode (file, frames);
        c.change (file);

        EXPECT_EQ (framesGiven (file, 2 * frames), c.held);

        if (c.held == 0)
        {
            analysisOf (file); // ends, with nothing to analyse
            continue;
        }

        juce::AudioBuffer<float> held (2, (int) c.held);
        held.copyFrom (0, 0, samples, 0, 0, (int) c.held);
        held.copyFrom (1, 0, samples, 1, 0, (int) c.held);
        expectTablesEqual (analysisOf (file), analyse (held));
    }
}
