#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

class KestruneVeskZQAudioProcessor;

// What several doors share: the files they write, the one product processor of the process and
// the check of a promise.
namespace doorSupport
{
// The maker's data folder, emptied (with what an import leaves beside it: ".old", ".temp",
// ".replaced"), so that no input sees what an earlier one left.
juce::File freshDataFolder();

// The bytes as a file of that name in the maker's data folder, or in a scratch folder below
// the home folder.
juce::File writeDataFile (const juce::String& name, const uint8_t* data, size_t size);
juce::File writeScratchFile (const juce::String& name, const uint8_t* data, size_t size);

// The bytes as the framework's text from UTF-8, as the clipboard and the URL fetch make it.
juce::String textFromBytes (const uint8_t* data, size_t size);

// The product processor every door that needs one shares, made on first use and prepared at
// 48 kHz for blocks of 512 frames; each call first brings back the state it had when made.
KestruneVeskZQAudioProcessor& productProcessor();

// Dispatches the messages waiting on the message thread (this thread), so that none pile up
// over millions of inputs.
void dispatchPendingMessages();

// Reports the broken promise on stderr and aborts when the condition is false.
void require (bool condition, const char* promise);

// The promises of every writer of the data folder, after the operations of a door whose input
// was written to file: the file is the input as it was (nothing written over it) or a document
// that reads strictly (the writer never leaves what the reader refuses), and no temporary file
// of an interrupted write is left in the folder.
void requireWholeFile (const juce::File& file, const uint8_t* input, size_t size);
} // namespace doorSupport
