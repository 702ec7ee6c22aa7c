#include "bench/PeerHost.h"

#include <cmath>
#include <initializer_list>
#include <optional>

namespace juce
{
// The framework's own step of its message loop (not in its headers): dispatches one message, or
// returns false at once when none waits.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace peer
{
namespace
{
// How often the search for a shown text sets a value: enough for a parameter of a thousand steps.
constexpr int choiceScanSteps = 1000;
constexpr int bisectionSteps = 40;

// The number at the start of a text and the scale of a "k" before its unit ("1.2 kHz").
std::optional<double> numberIn (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty()
        || ! (juce::CharacterFunctions::isDigit (trimmed[0]) || trimmed[0] == '-' || trimmed[0] == '+'
              || trimmed[0] == '.'))
        return std::nullopt;

    const auto number = trimmed.initialSectionContainingOnly ("+-0123456789.eE");

    // "-inf" is no number.
    if (! number.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto unit = trimmed.substring (number.length()).trimStart();
    const double scale = unit.startsWithChar ('k') && unit.length() > 1 ? 1000.0 : 1.0;
    return number.getDoubleValue() * scale;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024).trim().equalsIgnoreCase (name))
            return parameter;

    return nullptr;
}

bool setAndCheck (juce::AudioProcessorParameter& parameter, float value, const juce::String& text)
{
    parameter.setValue (value);
    return showsText (parameter.getCurrentValueAsText(), text);
}

// The value whose shown number is the entered one, for a parameter whose number rises or falls
// with its value: the middle of the values that show it, so that the display's rounding costs
// nothing ("0.00" dB is unity gain, not a hundredth of a dB off).
bool bisect (juce::AudioProcessorParameter& parameter, double target, const juce::String& text)
{
    const auto numberAt = [&parameter] (float value) {
        parameter.setValue (value);
        return numberIn (parameter.getCurrentValueAsText());
    };

    // An end of the range may show a word ("-inf", "off"): the search starts just inside it.
    const auto inside = [&numberAt] (std::initializer_list<float> values) {
        for (const auto value : values)
            if (numberAt (value))
                return value;

        return -1.0f;
    };

    const float first = inside ({ 0.0f, 1.0e-4f, 1.0e-3f, 1.0e-2f });
    const float last = inside ({ 1.0f, 1.0f - 1.0e-4f, 0.999f, 0.99f });

    if (first < 0.0f || last < 0.0f)
        return false;

    const bool rising = *numberAt (last) > *numberAt (first);

    // Where a value shows its number: -1 short of the target, 0 at it, 1 past it.
    const auto side = [&] (float value) {
        const auto shown = numberAt (value);

        if (! shown)
            return 2;

        if (std::abs (*shown - target) <= 1.0e-9 * std::max (1.0, std::abs (target)))
            return 0;

        return (*shown < target) == rising ? -1 : 1;
    };

    // The first value at or past the target, or the last value short of it or at it.
    const auto edge = [&] (bool upper) {
        float a = first, b = last;

        for (int step = 0; step < bisectionSteps && b - a > 1.0e-7f; ++step)
        {
            const float middle = 0.5f * (a + b);
            const int where = side (middle);

            if (where == 2)
                return -1.0f;

            if (upper ? where <= 0 : where < 0)
                a = middle;
            else
                b = middle;
        }

        return upper ? (side (last) <= 0 ? last : a) : (side (first) >= 0 ? first : b);
    };

    const float low = edge (false), high = edge (true);

    if (low < 0.0f || high < 0.0f)
        return false;

    return setAndCheck (parameter, 0.5f * (low + high), text) || setAndCheck (parameter, low, text)
           || setAndCheck (parameter, high, text);
}

bool scan (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    const int steps = parameter.getNumSteps() > 1 && parameter.getNumSteps() <= choiceScanSteps
                          ? parameter.getNumSteps() - 1
                          : choiceScanSteps;

    for (int i = 0; i <= steps; ++i)
        if (setAndCheck (parameter, (float) i / (float) steps, text))
            return true;

    return false;
}
} // namespace

bool describe (std::unique_ptr<juce::AudioPluginFormat> format, const juce::String& path, const juce::String& name,
               PluginType& type, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, path);

    for (auto* description : found)
    {
        if (name.isEmpty() || description->name.equalsIgnoreCase (name)
            || description->descriptiveName.equalsIgnoreCase (name))
        {
            type.description = *description;
            type.format = std::move (format);
            return true;
        }
    }

    error = found.isEmpty() ? "no plug-in in " + path : "no plug-in named \"" + name + "\" in " + path;
    return false;
}

juce::File findFile (const juce::StringArray& folders, const juce::StringArray& words, bool directories)
{
    for (const auto& folder : folders)
    {
        const juce::File root (folder);

        if (! root.isDirectory())
            continue;

        const auto kind = directories ? juce::File::findDirectories : juce::File::findFiles;

        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", kind))
        {
            const auto name = entry.getFile().getFileName();
            bool all = true;

            for (const auto& word : words)
                all = all && name.containsIgnoreCase (word);

            if (all)
                return entry.getFile();
        }
    }

    return {};
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (const PluginType& type, double rate, int blockSize,
                                                           juce::String& error)
{
    return type.format->createInstanceFromDescription (type.description, rate, blockSize, error);
}

bool showsText (const juce::String& shown, const juce::String& entered)
{
    const auto wanted = numberIn (entered);

    if (! wanted)
        return shown.trim().equalsIgnoreCase (entered.trim());

    const auto number = numberIn (shown);
    return number && std::abs (*number - *wanted) <= 0.006 * std::abs (*wanted) + 0.006;
}

juce::String apply (juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings)
{
    for (const auto& setting : settings)
    {
        auto* parameter = findParameter (plugin, setting.name);

        if (parameter == nullptr)
            return "no parameter named \"" + setting.name + "\"";

        if (setAndCheck (*parameter, parameter->getValueForText (setting.text), setting.text))
            continue;

        const auto number = numberIn (setting.text);

        if (! (number ? bisect (*parameter, *number, setting.text) : scan (*parameter, setting.text)))
            return "\"" + setting.name + "\" does not take \"" + setting.text + "\" (shows \""
                   + parameter->getCurrentValueAsText() + "\")";
    }

    return {};
}

juce::String verify (juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings)
{
    for (const auto& setting : settings)
    {
        auto* parameter = findParameter (plugin, setting.name);

        if (parameter == nullptr)
            return "no parameter named \"" + setting.name + "\"";

        if (! showsText (parameter->getCurrentValueAsText(), setting.text))
            return "\"" + setting.name + "\" shows \"" + parameter->getCurrentValueAsText() + "\", not \""
                   + setting.text + "\"";
    }

    return {};
}

juce::String describeParameters (juce::AudioPluginInstance& plugin)
{
    juce::String text;

    for (auto* parameter : plugin.getParameters())
        text << "  " << parameter->getParameterIndex() << "  \"" << parameter->getName (1024) << "\" = \""
             << parameter->getCurrentValueAsText() << "\" (" << parameter->getNumSteps() << " steps)\n";

    return text;
}

void dispatchPendingMessages()
{
    const auto start = juce::Time::getMillisecondCounter();
    auto last = start;

    while (juce::Time::getMillisecondCounter() - last < 20 && juce::Time::getMillisecondCounter() - start < 1000)
    {
        if (juce::dispatchNextMessageOnSystemQueue (true))
            last = juce::Time::getMillisecondCounter();
        else
            juce::Thread::sleep (1);
    }
}
} // namespace peer
