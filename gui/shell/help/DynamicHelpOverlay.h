#pragma once

#include "gui/shell/help/DynamicHelpTip.h"
#include "gui/shell/help/HelpRegion.h"
#include "gui/shell/ports/MessageBoxes.h"
#include "gui/toolkit/widgets/AbstractOverlay.h"

#include <functional>
#include <memory>
#include <vector>

// Help mode: a transparent layer over the whole editor that holds the editor's help regions
// and, while the pointer rests on one, shows its title and text in a tip beside it. The texts
// come from the two embedded help documents ("help_xml", "defaultHelp_xml"), then from the
// JSON sources, the last of which is the user's own help file, which may replace any entry.
// Every source is read when help mode is switched on. The layer paints nothing and lets every
// press through.
class DynamicHelpOverlay : public AbstractOverlay, private juce::Timer
{
public:
    // What the overlay asks of the desktop on each tick; tests drive it through this.
    struct Desktop
    {
        std::function<bool()> editorHasFocus;            // the window the overlay is in is used
        std::function<juce::Point<int>()> mousePosition; // screen coordinates
        std::function<bool()> mouseButtonDown;
        std::function<int()> clickCounter;                               // grows with every mouse click
        std::function<int()> wheelCounter;                               // grows with every wheel movement
        std::function<std::vector<juce::Rectangle<int>>()> displayAreas; // usable areas, screen

        // The desktop's own. The editor's window counts as used when the overlay shows and
        // its peer has the keyboard focus or the pointer is over the overlay: an editor
        // embedded in a host's window on Linux is never told of the focus.
        static Desktop of (juce::Component& overlay);
    };

    // The user's help file: the product's name + "_help.json" in the maker's data folder.
    static juce::File getDefaultUserHelpFile();

    // At most this many bytes, nested at most this deep, or the file is refused.
    static constexpr juce::int64 maximumUserHelpBytes = 1024 * 1024;
    static constexpr int maximumUserHelpDepth = 64;

    // The user help file's bytes as JSON, within the limits above and of the standard's
    // grammar only, checked in full before JUCE's parser sees them (platform::parseStrictJson);
    // on failure the result is void and the message says why.
    static juce::Result parseUserHelp (const void* data, std::size_t size, juce::var& result);

    // Reads the sources (a user file that cannot be used is reported through the message
    // boxes, and help goes on without it) and starts the 100 ms tick.
    DynamicHelpOverlay (std::shared_ptr<MessageBoxes> messageBoxes, const juce::File& userHelpFile);
    ~DynamicHelpOverlay() override;

    void setDesktop (Desktop newDesktop);

    void addHelpRegion (juce::Rectangle<int> area, const juce::String& helpId, int side, int tag);
    void clearHelpRegions();
    const std::vector<HelpRegion>& getHelpRegions() const noexcept { return regions; }

    // The first region whose area holds the point; -1 for none.
    int findRegionAt (juce::Point<int> point) const;

    // The title and text the sources give the id, later sources replacing earlier ones; an
    // empty title when none names it.
    struct HelpText
    {
        juce::String title;
        juce::String text;
    };

    HelpText findHelpText (const juce::String& helpId) const;

    // One tick of the timer.
    void tick();

    void resized() override;
    void setScale (float newScale) override;

    // Hidden (with its editor), the overlay hides its tip at once, and its tick stops until it
    // shows again.
    void visibilityChanged() override;

    DynamicHelpTip& getTip() noexcept { return tip; }
    int getHoveredRegion() const noexcept { return hoveredRegion; }
    int getShownRegion() const noexcept { return shownRegion; }

private:
    void timerCallback() override { tick(); }

    void loadUserHelp (const juce::File& file);
    void showTip();
    void hideTip();

    // The tip window's screen bounds for the bubble's layout.
    void placeTip();

    std::shared_ptr<MessageBoxes> messageBoxes;
    Desktop desktop;
    DynamicHelpTip tip;

    std::unique_ptr<juce::XmlElement> mainHelp, toolbarHelp;
    juce::var helpJson, defaultHelpJson, userHelpJson;

    std::vector<HelpRegion> regions;
    int hoveredRegion = -1;
    int shownRegion = -1;
    int hoverTicks = 5;
    int hiddenTicks = 0;
    juce::Point<int> lastMousePosition;
    int lastClickCount = 0;
    int lastWheelCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpOverlay)
};
