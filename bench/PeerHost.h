#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The host side of the peer benchmark: finds and loads plug-in files through the framework's
// hosting classes, sets parameters by their names and texts as a user types them, and runs the
// framework's message loop between the calls, as a host does.
namespace peer
{
// One plug-in type in a file, ready for instances.
struct PluginType
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

// Loads the description of the plug-in named in the file (any name when empty); false and a
// reason when the file holds no such plug-in.
bool describe (std::unique_ptr<juce::AudioPluginFormat> format, const juce::String& path, const juce::String& name,
               PluginType& type, juce::String& error);

// The first file below the folders whose name contains every one of the words (any case).
juce::File findFile (const juce::StringArray& folders, const juce::StringArray& words, bool directories);

// An instance as a host creates it; null and a reason when it fails.
std::unique_ptr<juce::AudioPluginInstance> createInstance (const PluginType& type, double rate, int blockSize,
                                                           juce::String& error);

// A parameter setting as a user enters it: the parameter's name as the host shows it and the
// text typed for its value.
struct Setting
{
    juce::String name;
    juce::String text;
};

// Sets each parameter by the plug-in's own text-to-value conversion and checks what the plug-in
// shows afterwards. Where the format offers no conversion (a VST2 plug-in shows texts but does not
// read them), the value whose shown text matches is searched for. Returns an empty string, or
// what could not be set.
juce::String apply (juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings);

// Reads every setting back after all were applied (one parameter can move another); an empty
// string, or the first that does not show its text.
juce::String verify (juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings);

// Whether the text the plug-in shows stands for the text entered: the same number (a "k" before
// the unit scales it by a thousand) within the display's rounding, or the same words.
bool showsText (const juce::String& shown, const juce::String& entered);

// Every parameter's name and current text, one a line, for choosing the settings' names.
juce::String describeParameters (juce::AudioPluginInstance& plugin);

// Handles the framework's pending messages (restarts, latency changes) until none comes for a
// little while, at most for a second.
void dispatchPendingMessages();
} // namespace peer
