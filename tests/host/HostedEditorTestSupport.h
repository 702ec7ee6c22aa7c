#pragma once

#include "tests/support/XScreenshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class DawPluginWindow;

// The host's side of a plug-in's editor: the window it lives in on the desktop, the settings
// the plug-in reads when its editor opens, the screen read back from the X server, and the
// process's thread count.
namespace hosted
{
// A host's plug-in window: a top-level window at a given place on the screen, without
// decorations (no window manager runs under Xvfb), showing the editor the plug-in creates and
// owning it. Deleting the window closes the editor.
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft);

    // Null when the plug-in made no editor.
    juce::AudioProcessorEditor* getEditor() const;

    // Where the editor shows on the screen.
    juce::Rectangle<int> getEditorScreenArea() const;

    void closeButtonPressed() override {}
};

// Writes a setting into the plug-in's settings file ("Kestrune/KZV Vesk ZQ.conf" in the
// configuration folder: a section element under the root, the key one of its attributes),
// keeping everything else the file holds. False when the file could not be written.
bool writePluginSetting (const juce::String& section, const juce::String& key, const juce::String& value);

// The number of threads of this process now.
int threadCount();

// The mapped top-level window with the name (a menu's "menu", a dialog's title), made by any
// client, with its place on the screen; a null window when there is none.
kzvtest::XWindowState findTopLevelWindow (const char* name);
} // namespace hosted

namespace hosted
{
// Where the product editor shows what the host tests look for, at an interface scale: design
// values at 100 % times the scale, rounded as the editor rounds them.
struct EditorLayout
{
    explicit EditorLayout (float scaleToUse);

    int r (int value) const;

    float scale;
    int width, height, toolbarHeight;

    // The row of the display's 0 dB line: the display sits 10 px inside the panel below the
    // toolbar and is 276 px less tall than the editor; its graph starts 14 px below its top
    // and is 46 px less tall.
    int zeroDbRow() const;

    // The graph's columns, in editor coordinates.
    juce::Range<int> graphColumns() const;

    // The rows within 2 of the 0 dB row across the graph's middle columns (a fifth to four
    // fifths across), where the flat response line lies.
    juce::Rectangle<int> zeroDbBand() const;

    // A strip of the backdrop left free by every control, in editor coordinates: between the
    // display and the filter buttons, left of the band buttons.
    juce::Rectangle<int> backdropStrip() const;

    // Centres of value fields (a slider's text box) and of a toolbar button, in editor
    // coordinates, with no band selected: the wide band's gain field below its knob, the master
    // dry mix field, and the "A > B" button (tooltip "Copy A to B").
    juce::Point<int> wideBandGainField() const;
    // The centre of the wide band's gain knob, above its field, with no band selected.
    juce::Point<int> wideBandGainKnob() const;
    juce::Point<int> dryMixField() const;
    juce::Point<int> copyAtoBButton() const;

    // Centres of the toolbar's settings button and of a band's selection button (band 0 to 5,
    // "BAND I" to "BAND VI"), in editor coordinates.
    juce::Point<int> settingsButton() const;
    juce::Point<int> bandButton (int band) const;
};

// Where the toolbar's preset box is, in editor coordinates at 100 %, and where its menu's "Save
// As New Global User Preset..." item is, from the menu window's top left.
inline const juce::Point<int> presetBox { 153, 14 };
inline const juce::Point<int> saveAsNewItem { 100, 42 };

// The backdrop's picture at the scale, from the product's resources; the editor draws it
// unscaled below the toolbar.
juce::Image backdropPicture (float scale);

// The colour of the display's response line in its default style.
juce::Colour responseLineColour();

// What a picture of the whole editor shows.
// The share of pixels brighter than black.
double nonBlackShare (const juce::Image& editor);
// The share of the backdrop strip's pixels equal to the backdrop picture's (within 2 of 255 a
// channel): 1 once the editor's curtain is gone, 0 under the black curtain.
double backdropShare (const juce::Image& editor, const EditorLayout& layout, const juce::Image& picture);
// The share of the 0 dB band's columns with a pixel of the response line's colour. Band handles
// on the line cover a few.
double zeroDbLineShare (const juce::Image& editor, const EditorLayout& layout);

// True when both pictures are valid, of one size and alike to the last pixel.
bool samePixels (const juce::Image& a, const juce::Image& b);

// Two screen colours alike within 8 a channel, the X server's dithering of a repaint.
bool nearColour (juce::Colour a, juce::Colour b);

// The share of the area's pixels that two pictures of one size have alike (nearColour); 0 for
// pictures that cannot be compared.
double alikeShare (const juce::Image& picture, const juce::Image& reference, juce::Rectangle<int> area);

// Turns the host's loop until the editor in its window, opened at 100 %, has shown its backdrop
// (its curtain gone); the editor's X window then, 0 when it did not show within the time.
unsigned long waitUntilEditorShows (DawPluginWindow& host, int timeoutMilliseconds);

// Sets the editor to open at 100 % and 25 frames a second, opens it in a host's window (open) and
// waits until it shows (waitUntilEditorShows); the host, with the editor's X window in editor,
// which stays 0 when the settings could not be written or the editor did not show.
std::unique_ptr<DawPluginWindow> openShownEditor (const std::function<std::unique_ptr<DawPluginWindow>()>& open,
                                                  unsigned long& editor, int timeoutMilliseconds);
} // namespace hosted
