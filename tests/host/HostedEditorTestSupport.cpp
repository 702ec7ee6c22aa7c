#include "tests/host/HostedEditorTestSupport.h"

#include "tests/host/DawPluginWindow.h"

// After the framework's headers, whose names X11's macros (None, Bool) clash with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace hosted
{
// Puts a plug-in's editor on the X desktop, works out where its parts lie at a given scale, and
// measures what grabbed pictures of it show. EditorLayout turns design values into editor
// coordinates, and the share functions read pixels there, giving 0 to 1, with 0 also for pictures
// they cannot measure, so a wait can poll them before anything is drawn. openShownEditor joins the
// steps: it writes the settings, then calls open, then has waitUntilEditorShows poll the backdrop.
// The settings must come first because the editor reads them as it opens.
HostWindow::HostWindow (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft)
    : juce::DocumentWindow ("KZV host window", juce::Colours::black, 0, true)
{
    setUsingNativeTitleBar (true);

    // The window takes the editor's size here, before it is placed and made visible, so it first
    // appears at its final size and position.
    if (auto* editor = plugin.createEditorIfNeeded())
        setContentOwned (editor, true);

    setTopLeftPosition (topLeft);
    setVisible (true);
}

juce::AudioProcessorEditor* HostWindow::getEditor() const
{
    return dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent());
}

juce::Rectangle<int> HostWindow::getEditorScreenArea() const
{
    auto* editor = getEditor();
    return editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>();
}

bool writePluginSetting (const juce::String& section, const juce::String& key, const juce::String& value)
{
    // The same folder the plug-in finds through XDG_CONFIG_HOME, which the test's main set.
    const juce::File configuration (juce::String (juce::CharPointer_UTF8 (std::getenv ("XDG_CONFIG_HOME"))));
    const auto file = configuration.getChildFile ("Kestrune").getChildFile ("KZV Vesk ZQ.conf");

    // A file that does not parse as XML gives null like a missing one, and both start again from
    // an empty root.
    auto root = file.existsAsFile() ? juce::parseXML (file) : nullptr;

    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> ("Kestrune");

    auto* element = root->getChildByName (section);

    if (element == nullptr)
        element = root->createNewChildElement (section);

    element->setAttribute (key, value);
    // An existing folder counts as success; when the folder cannot be made, the write is not
    // tried.
    return file.getParentDirectory().createDirectory() && root->writeTo (file);
}

int threadCount()
{
    // Linux keeps one directory per thread here, the calling thread's included.
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

// Opens its own connection to the display, so it also finds windows of other clients. Only direct
// children of the root are searched, which are the top-level windows as long as no window manager
// puts them in frames.
kzvtest::XWindowState findTopLevelWindow (const char* name)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    kzvtest::XWindowState found;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        // XQueryTree lists the children from the bottom of the stack up, so of two visible windows
        // with the same name the lower one is returned.
        for (unsigned int i = 0; i < count && found.window == 0; ++i)
        {
            XWindowAttributes attributes;
            XTextProperty windowName {};

            // The framework writes its window names as UTF-8 text, which XFetchName does not read.
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
                && XGetWMName (display, children[i], &windowName) != 0 && windowName.value != nullptr)
            {
                // The property carries its own length in nitems, and the whole name must match,
                // not just its beginning.
                if (std::string (reinterpret_cast<const char*> (windowName.value), windowName.nitems) == name)
                    found = { children[i], { attributes.x, attributes.y, attributes.width, attributes.height }, true };

                XFree (windowName.value);
            }
        }

        XFree (children);
    }

    XCloseDisplay (display);
    return found;
}
} // namespace hosted

namespace hosted
{
// The header declares scale first, so it is set before r() reads it for width. height waits for
// the body because it needs toolbarHeight, which is declared after it.
EditorLayout::EditorLayout (float scaleToUse)
    : scale (scaleToUse), width (r (830)), height (0), toolbarHeight (scale == 1.5f ? 42 : (scale == 1.25f ? 35 : 28))
{
    // Gives 598, 748 and 897 at scales 1, 1.25 and 1.5. Any other scale gets the 100 % heights
    // while r() still scales the rest, so keep to these three.
    height = toolbarHeight + (scale == 1.5f ? 855 : (scale == 1.25f ? 713 : 570));
}

int EditorLayout::r (int value) const
{
    // Halves round up: 10 at 1.25 is 12.5 and becomes 13. Round each part before adding, as the
    // callers do: at 1.25, r (10) + r (39) is 62 but r (49) is 61.
    return (int) std::floor ((float) value * scale + 0.5f);
}

// At scale 1: the display's top is 38, the graph is 598 - 276 - 46 = 276 high, and the row is 38 +
// 14 + 138 = 190.
int EditorLayout::zeroDbRow() const
{
    const int displayTop = toolbarHeight + r (10);
    const int displayHeight = height - r (276);
    const int graphHeight = displayHeight - r (46);
    return displayTop + r (14) + graphHeight / 2;
}

juce::Range<int> EditorLayout::graphColumns() const
{
    // At scale 1 the columns run from 49 up to, not including, 782.
    const int left = r (10) + r (39);
    const int displayWidth = width - r (21);
    return { left, left + displayWidth - r (76) };
}

juce::Rectangle<int> EditorLayout::zeroDbBand() const
{
    const auto graph = graphColumns();
    const int fifth = graph.getLength() / 5;
    // Right and bottom are exclusive, hence + 3 for two rows below the line. At scale 1 this is
    // columns 195 to 635 and rows 188 to 192.
    return juce::Rectangle<int>::leftTopRightBottom (graph.getStart() + fifth, zeroDbRow() - 2, graph.getEnd() - fifth,
                                                     zeroDbRow() + 3);
}

juce::Rectangle<int> EditorLayout::backdropStrip() const
{
    return juce::Rectangle<int>::leftTopRightBottom (r (10), toolbarHeight + r (345), r (180), toolbarHeight + r (420));
}

juce::Point<int> EditorLayout::wideBandGainField() const
{
    // The band controls are centred, 464 wide; the gain knob is 76 wide from 138 in, its text
    // box 21 high at the bottom, 15 above the editor's.
    return { (width - r (464)) / 2 + r (138) + r (76) / 2, height - r (15) - r (21) / 2 };
}

juce::Point<int> EditorLayout::wideBandGainKnob() const
{
    // The knob with its text box is 97 high from 112 above the editor's bottom; the knob turns in
    // the square above the text box.
    return { wideBandGainField().x, height - r (112) + (r (97) - r (21)) / 2 };
}

juce::Point<int> EditorLayout::dryMixField() const
{
    // The dry mix knob is 50 wide from 136 before the right edge.
    return { width - r (136) + r (50) / 2, height - r (15) - r (21) / 2 };
}

// At scale 1 the button starts at 332, so its centre is (350, 14).
juce::Point<int> EditorLayout::copyAtoBButton() const
{
    // The toolbar from the left: undo and redo (24 wide, 1 apart, from 3), 14, the preset box
    // (190), 1, the previous and next buttons (24), 14, the state button (36), 1, the copy
    // button (36), all 22 high from 3.
    const int x = r (3) + 2 * r (24) + r (1) + r (14) + r (190) + r (1) + r (24) + r (14) + r (36) + r (1);
    return { x + r (36) / 2, r (3) + r (22) / 2 };
}

juce::Point<int> EditorLayout::settingsButton() const
{
    // The toolbar from the right: 3, the edition button (24), 1, the settings button (24).
    return { width - r (3) - r (24) - r (1) - r (24) / 2, r (14) };
}

// The gap of 1 between buttons is not scaled. At scale 1 the centres run from x 225 for band 0 to
// 505 for band 5, in steps of 56.
juce::Point<int> EditorLayout::bandButton (int band) const
{
    // The band buttons lie side by side, 55 wide and 1 apart, from 15 into the centred band
    // controls, 40 high from 222 above the editor's bottom.
    return { (width - r (464)) / 2 + r (15) + band * (r (55) + 1) + r (55) / 2, height - r (222) + r (40) / 2 };
}

juce::Image backdropPicture (float scale)
{
    // Picks the file by whole percent, so 1.25 loads background_125.png. A file that cannot be
    // loaded gives an invalid image, which backdropShare answers with 0.
    const auto percent = juce::roundToInt (scale * 100.0f);
    return juce::ImageFileFormat::loadFrom (
        juce::File (KZV_RESOURCE_IMAGES_DIR).getChildFile ("background_" + juce::String (percent) + ".png"));
}

juce::Colour responseLineColour()
{
    const auto base = juce::Colour (0xfffed723);
    // Hue runs from 0 to 1, so this turns the yellow 3.6 degrees towards red.
    return base.withHue (base.getHue() - 0.01f);
}

namespace
{
// Compares each channel on its own and ignores alpha.
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

double nonBlackShare (const juce::Image& editor)
{
    if (! editor.isValid())
        return 0.0;

    long lit = 0;

    for (int y = 0; y < editor.getHeight(); ++y)
        for (int x = 0; x < editor.getWidth(); ++x)
            if (! near (editor.getPixelAt (x, y), juce::Colours::black, 8))
                ++lit;

    return (double) lit / ((double) editor.getWidth() * editor.getHeight());
}

double backdropShare (const juce::Image& editor, const EditorLayout& layout, const juce::Image& picture)
{
    const auto strip = layout.backdropStrip();

    // A failed grab has empty bounds and cannot contain the strip, so it ends here too.
    if (! editor.getBounds().contains (strip) || ! picture.isValid())
        return 0.0;

    long same = 0;

    for (int y = strip.getY(); y < strip.getBottom(); ++y)
        for (int x = strip.getX(); x < strip.getRight(); ++x)
            if (near (editor.getPixelAt (x, y), picture.getPixelAt (x, y - layout.toolbarHeight), 2))
                ++same;

    return (double) same / ((double) strip.getWidth() * strip.getHeight());
}

double zeroDbLineShare (const juce::Image& editor, const EditorLayout& layout)
{
    const auto band = layout.zeroDbBand();

    if (! editor.getBounds().contains (band))
        return 0.0;

    const auto line = responseLineColour();
    int covered = 0;

    for (int x = band.getX(); x < band.getRight(); ++x)
    {
        for (int y = band.getY(); y < band.getBottom(); ++y)
        {
            if (near (editor.getPixelAt (x, y), line, 8))
            {
                ++covered;
                // Each column counts once, however many of its rows have the colour, so a thick
                // line cannot push the share above 1.
                break;
            }
        }
    }

    return (double) covered / band.getWidth();
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Two invalid images are not the same, so two failed grabs do not pass as a match.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

bool nearColour (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 8 && std::abs (a.getGreen() - b.getGreen()) <= 8
           && std::abs (a.getBlue() - b.getBlue()) <= 8;
}

double alikeShare (const juce::Image& picture, const juce::Image& reference, juce::Rectangle<int> area)
{
    // An invalid reference has empty bounds and fails the size comparison, and an empty area would
    // divide by zero below.
    if (! picture.isValid() || picture.getBounds() != reference.getBounds() || area.isEmpty())
        return 0.0;

    long alike = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (nearColour (picture.getPixelAt (x, y), reference.getPixelAt (x, y)))
                ++alike;

    return (double) alike / ((double) area.getWidth() * area.getHeight());
}

unsigned long waitUntilEditorShows (DawPluginWindow& host, int timeoutMilliseconds)
{
    const EditorLayout layout (1.0f);
    const auto backdrop = backdropPicture (1.0f);
    unsigned long editor = 0;
    const auto shown = host.runUntil (
        [&] {
            // Looked up again on each turn, because the innermost window can change while the
            // editor is still opening.
            editor = kzvtest::innermostWindow (host.container()).window;
            // At scale 1 the strip has 170 x 75 = 12750 pixels, so at least 12623 must match.
            return backdropShare (kzvtest::grabWindow (editor), layout, backdrop) > 0.99;
        },
        timeoutMilliseconds);
    // After a timeout editor may still hold the last window looked at, so it is not passed on.
    return shown ? editor : 0;
}

std::unique_ptr<DawPluginWindow> openShownEditor (const std::function<std::unique_ptr<DawPluginWindow>()>& open,
                                                  unsigned long& editor, int timeoutMilliseconds)
{
    editor = 0;

    if (! writePluginSetting ("ui_scale", "scale", "1.00") || ! writePluginSetting ("refreshRate", "fps", "25"))
        return nullptr;

    // open must return a host, as it is used without a null check; a host whose container is 0 is
    // returned at once, with editor left at 0.
    auto host = open();

    if (host->container() != 0)
        editor = waitUntilEditorShows (*host, timeoutMilliseconds);

    return host;
}
} // namespace hosted
