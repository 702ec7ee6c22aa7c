// Writes resources/FactoryPresets.xml, the factory preset document, from the table in
// tools/FactoryPresetTable.cpp: root "presets", one "preset" per slot with its "_Name_" and a
// "Kestrune" child that carries every parameter as id = text; one line per element, CR LF line
// ends.
//
// Every text is checked against its parameter first: it must read as a value inside the
// parameter's range, and a choice or switch must be spelled exactly as the parameter shows it.
//
// Rerun from the repository root after changing the table:
//     cmake --build build --target generate_factory_presets
//     build/tools/generate_factory_presets resources/FactoryPresets.xml
// With --check in front of the file name it writes nothing and fails unless the file already
// holds exactly this document (a test runs it so).

#include "product/ProductParameters.h"
#include "tools/FactoryPresetTable.h"

#include <iostream>
#include <limits>
#include <stdexcept>

namespace
{
// Empty when the text is what the document may hold for the parameter, else the complaint.
juce::String checkText (const Parameter& p, const juce::String& text)
{
    double x = 0.0;

    if (! p.textToValue (text, x))
        return "does not read";

    if (x < p.getMinimum() || x > p.getMaximum())
        return "lies outside " + p.valueToText (p.getMinimum()) + " .. " + p.valueToText (p.getMaximum());

    if (p.getNumSteps() > 0 && p.valueToText (x) != text)
        return "is not spelled \"" + p.valueToText (x) + "\"";

    return {};
}

void checkTable (const FactoryPresetTable& table)
{
    ParamList list (ProductParam::numParameters);
    ProductParameters::addParameters (list);

    for (const auto& preset : table.presets)
    {
        for (int i = 0; i < list.getNumParameters(); ++i)
        {
            const auto complaint = checkText (list.getParameter (i), preset.texts[i]);

            if (complaint.isNotEmpty())
                throw std::invalid_argument (
                    (preset.name + ": " + table.ids[i] + " = \"" + preset.texts[i] + "\" " + complaint).toStdString());
        }
    }
}

juce::String createDocument (const FactoryPresetTable& table)
{
    juce::XmlElement root ("presets");

    for (const auto& preset : table.presets)
    {
        auto* element = root.createNewChildElement ("preset");
        element->setAttribute ("_Name_", preset.name);

        auto* values = element->createNewChildElement ("Kestrune");

        for (int i = 0; i < table.ids.size(); ++i)
            values->setAttribute (table.ids[i], preset.texts[i]);
    }

    // One line per element: the attributes of a preset are not wrapped.
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\r\n";
    format.lineWrapLength = std::numeric_limits<int>::max();
    return root.toString (format);
}
} // namespace

int main (int argc, char** argv)
{
    const bool check = argc == 3 && juce::String (argv[1]) == "--check";

    if (argc != 2 && ! check)
    {
        std::cerr << "usage: generate_factory_presets [--check] <file>\n";
        return 2;
    }

    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]));

    try
    {
        const auto table = makeFactoryPresetTable();
        checkTable (table);
        const auto document = createDocument (table);

        if (check)
        {
            if (file.loadFileAsString() == document)
                return 0;

            std::cerr << file.getFullPathName() << " is not the document the table gives: rerun "
                      << "generate_factory_presets " << file.getFileName() << "\n";
            return 1;
        }

        if (! file.replaceWithText (document, false, false, nullptr))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "wrote " << table.presets.size() << " presets to " << file.getFullPathName() << "\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
