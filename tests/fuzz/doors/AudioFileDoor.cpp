#include "tests/fuzz/doors/DoorSupport.h"
#include "tests/fuzz/doors/Doors.h"

#include "product/KestruneVeskZQAudioProcessor.h"

#include <chrono>
#include <thread>

// An audio file the user picks for analysis in the smart-operations panel, under each name
// ending the analysis reads (the reader is chosen by it), analysed to its end.
void fuzzAudioFile (const uint8_t* data, size_t size)
{
    auto& controller = doorSupport::productProcessor().getLearnController();
    const auto& formats = controller.getAudioFormatManager();

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        const auto extensions = formats.getKnownFormat (i)->getFileExtensions();

        if (extensions.isEmpty())
            continue;

        const auto file = doorSupport::writeScratchFile ("audio" + extensions[0], data, size);

        if (! controller.startFileAnalysis (file))
            continue;

        // The analysis runs on its own thread; a run that never ends is the fuzzer's timeout.
        while (! controller.isFileAnalysisFinished())
            std::this_thread::sleep_for (std::chrono::microseconds (50));

        controller.finishFileAnalysis (true);
    }
}
