#pragma once

#include "gui/shell/ports/PortWindows.h"

#include <juce_core/juce_core.h>

#include <functional>

// File choosers that never block: each call returns at once and hands the chosen file over
// later, on the message thread; an empty File when the user cancelled. A callback whose
// chooser was still open when the port went is not called.
class FileChoosers : public PortWindows
{
public:
    struct Request
    {
        juce::String title;
        juce::File initialLocation;
        juce::String patterns; // "*.zip" or "*.a;*.b"; empty for every file
    };

    virtual ~FileChoosers() = default;

    // An existing file to read.
    virtual void chooseFileToOpen (const Request& request, std::function<void (const juce::File&)> onChosen) = 0;

    // A file to write; with warnAboutOverwriting the user confirms replacing an existing one.
    virtual void chooseFileToSave (const Request& request, bool warnAboutOverwriting,
                                   std::function<void (const juce::File&)> onChosen) = 0;
};
