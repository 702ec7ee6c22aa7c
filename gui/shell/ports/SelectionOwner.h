#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// Holds a text on an X selection for other programs, from an X connection and a thread of its
// own ("clipboard"), so that every request for it is answered at once, whatever the thread that
// copied is doing. A host's GUI thread often runs the framework's events and at the same time
// waits for the clipboard's owner; an owner whose requests that thread answers would keep it
// waiting until it gives up.
//
// Offered: TARGETS, TIMESTAMP, UTF8_STRING and "text/plain;charset=utf-8"; STRING and TEXT too
// while the text is Latin-1. Anything else, and a text larger than the server takes in one
// request, is refused. When another program takes the selection, the text is let go.
//
// Threads: the connection is made on the thread that constructs and closed on the thread that
// destroys; in between only the "clipboard" thread uses it. own and heldText on any one thread
// (the message thread) at a time.
class SelectionOwner
{
public:
    // Connects to the display (nullptr for $DISPLAY) and starts the thread; without a display,
    // nothing starts and isAvailable is false. The selection is named by its atom's name.
    explicit SelectionOwner (const char* displayName = nullptr, const char* selectionName = "CLIPBOARD");

    // Gives the selection up, stops the thread and closes the connection.
    ~SelectionOwner();

    SelectionOwner (const SelectionOwner&) = delete;
    SelectionOwner& operator= (const SelectionOwner&) = delete;

    // Whether the connection stands and the thread runs.
    bool isAvailable() const;

    // Makes the text the selection's content and waits (at most ownTimeoutMs) until the
    // selection is ours; false when it could not be taken.
    bool own (const juce::String& text);

    // The text while the selection holds it; nothing after another program took the selection.
    std::optional<juce::String> heldText() const;

    static constexpr int ownTimeoutMs = 1000;

private:
    class Server;
    std::unique_ptr<Server> server;
};
