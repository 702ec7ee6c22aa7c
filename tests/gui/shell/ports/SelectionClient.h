#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

// Another program on the desktop, as the clipboard's owner sees it: an X client with a
// connection and a window of its own, which asks for a selection's contents the way ICCCM
// describes (ConvertSelection onto its window, then the property read and deleted) and measures
// how long the answer took. Used by one thread at a time.
namespace kzvtest
{
class SelectionClient
{
public:
    // Connects to $DISPLAY; isConnected is false without a display.
    explicit SelectionClient (const std::string& selectionName = "CLIPBOARD");
    ~SelectionClient();

    SelectionClient (const SelectionClient&) = delete;
    SelectionClient& operator= (const SelectionClient&) = delete;

    bool isConnected() const { return connection != nullptr; }

    struct Answer
    {
        bool answered = false; // a SelectionNotify came before the time-out
        bool refused = false;  // it named no property
        std::string type;      // the property's type, by name
        int format = 0;
        std::string bytes;                // format 8
        std::vector<std::uint32_t> items; // format 32
        double milliseconds = 0.0;        // from the request to the notification
    };

    // Asks for the selection's contents converted to the target (an atom's name).
    Answer request (const std::string& target, int timeoutMilliseconds = 5000);

    // The names of the atoms of a format-32 answer (TARGETS).
    std::vector<std::string> namesOf (const std::vector<std::uint32_t>& atoms);

    // The selection's owner window now (0: none), and whether the owner is this client.
    std::uint32_t owner();

    // The largest request the server takes, in bytes.
    std::size_t maximumRequestBytes();

    // A selection name of this process alone, for tests that must not meet another program's.
    static std::string privateSelectionName();

private:
    std::uint32_t atom (const std::string& name);
    std::string nameOf (std::uint32_t atom);

    xcb_connection_t* connection = nullptr;
    std::uint32_t window = 0;
    std::uint32_t selection = 0;
    std::uint32_t replyProperty = 0;
};
} // namespace kzvtest
