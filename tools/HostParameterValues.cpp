// Converts parameter texts to the values a host sets, for scripts that drive a host which can
// neither show nor parse the plug-in's value texts (scripts/daw-smoke.sh).
//
//     host_parameter_values id=text ...
//
// For each argument, a model parameter id ("bandGain_1", "eqAutoGainParam") and a value text
// as the plug-in shows it ("12 dB", "1000 Hz", "Off"), prints one line
//
//     position value text
//
// where position is the parameter's host position in the VST3 and VST2 plug-ins, value its
// normalised host value (printed so that it reads back as the same float) and text the
// plug-in's own text for that value. The plug-in's own processor does the conversion, through
// the adaptor a host talks to. An unknown id or a text the parameter refuses ends the program
// with status 1 and a message.
//
// Building the processor reads and writes the settings files in the user's data folder:
// callers point XDG_CONFIG_HOME at a temporary folder.

#include "product/KestruneVeskZQAudioProcessor.h"

#include <cstdio>

namespace
{
juce::AudioProcessorParameter* findById (KestruneVeskZQAudioProcessor& processor, const juce::String& id)
{
    auto& state = processor.getStateController();
    const auto& parameters = processor.getParameters();

    for (int position = 0; position < parameters.size(); ++position)
        if (state.getManager().getParameter (state.getParameterAtHostPosition (position)).getId() == id)
            return parameters[position];

    return nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s id=text ...\n", argv[0]);
        return 1;
    }

    KestruneVeskZQAudioProcessor processor;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument { juce::CharPointer_UTF8 (argv[i]) };
        const auto id = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto text = argument.fromFirstOccurrenceOf ("=", false, false);
        auto* parameter = findById (processor, id);

        if (parameter == nullptr || ! argument.containsChar ('='))
        {
            std::fprintf (stderr, "no parameter \"%s\"\n", id.toRawUTF8());
            return 1;
        }

        const float value = parameter->getValueForText (text);

        if (value < 0.0f)
        {
            std::fprintf (stderr, "\"%s\" refuses the text \"%s\"\n", id.toRawUTF8(), text.toRawUTF8());
            return 1;
        }

        std::printf ("%d %.9g %s\n", parameter->getParameterIndex(), (double) value,
                     parameter->getText (value, 1024).toRawUTF8());
    }

    return 0;
}
