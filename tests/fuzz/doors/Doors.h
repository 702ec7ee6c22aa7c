#pragma once

#include <cstddef>
#include <cstdint>

// The doors through which outside input enters the product, one function each. Every door
// takes any bytes and hands them to the same production code a host, a user or the network
// reaches: as a state block, a file in the user's data folder, clipboard text, a reply. The
// fuzz targets (one per door) and the regression replay in the test suite both call these.
//
// Files go to the application-data folder that XDG_CONFIG_HOME names and to the home folder:
// callers point both at a temporary folder first (ScopedTestHome). A door that finds a broken
// promise the product makes (output that is not finite, a state that does not read back)
// reports it on stderr and aborts, as a crash would.
void fuzzStateBlock (const uint8_t* data, size_t size);
void fuzzSettingsFile (const uint8_t* data, size_t size);
void fuzzPresetFile (const uint8_t* data, size_t size);
void fuzzPastedText (const uint8_t* data, size_t size);
void fuzzReferenceFile (const uint8_t* data, size_t size);
void fuzzHelpJson (const uint8_t* data, size_t size);
void fuzzZipImport (const uint8_t* data, size_t size);
void fuzzAudioFile (const uint8_t* data, size_t size);
void fuzzHostValues (const uint8_t* data, size_t size);
void fuzzUpdateReply (const uint8_t* data, size_t size);

struct FuzzDoor
{
    const char* name; // also the folder of the door's seeds, corpus, findings and regressions
    void (*enter) (const uint8_t* data, size_t size);
};

inline constexpr FuzzDoor fuzzDoors[] = {
    { "state_block", fuzzStateBlock },   { "settings_file", fuzzSettingsFile },   { "preset_file", fuzzPresetFile },
    { "pasted_text", fuzzPastedText },   { "reference_file", fuzzReferenceFile }, { "help_json", fuzzHelpJson },
    { "zip_import", fuzzZipImport },     { "audio_file", fuzzAudioFile },         { "host_values", fuzzHostValues },
    { "update_reply", fuzzUpdateReply },
};

// The door of that name; nullptr when there is none.
const FuzzDoor* findFuzzDoor (const char* name);
