/*
 * Loads help texts from embedded XML and JSON and from a user file, then runs a 100 ms tick that
 * finds the region under the pointer and shows its text in a tip window. The tick works from two
 * indices into the regions, the one hovered and the one last shown: while they differ a delay is
 * counted, and once they match nothing more is shown for that region. Pointer, focus and counter
 * readings come through the Desktop functions, and the counts are compared with those of the tick
 * before.
 */
#include "gui/shell/help/DynamicHelpOverlay.h"

#include "gui/toolkit/SharedFonts.h"
#include "params/settings/AppDataPath.h"
#include "platform/StrictJson.h"
#include "platform/StrictXml.h"
#include "processor/KestruneAudioProcessor.h"
#include "resources/NamedResources.h"

namespace
{
std::unique_ptr<juce::XmlElement> parseEmbeddedXml (const char* name)
{
    int size = 0;
    const char* data = getNamedResource (name, size);
    // A missing or empty resource gives nullptr, which takeXmlEntry passes over.
    return data != nullptr && size > 0 ? platform::readStrictXml (data, (std::size_t) size, platform::XmlLimits()).root
                                       : nullptr;
}

juce::var parseEmbeddedJson (const char* name)
{
    int size = 0;
    const char* data = getNamedResource (name, size);
    juce::var result;

    if (data != nullptr && size > 0)
        platform::parseStrictJson (data, (std::size_t) size, platform::JsonLimits(), result);

    return result;
}

void takeXmlEntry (const juce::XmlElement* document, const juce::String& helpId, DynamicHelpOverlay::HelpText& out)
{
    if (document == nullptr)
        return;

    for (auto* entry : document->getChildIterator())
    {
        // The case of the tag name does not matter here, whereas the JSON lookup needs an exact
        // match. The first matching child is used.
        if (! entry->getTagName().equalsIgnoreCase (helpId))
            continue;

        out.text = entry->getAllSubText();
        out.title = entry->hasAttribute ("title") ? entry->getStringAttribute ("title") : "Warning: Missing headline";
        return;
    }
}

void takeJsonEntry (const juce::var& source, const juce::String& helpId, DynamicHelpOverlay::HelpText& out)
{
    const auto help = source.getProperty ("help", {});

    if (! help.isObject())
        return;

    // juce::Identifier must not be built from an empty string; findHelpText returns early for an
    // empty id.
    const auto entry = help.getProperty (juce::Identifier (helpId), {});

    if (! entry.isObject())
        return;

    // A value that is no text counts as missing.
    const auto title = entry.getProperty ("title", {});
    const auto description = entry.getProperty ("description", {});
    // Both fields are overwritten, so an entry with only a title replaces an earlier description
    // with "Error: description".
    out.title = title.isString() ? title.toString() : juce::String ("Error: title");
    out.text = description.isString() ? description.toString() : juce::String ("Error: description");
}
} // namespace

DynamicHelpOverlay::Desktop DynamicHelpOverlay::Desktop::of (juce::Component& overlay)
{
    // The function can outlive the overlay; the safe pointer turns null once the component is
    // deleted.
    const juce::Component::SafePointer<juce::Component> component (&overlay);

    Desktop desktop;
    desktop.mousePosition = [] { return juce::Desktop::getMousePosition(); };
    desktop.editorHasFocus = [component] {
        // An overlay hidden with its editor has no use for its tip.
        if (component == nullptr || ! component->isShowing())
            return false;

        if (auto* peer = component->getPeer(); peer != nullptr && peer->isFocused())
            return true;

        return component->getScreenBounds().contains (juce::Desktop::getMousePosition());
    };
    desktop.mouseButtonDown = [] { return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); };
    desktop.clickCounter = [] { return juce::Desktop::getInstance().getMouseButtonClickCounter(); };
    desktop.wheelCounter = [] { return juce::Desktop::getInstance().getMouseWheelMoveCounter(); };
    desktop.displayAreas = [] {
        std::vector<juce::Rectangle<int>> areas;

        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            areas.push_back (display.userArea);

        return areas;
    };
    return desktop;
}

juce::File DynamicHelpOverlay::getDefaultUserHelpFile()
{
    const auto path = makeAppDataPath (juce::String (KestruneAudioProcessor::productName) + "_help.json");
    return path.isNotEmpty() ? juce::File (path) : juce::File();
}

// The tip's callback reads the desktop member at each call, so areas set later by setDesktop take
// effect.
DynamicHelpOverlay::DynamicHelpOverlay (std::shared_ptr<MessageBoxes> boxes, const juce::File& userHelpFile)
    : messageBoxes (std::move (boxes)), tip (*this, [this] {
          return desktop.displayAreas != nullptr ? desktop.displayAreas() : std::vector<juce::Rectangle<int>>();
      })
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (false);
    desktop = Desktop::of (*this);

    mainHelp = parseEmbeddedXml ("help_xml");
    toolbarHelp = parseEmbeddedXml ("defaultHelp_xml");
    helpJson = parseEmbeddedJson ("help_json");
    defaultHelpJson = parseEmbeddedJson ("defaultHelp_json");
    loadUserHelp (userHelpFile);

    // The tip is a desktop window of its own, so it can reach beyond the editor's edges. The flags
    // let presses through and keep key presses away from it.
    tip.setVisible (false);
    tip.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks
                      | juce::ComponentPeer::windowIgnoresKeyPresses);
    tip.setAlwaysOnTop (true);

    // Starting from the present counts keeps earlier clicks and wheel moves from dismissing the
    // first tip.
    lastClickCount = desktop.clickCounter();
    lastWheelCount = desktop.wheelCounter();
    startTimer (100);
}

DynamicHelpOverlay::~DynamicHelpOverlay()
{
    stopTimer();
}

void DynamicHelpOverlay::setDesktop (Desktop newDesktop)
{
    desktop = std::move (newDesktop);
    // Counts from another source cannot be compared with the old ones, so both are taken anew.
    lastClickCount = desktop.clickCounter();
    lastWheelCount = desktop.wheelCounter();
}

juce::Result DynamicHelpOverlay::parseUserHelp (const void* data, std::size_t size, juce::var& result)
{
    platform::JsonLimits limits;
    limits.maximumBytes = (std::size_t) maximumUserHelpBytes;
    limits.maximumDepth = maximumUserHelpDepth;
    return platform::parseStrictJson (data, size, limits, result);
}

void DynamicHelpOverlay::loadUserHelp (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return;

    juce::String problem;

    // Checking the size first keeps an oversized file out of memory; exactly 1048576 bytes is
    // still read.
    if (file.getSize() > maximumUserHelpBytes)
    {
        problem = "The help file is larger than 1 MiB and was not read.";
    }
    else
    {
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
        {
            problem = "The help file could not be read.";
        }
        else
        {
            const auto result = parseUserHelp (bytes.getData(), bytes.getSize(), userHelpJson);

            if (result.failed())
                problem = result.getErrorMessage();
        }
    }

    if (problem.isEmpty() || messageBoxes == nullptr)
        return;

    MessageBoxes::Box box;
    box.icon = juce::MessageBoxIconType::NoIcon;
    box.title = "Help.json Error";
    box.message = problem;
    box.buttonText = "Ok";
    box.associatedComponent = this;
    messageBoxes->showMessage (box);
}

void DynamicHelpOverlay::addHelpRegion (juce::Rectangle<int> area, const juce::String& helpId, int side, int tag)
{
    regions.push_back ({ area, helpId, side, tag });
}

void DynamicHelpOverlay::clearHelpRegions()
{
    regions.clear();
    regions.shrink_to_fit();
}

int DynamicHelpOverlay::findRegionAt (juce::Point<int> point) const
{
    // Where areas overlap, the region added first wins.
    for (size_t i = 0; i < regions.size(); ++i)
        if (regions[i].area.contains (point))
            return (int) i;

    return -1;
}

DynamicHelpOverlay::HelpText DynamicHelpOverlay::findHelpText (const juce::String& helpId) const
{
    HelpText found;

    if (helpId.isEmpty())
        return found;

    // The order sets the precedence: for an id in both help_xml and the user's file, the user's
    // entry is taken last and stays.
    takeXmlEntry (mainHelp.get(), helpId, found);
    takeXmlEntry (toolbarHelp.get(), helpId, found);

    for (const auto* source : { &helpJson, &defaultHelpJson, &userHelpJson })
        takeJsonEntry (*source, helpId, found);

    return found;
}

void DynamicHelpOverlay::resized()
{
    // At 720 wide the tip may take 300; from 864 on it stays at 360.
    tip.maxWidth = juce::jmin ((int) (getWidth() / 2.4), 360);
    repaint();
    hoveredRegion = shownRegion = -1;
}

void DynamicHelpOverlay::setScale (float newScale)
{
    AbstractOverlay::setScale (newScale);
    overlayLookAndFeel.scale = newScale;
    tip.scale = newScale;
    // rounded() uses the tip's scale, so that is set first: at 1.5, 14 becomes 21.
    tip.getTextBox().applyFontToAllText (SharedFonts::getRegularFont ((float) tip.rounded (14)));
    tip.repaint();
}

void DynamicHelpOverlay::visibilityChanged()
{
    // Hidden (the editor cannot be seen), the overlay has nothing to look at: the tip goes at
    // once and the tick sleeps until the overlay shows again.
    if (isVisible())
    {
        startTimer (100);
        return;
    }

    stopTimer();
    hideTip();
}

void DynamicHelpOverlay::hideTip()
{
    tip.setVisible (false);
}

void DynamicHelpOverlay::placeTip()
{
    const int grow = (int) (14.5 * (double) scale);
    // The extra border, 14 pixels at scale 1, holds the tip's arrow and shadows; layoutBubble
    // moves the text box in to allow for it.
    auto bounds = tip.layoutBubble().expanded (grow);
    bounds.setSize (juce::jmax (0, bounds.getWidth()), juce::jmax (0, bounds.getHeight()));
    tip.setBounds (localAreaToGlobal (bounds));
}

void DynamicHelpOverlay::tick()
{
    if (desktop.editorHasFocus == nullptr || ! desktop.editorHasFocus())
    {
        hideTip();
        hoveredRegion = shownRegion = -1;
        hoverTicks = 0;
        return;
    }

    const int clicks = desktop.clickCounter(), wheels = desktop.wheelCounter();
    const bool clickedOrScrolled = clicks > lastClickCount || wheels > lastWheelCount;
    lastClickCount = clicks;
    lastWheelCount = wheels;

    // The tip follows the editor's window.
    placeTip();

    // Both indices are kept, so resting on the same region does not bring the tip back.
    if (clickedOrScrolled)
        hideTip();

    const auto position = getLocalPoint (nullptr, desktop.mousePosition());

    if (position != lastMousePosition)
    {
        lastMousePosition = position;
        const int region = findRegionAt (position);

        if (region != hoveredRegion)
        {
            // A button held while moving counts as leaving the region, so dragging a control shows
            // no tip.
            if (region < 0 || desktop.mouseButtonDown())
            {
                hideTip();
                hoveredRegion = shownRegion = -1;
                tip.screenOffset = {};
            }
            else
            {
                hoveredRegion = region;

                // With a region already shown, going straight to its neighbour swaps the text
                // without the delay.
                if (shownRegion != -1)
                {
                    shownRegion = region;
                    showTip();
                }
                else
                {
                    hoverTicks = 0;
                }
            }
        }
    }

    if (hoveredRegion != -1 && hoveredRegion != shownRegion)
    {
        if (tip.isVisible())
            return;

        // After about 600 ms of rest, or at once when a tip went away less than 300 ms ago.
        if (hoverTicks > 5 || hiddenTicks < 3)
        {
            hoverTicks = hiddenTicks = 0;
            // Set even if showTip finds no text, so the lookup is not repeated at each tick.
            shownRegion = hoveredRegion;
            showTip();
        }
        else
        {
            // The tick that enters the region leaves 1 here and the sixth leaves 6, so the seventh
            // shows the tip, 600 ms after the first.
            ++hoverTicks;
        }
    }
    else if (! tip.isVisible())
    {
        ++hiddenTicks;
    }
}

void DynamicHelpOverlay::showTip()
{
    // The index may date from before clearHelpRegions, which does not touch it.
    if (hoveredRegion < 0 || hoveredRegion >= (int) regions.size())
        return;

    const auto& region = regions[(size_t) hoveredRegion];

    if (region.helpId.isEmpty())
        return;

    const auto help = findHelpText (region.helpId);

    if (help.title.isEmpty())
        return;

    tip.side = region.side;
    tip.regionArea = region.area;
    tip.title = help.title;

    auto& textBox = tip.getTextBox();
    textBox.setText (help.text, true);
    // The width comes first, because the text wraps to it and its height is known only then. With
    // maxWidth 360 at scale 1 the box is 342 wide, which with 9 on either side makes the bubble
    // 360.
    textBox.setBounds (0, 0, (int) ((tip.maxWidth - 18 + 0.5) * (double) scale), (int) (200.5 * (double) scale));
    textBox.setSize (textBox.getWidth(), textBox.getTextHeight() + 2);
    textBox.setScrollbarsShown (false);

    placeTip();
    // A "*BLIND*" entry is fully transparent, yet isVisible() holds for it, so the tick treats it
    // as any other tip.
    tip.setAlpha (help.title == "*BLIND*" ? 0.0f : 1.0f);
    tip.setVisible (true);
    textBox.setVisible (true);
    tip.repaint();
}
