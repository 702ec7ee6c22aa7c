/*
 * Shows the settings in tabbed pages of one overlay and passes on what the user changes. Values
 * come in through loadSettings and showInForce, which set the controls without notification; a
 * user's click or drag arrives in buttonClicked or sliderValueChanged and leaves as an action
 * message, a stored setting, a link or a local data operation. The messages carry no value, so a
 * receiver reads it from the getters. Export and import run in a LocalDataJob that can outlast the
 * overlay, and followLocalDataJob makes the page match its state. buildControls has to come before
 * a control is set or laid out.
 */
#include "gui/shell/settings/SettingsOverlay.h"

#include "gui/shell/network/UpdateCheck.h"
#include "gui/shell/settings/LocalData.h"
#include "gui/shell/settings/LocalDataWork.h"
#include "gui/shell/settings/SettingsTexts.h"
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/SharedFonts.h"
#include "params/state/StateController.h"
#include "platform/DataFolder.h"

#include <utility>

// The position is the tab index: the button with title i opens pages[i], so the order has to match
// the tab constants given to addToPage and tested in resized().
const std::array<const char*, 8> settingsTabTitles { "Sliders",    "Graphics", "Processing", "AAX Config",
                                                     "Local Data", "Updates",  "Help",       "About" };

// One value for the whole process, not one per overlay: the next overlay built, whichever instance
// it belongs to, opens at the tab chosen last.
int lastSettingsTab = 0;

namespace
{
// Indexes into headings, in page order. buildControls fills each label and layOutPages places it
// by the same name, so a new heading needs an entry here, a slot in the array and a line in both
// methods.
enum Heading
{
    continuousDrag,
    dragSensitivity,
    mouseConfiguration,
    interfaceScale,
    framerate,
    processing,
    aaxConfiguration,
    localDataManagement,
    localDataExport,
    localDataImport,
    productUpdates,
    automaticLookups,
    documentation
};

juce::String glyph (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}

// The maker's logo: a K inside a ring.
juce::Path makeLogo()
{
    juce::Path path;
    path.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
    path.addEllipse (8.0f, 8.0f, 84.0f, 84.0f);
    path.addRectangle (30.0f, 22.0f, 12.0f, 56.0f);
    path.startNewSubPath (42.0f, 50.0f);
    path.lineTo (64.0f, 22.0f);
    path.lineTo (78.0f, 22.0f);
    path.lineTo (52.0f, 52.0f);
    path.lineTo (78.0f, 78.0f);
    path.lineTo (64.0f, 78.0f);
    path.lineTo (42.0f, 56.0f);
    path.closeSubPath();
    // With the even-odd rule a point is filled when an odd number of shapes cover it: 1 in the
    // ring, which is 8 wide, 2 (so empty) inside the inner circle, 3 on the K. The upright ends at
    // x = 42, where the arms begin, so the two do not overlap and cut a hole.
    path.setUsingNonZeroWinding (false);
    return path;
}

// Lets a caller append a path that starts with a slash: " host/a// " becomes "host/a", and adding
// "/x/" gives "host/a/x/". A text of slashes only ends up empty, which the callers treat as no
// link.
juce::String trimmedSlashes (juce::String text)
{
    text = text.trim();

    while (text.endsWithChar ('/'))
        text = text.dropLastCharacters (1);

    return text;
}
} // namespace

// The controller and the job are used for as long as the overlay lives, the job even in the
// destructor, so both must outlive it. The update callback and the single ports may be null and
// are tested before use.
SettingsOverlay::SettingsOverlay (const juce::String& titleText, juce::AudioProcessor::WrapperType type,
                                  StateController& controller, ShellPorts portsToUse,
                                  std::function<bool()> refreshUpdateCallback, LocalDataJob& job)
    : WindowOverlay (titleText),
      wrapperType (type),
      stateController (controller),
      ports (std::move (portsToUse)),
      refreshUpdate (std::move (refreshUpdateCallback)),
      localDataJob (job)
{
    buildControls();

    // Needs the range set in buildControls: a fresh juce::Slider spans 0 to 10, so a stored 60
    // would be cut to 10 if it were set first.
    if (const auto frameRate = readFrameRate())
        frameRateBar.setValue (*frameRate, juce::dontSendNotification);

    for (int i = 0; i < tabCount; ++i)
    {
        auto& tab = tabButtons[(size_t) i];
        tab.setButtonText (settingsTabTitles[(size_t) i]);
        tab.setLookAndFeel (&buttonLookAndFeel);
        tab.setRepaintsOnMouseActivity (true);
        tab.addListener (this);
        addAndMakeVisible (tab);
    }

    tabButtons[0].setToggleState (true, juce::dontSendNotification);

    // Added after the tabs, so it is drawn over them, and added hidden until refreshUpdateMarker
    // decides.
    addChildComponent (updateMarker);
    refreshUpdateMarker();
    addAndMakeVisible (pageArea);

    // Sets off resized() and with it the first layout. followLocalDataJob below needs that done,
    // as it copies a button's bounds to the progress bar.
    setSize (truncated (460.5), truncated (360.5));
    selectTab (lastSettingsTab);

    // An export or import started earlier, maybe in an editor since closed, shows as it goes.
    localDataJob.addListener (this);
    followLocalDataJob();

    checkDataFolderAccess();
}

SettingsOverlay::~SettingsOverlay()
{
    // An export or import still working goes on without this overlay.
    localDataJob.removeListener (this);

    // The looks belong to this overlay and go with it; a component still pointing at one would
    // trip JUCE's check in the LookAndFeel destructor. getChildren lists direct children only, and
    // the pages not on show are not even attached, so the controls on the pages need the second
    // loop.
    for (auto* component : getChildren())
        component->setLookAndFeel (nullptr);

    for (auto& page : pages)
        for (auto* component : page.getChildren())
            component->setLookAndFeel (nullptr);
}

// Puts a control on a page without passing ownership and, for a button, makes this overlay its
// listener. Sliders are no buttons and get their listener in buildControls.
void SettingsOverlay::addToPage (juce::Component& control, int page)
{
    pages[(size_t) page].addAndMakeVisible (control);

    if (auto* button = dynamic_cast<juce::Button*> (&control))
        button->addListener (this);
}

void SettingsOverlay::addHeading (juce::Label& label, const juce::String& text, int page)
{
    label.setText (text, juce::dontSendNotification);
    label.setLookAndFeel (&buttonLookAndFeel);
    label.setBorderSize ({ 0, 0, 0, 0 });
    addToPage (label, page);
}

// Turns an editor into a wrapped text that the user can select but not change. The margins and
// border are taken away so that the text lines up with the headings. A box given an empty text is
// filled later, by updateInfoText or showUpdateStatus.
void SettingsOverlay::addTextBox (juce::TextEditor& box, const juce::String& text, int page, bool scrollBars)
{
    box.setLookAndFeel (&textBoxLookAndFeel);
    box.setMultiLine (true, true);
    box.setReadOnly (true);
    box.setCaretVisible (false);
    box.setSelectAllWhenFocused (false);
    box.setIndents (0, 0);
    box.setBorder ({ 0, 0, 0, 0 });
    box.setScrollbarsShown (scrollBars);
    box.setText (text, false);
    addToPage (box, page);
}

void SettingsOverlay::buildControls()
{
    // Sliders
    addHeading (headings[continuousDrag], "Continuous Drag", slidersTab);

    for (auto* button : { &velocityButton, &linearButton })
    {
        button->setLookAndFeel (&overlayLookAndFeel);
        button->setRadioGroupId (1);
        button->setClickingTogglesState (true);
        addToPage (*button, slidersTab);
    }

    velocityButton.setTooltip ("Velocity: Control movement depends on mouse speed.");
    linearButton.setTooltip ("Linear: Control movement proportional to mouse movement.");

    addHeading (headings[dragSensitivity], "Drag Sensitivity", slidersTab);

    // Both bars are set up alike, though frameRateBar belongs to the Graphics page and is added
    // there. They get their listener here because addToPage looks after buttons only.
    for (auto* bar : { &sensitivityBar, &frameRateBar })
    {
        bar->setLookAndFeel (&overlayLookAndFeel);
        bar->setSliderStyle (juce::Slider::LinearBarVertical);
        bar->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff444444));
        bar->addListener (this);
    }

    sensitivityBar.setRange (1.0, 200.0, 1.0);
    sensitivityBar.setTextValueSuffix ("%");
    sensitivityBar.setDoubleClickReturnValue (true, 100.0);
    sensitivityBar.setTooltip ("Linear mode mouse sensivity.");
    addToPage (sensitivityBar, slidersTab);

    addHeading (headings[mouseConfiguration], "Mouse Configuration", slidersTab);
    invertButton.setLookAndFeel (&checkboxLookAndFeel);
    invertButton.setClickingTogglesState (true);
    addToPage (invertButton, slidersTab);
    mousePicture.setLookAndFeel (&overlayLookAndFeel);
    addToPage (mousePicture, slidersTab);

    // Graphics
    addHeading (headings[interfaceScale], "User Interface Scale", graphicsTab);

    for (auto* button : { &scale100Button, &scale125Button, &scale150Button })
    {
        button->setLookAndFeel (&overlayLookAndFeel);
        button->setRadioGroupId (22);
        button->setClickingTogglesState (true);
        addToPage (*button, graphicsTab);
    }

    addHeading (headings[framerate], "Framerate", graphicsTab);
    frameRateBar.setRange (1.0, 100.0, 1.0);
    frameRateBar.setTextValueSuffix (" FPS");
    frameRateBar.setDoubleClickReturnValue (true, 25.0);
    addToPage (frameRateBar, graphicsTab);

    // Processing
    addHeading (headings[processing], "Processing", processingTab);
    addTextBox (processingInfo, {}, processingTab, true);
    highestQualityButton.setLookAndFeel (&checkboxLookAndFeel);
    highestQualityButton.setClickingTogglesState (true);
    addToPage (highestQualityButton, processingTab);

    // AAX Config
    addHeading (headings[aaxConfiguration], "AAX Configuration", aaxTab);
    addTextBox (aaxNotes[0],
                "These settings are meant to troubleshoot AAX specific issues. Use only if advised to do so.", aaxTab,
                true);
    addTextBox (aaxNotes[1], "Enable compatibility with automations created by early AAX versions of this plugin.",
                aaxTab, true);
    addTextBox (aaxNotes[2], "Fix an AAX Plugin ID issue preventing Protools from identifying KZV Vesk ZQ on recall.",
                aaxTab, true);

    for (auto* button : { &oldStepModeButton, &legacyIdButton })
    {
        button->setLookAndFeel (&checkboxLookAndFeel);
        button->setClickingTogglesState (true);
        addToPage (*button, aaxTab);
    }

    // Local Data
    addHeading (headings[localDataManagement], "Local Data Management", localDataTab);
    addTextBox (localDataDescription,
                "Your preferences and presets are kept on this computer as configuration files. The local data "
                "manager lets you browse, export and import this data.\n\nThese operations affect all Kestrune "
                "plugins installed on this computer, not only KZV Vesk ZQ",
                localDataTab, false);
    addHeading (headings[localDataExport], "Local Data Export", localDataTab);
    addTextBox (exportDescription, "Creates a zip file of the Kestrune local data (preferences and presets).",
                localDataTab, false);
    addHeading (headings[localDataImport], "Local Data Import", localDataTab);
    addTextBox (importDescription,
                "Imports a zipped local data package. This operation overwrites any previously present local data.",
                localDataTab, false);

    for (auto* button : { &exportButton, &importButton })
    {
        button->setLookAndFeel (&checkboxLookAndFeel);
        addToPage (*button, localDataTab);
    }

    deleteButton.setButtonText (glyph (IconGlyph::trash));
    deleteButton.setTooltip ("Deletes the local data of all Kestrune plugins, preferences and user presets "
                             "included.");
    showFolderButton.setButtonText (glyph (IconGlyph::folderOpen));
    showFolderButton.setTooltip ("View the local data directory in Finder/Explorer.");

    for (auto* button : { &deleteButton, &showFolderButton })
    {
        button->setLookAndFeel (&iconLookAndFeel);
        addToPage (*button, localDataTab);
    }

    // Shown in the place of the button whose operation is working, in the page's light field
    // colour filled with the product's blue (the framework's are dark).
    localDataProgressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xffe3e3e3));
    localDataProgressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff0084f2));
    addToPage (localDataProgressBar, localDataTab);
    // addToPage makes what it adds visible; the bar has to stay hidden until followLocalDataJob
    // finds a job running.
    localDataProgressBar.setVisible (false);

    // Updates
    addHeading (headings[productUpdates], "Product Updates", updatesTab);
    addTextBox (updateStatus, {}, updatesTab, false);

    for (auto* button : { &checkNowButton, &downloadButton })
    {
        button->setLookAndFeel (&checkboxLookAndFeel);
        addToPage (*button, updatesTab);
    }

    addHeading (headings[automaticLookups], "Automatic Lookups", updatesTab);
    dailyCheckButton.setLookAndFeel (&checkboxLookAndFeel);
    dailyCheckButton.setClickingTogglesState (true);
    addToPage (dailyCheckButton, updatesTab);

    // Help
    addHeading (headings[documentation], "Documentation and Support", helpTab);

    for (auto* button : { &manualButton, &videoButton, &bugReportButton, &supportButton })
    {
        button->setLookAndFeel (&checkboxLookAndFeel);
        addToPage (*button, helpTab);
    }

    // About
    logo.setShape (makeLogo(), true, true, false);
    addToPage (logo, aboutTab);
    // addToPage has made this overlay the logo's listener, but the logo is only a picture with no
    // branch in buttonClicked.
    logo.removeListener (this);

    productName.setLookAndFeel (&titleLookAndFeel);
    productName.setBorderSize ({ 0, 0, 0, 0 });
    addToPage (productName, aboutTab);

    const std::pair<juce::TextButton*, std::pair<juce::juce_wchar, const char*>> icons[] = {
        { &webSiteButton, { IconGlyph::globe, "Kestrune website" } },
        { &facebookButton, { IconGlyph::facebook, "Kestrune Facebook page" } },
        { &twitterButton, { IconGlyph::twitter, "Kestrune @ Twitter" } },
    };

    for (const auto& [button, look] : icons)
    {
        button->setButtonText (glyph (look.first));
        button->setTooltip (look.second);
        button->setLookAndFeel (&iconLookAndFeel);
        addToPage (*button, aboutTab);
    }

    addTextBox (aboutBox, {}, aboutTab, true);
}

//==============================================================================
void SettingsOverlay::loadSettings (int sliderMode, int mouseSensitivity, int incrementMode, bool checkForUpdate,
                                    float uiScale, int latency, double rate, bool highestQuality)
{
    // Forgetting what was shown makes showInForce count every value as changed and set the
    // controls afresh, even those the user has moved since.
    shown.reset();
    showInForce ({ sliderMode, mouseSensitivity, incrementMode, checkForUpdate, uiScale, highestQuality });

    latencySamples = latency;
    sampleRate = rate;

    updateInfoText();
    showUpdateStatus ({});
    refreshUpdateMarker();
}

// Brings the controls in line with the values in force, touching only those whose value differs
// from the last call. A control the user has just moved thus keeps its position as long as the
// value behind it stays the same. The frame rate and the AAX switches are read from the settings
// here, as InForce does not hold them.
void SettingsOverlay::showInForce (const InForce& values)
{
    // std::exchange stores the new state in shown and returns the old one, so from here on shown
    // has a value while before may be empty.
    const auto before =
        std::exchange (shown, Shown { values, readFrameRate(), readAaxSwitch ("AAX_stepped_force_old_behavior"),
                                      readAaxSwitch ("AAX_useLegacyPluginID") });

    const auto changed = [&before, this] (auto valueOf) {
        return ! before.has_value() || valueOf (*before) != valueOf (*shown);
    };

    // A mode other than 0 or 1 leaves both buttons as they are.
    if (changed ([] (const Shown& s) { return s.values.sliderMode; })
        && (values.sliderMode == 0 || values.sliderMode == 1))
    {
        velocityButton.setToggleState (values.sliderMode == 0, juce::dontSendNotification);
        linearButton.setToggleState (values.sliderMode == 1, juce::dontSendNotification);
    }

    // Exact comparison works because 1, 1.25 and 1.5 have exact float values. Any other scale
    // turns all three buttons off, and getUiScale then answers 1.
    if (changed ([] (const Shown& s) { return s.values.uiScale; }))
    {
        scale100Button.setToggleState (values.uiScale == 1.0f, juce::dontSendNotification);
        scale125Button.setToggleState (values.uiScale == 1.25f, juce::dontSendNotification);
        scale150Button.setToggleState (values.uiScale == 1.5f, juce::dontSendNotification);
    }

    // The picture and the checkbox show one value from two sides: mode 0 means picture on and
    // checkbox off, any other mode the reverse.
    if (changed ([] (const Shown& s) { return s.values.incrementMode; }))
    {
        mousePicture.setToggleState (values.incrementMode == 0, juce::dontSendNotification);
        invertButton.setToggleState (values.incrementMode != 0, juce::dontSendNotification);
    }

    if (changed ([] (const Shown& s) { return s.values.mouseSensitivity; }))
        sensitivityBar.setValue (values.mouseSensitivity, juce::dontSendNotification);

    if (changed ([] (const Shown& s) { return s.values.checkForUpdate; }))
        dailyCheckButton.setToggleState (values.checkForUpdate, juce::dontSendNotification);

    if (changed ([] (const Shown& s) { return s.values.highestQuality; }))
        highestQualityButton.setToggleState (values.highestQuality, juce::dontSendNotification);

    if (changed ([] (const Shown& s) { return s.frameRate; }) && shown->frameRate.has_value())
        frameRateBar.setValue (*shown->frameRate, juce::dontSendNotification);

    if (changed ([] (const Shown& s) { return s.oldStepMode; }))
        oldStepModeButton.setToggleState (shown->oldStepMode, juce::dontSendNotification);

    if (changed ([] (const Shown& s) { return s.legacyPluginId; }))
        legacyIdButton.setToggleState (shown->legacyPluginId, juce::dontSendNotification);
}

// No stored rate gives nullopt, which is different from an odd one: text without a leading number
// reads as 0 and becomes 1, and "250" becomes 100, so the result fits the bar's range.
std::optional<int> SettingsOverlay::readFrameRate()
{
    juce::String storedRate;

    if (! stateController.getSetting ("refreshRate", "fps", storedRate))
        return std::nullopt;

    return juce::jlimit (1, 100, storedRate.getIntValue());
}

// Only the exact text "1", as writeAaxSwitch stores it, counts as on; a missing key or any other
// text is off.
bool SettingsOverlay::readAaxSwitch (const juce::String& key)
{
    juce::String value;
    return stateController.getSetting ("on_load", key, value) && value == "1";
}

void SettingsOverlay::selectTab (int index)
{
    index = juce::jlimit (0, tabCount - 1, index);

    for (int i = 0; i < tabCount; ++i)
        tabButtons[(size_t) i].setToggleState (i == index, juce::dontSendNotification);

    // Only detaches the page shown before: the pages are members, so their controls keep their
    // state. layOutPages sizes all pages, attached or not, so no new layout is needed here.
    pageArea.removeAllChildren();
    pageArea.addAndMakeVisible (pages[(size_t) index]);
    lastSettingsTab = index;
}

int SettingsOverlay::getSelectedTab() const noexcept
{
    for (int i = 0; i < tabCount; ++i)
        if (tabButtons[(size_t) i].getToggleState())
            return i;

    return -1;
}

// Turns the stored result of the last check into the status text, which also replaces the
// "Searching..." put up by checkNowButton. An empty errorText means that there is no error to
// report.
void SettingsOverlay::showUpdateStatus (const juce::String& errorText)
{
    juce::String version, time;
    stateController.getSetting ("last_update_check", "version", version);
    stateController.getSetting ("last_update_check", "time", time);

    // The order matters: refreshUpdate is the last test, so it runs only with a callback set, no
    // error and a stored version and time.
    const bool available =
        refreshUpdate != nullptr && errorText.isEmpty() && version.isNotEmpty() && time.isNotEmpty() && refreshUpdate();
    const auto status = updateCheck::describe (errorText, version, time, available, juce::Time::currentTimeMillis());

    checkNowButton.setEnabled (true);
    downloadButton.setEnabled (status.downloadEnabled);
    updateStatus.setText (status.text, false);
}

// Calls refreshUpdate again each time instead of keeping its answer; without a callback the marker
// stays hidden.
void SettingsOverlay::refreshUpdateMarker()
{
    updateMarker.setVisible (refreshUpdate != nullptr && refreshUpdate());
}

void SettingsOverlay::updateInfoText()
{
    aboutBox.setText (settingsTexts::aboutText (wrapperType, settingsTexts::buildDate()), false);
    processingInfo.setText (settingsTexts::processingText (latencySamples, sampleRate), false);
}

//==============================================================================
float SettingsOverlay::getUiScale() const
{
    if (scale125Button.getToggleState())
        return 1.25f;

    return scale150Button.getToggleState() ? 1.5f : 1.0f;
}

int SettingsOverlay::getMouseSensitivity() const
{
    return (int) sensitivityBar.getValue();
}

bool SettingsOverlay::isContinuousOnLeftButton() const
{
    // On stands for increment mode 0, as showInForce sets it.
    return mousePicture.getToggleState();
}

bool SettingsOverlay::isLinearMode() const
{
    return linearButton.getToggleState();
}

int SettingsOverlay::getFrameRate() const
{
    return (int) frameRateBar.getValue();
}

bool SettingsOverlay::isCheckForUpdateOn() const
{
    return dailyCheckButton.getToggleState();
}

bool SettingsOverlay::isHighestQualityOn() const
{
    return highestQualityButton.getToggleState();
}

//==============================================================================
void SettingsOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);

    // Each look has a scale of its own and must have the new one before setSize leads to a new
    // layout. A look added to the class belongs in this list too.
    for (auto* style : std::initializer_list<juce::ScalableLookAndFeel*> {
             &overlayLookAndFeel, &buttonLookAndFeel, &titleLookAndFeel, &symbolLookAndFeel, &iconLookAndFeel,
             &checkboxLookAndFeel, &textBoxLookAndFeel })
        style->scale = newScale;

    setSize (truncated (460.5), truncated (360.5));
}

void SettingsOverlay::paint (juce::Graphics& g)
{
    paintPanel (g, getTitle());
}

void SettingsOverlay::resized()
{
    WindowOverlay::resized();

    const int step = truncated (23.5);
    int y = truncated (15.5);
    int updatesY = y;

    for (int i = 0; i < tabCount; ++i)
    {
        auto& tab = tabButtons[(size_t) i];

        // Other wrappers do without the AAX tab: it gets empty bounds, and y is not moved on, so
        // the tabs below close the gap. With a step of 23 from a start at 15, Local Data then
        // stands at 84 and Updates at 107, not at 107 and 130.
        if (i == aaxTab && wrapperType != juce::AudioProcessor::wrapperType_AAX)
        {
            tab.setBounds ({});
            tab.setVisible (false);
            continue;
        }

        // The row of this tab depends on whether the AAX tab is there, so the marker takes it from
        // the loop.
        if (i == updatesTab)
            updatesY = y;

        tab.setBounds (truncated (15.5), y, truncated (100.5), truncated (22.5));
        y += step;
    }

    updateMarker.setBounds (truncated (66.5), updatesY + truncated (6.5), truncated (10.5), truncated (10.5));
    pageArea.setBounds (truncated (120.5), truncated (15.5), getWidth() - truncated (135.5),
                        getHeight() - truncated (20.5));

    // Last, because the page layout measures pageArea, whose bounds are set just above.
    layOutPages();
}

void SettingsOverlay::layOutPages()
{
    const int W = pageArea.getWidth(), H = pageArea.getHeight();
    // R is the step from a heading to what stands below it, E a shorter step between lines that
    // belong together, row the height of one control.
    const int R = truncated (34.5), E = truncated (24.5), row = truncated (22.5);
    const auto font = SharedFonts::getRegularFont (14.0f * scale);

    // applyFontToAllText changes the text already in the box as well as the font for text set
    // later, so updateInfoText and showUpdateStatus need not set it. At scale 1.5 the height is 14
    // * 1.5 = 21.
    for (auto* box : { &processingInfo, &aaxNotes[0], &aaxNotes[1], &aaxNotes[2], &localDataDescription,
                       &exportDescription, &importDescription, &updateStatus, &aboutBox })
        box->applyFontToAllText (font);

    sensitivityBar.setTextBoxStyle (juce::Slider::TextBoxBelow, false, truncated (50.5), truncated (18.5));

    // Sliders
    headings[continuousDrag].setBounds (0, 0, W, row);
    velocityButton.setBounds (0, R, truncated (110.5), row);
    linearButton.setBounds (velocityButton.getRight(), R, truncated (64.5), row);
    headings[dragSensitivity].setBounds (0, 2 * R, W, row);
    sensitivityBar.setBounds (0, 3 * R, truncated (60.5), truncated (18.5));
    headings[mouseConfiguration].setBounds (0, 4 * R, W, row);
    invertButton.setBounds (0, 5 * R, W, row);
    mousePicture.setBounds (0, 6 * R, W / 2 + truncated (30.5), truncated (56.5));

    // Graphics
    headings[interfaceScale].setBounds (0, 0, W, row);
    scale100Button.setBounds (0, R, W, row);
    scale125Button.setBounds (0, R + truncated (28.5), W, row);
    scale150Button.setBounds (0, R + 2 * truncated (28.5), W, row);
    const int framerateY = scale150Button.getY() + R + truncated (10.5);
    headings[framerate].setBounds (0, framerateY, W, row);
    frameRateBar.setBounds (0, framerateY + R, truncated (60.5), row);

    // Processing
    headings[processing].setBounds (0, 0, W, row);
    processingInfo.setBounds (0, R, W, truncated (45.5));
    highestQualityButton.setBounds (0, R + truncated (55.5), W, row);

    // AAX Config: laid out only where it is shown.
    if (wrapperType == juce::AudioProcessor::wrapperType_AAX)
    {
        headings[aaxConfiguration].setBounds (0, 0, W, row);
        aaxNotes[0].setBounds (0, R, W, truncated (35.5));
        aaxNotes[1].setBounds (0, E + 2 * R, W, truncated (35.5));
        oldStepModeButton.setBounds (0, E + 3 * R, W, row);
        aaxNotes[2].setBounds (0, E + 4 * R, W, truncated (35.5));
        legacyIdButton.setBounds (0, E + 5 * R, W, row);
    }

    // Local Data
    deleteButton.setBounds (W - truncated (56.5), 0, truncated (26.5), row);
    showFolderButton.setBounds (W - truncated (28.5), 0, truncated (26.5), row);
    headings[localDataManagement].setBounds (0, 0, W, row);
    localDataDescription.setBounds (0, R, W, truncated (85.5));
    // U is the top of the export block and V the top of its button, from which the import block is
    // measured. With R = 34, E = 24 and lengths of 98 and 35, U is 132 and V is 132 + 24 + 35 =
    // 191; the import heading then comes at 225, its text at 249 and its button at 284.
    const int U = R + truncated (98.5);
    headings[localDataExport].setBounds (0, U, truncated (240.5), row);
    exportDescription.setBounds (0, U + E, W, truncated (30.5));
    const int V = U + E + truncated (35.5);
    exportButton.setBounds (0, V, W - truncated (100.5), row);
    headings[localDataImport].setBounds (0, V + R, W, row);
    importDescription.setBounds (0, V + E + R, W, truncated (30.5));
    importButton.setBounds (0, V + E + R + truncated (35.5), W, row);

    // The button under the bar is hidden but laid out all the same, so after a change of size or
    // scale the bar takes its new place from it.
    if (localDataTaskButton != nullptr)
        localDataProgressBar.setBounds (localDataTaskButton->getBounds());

    // Updates
    headings[productUpdates].setBounds (0, 0, W, row);
    updateStatus.setBounds (0, R, W, truncated (35.5));
    const int updatesU = R + truncated (45.5);
    checkNowButton.setBounds (0, updatesU, W, row);
    downloadButton.setBounds (0, updatesU + E, W, row);
    headings[automaticLookups].setBounds (0, updatesU + E + R, W, row);
    dailyCheckButton.setBounds (0, updatesU + R + 2 * E, W, row);

    // Help
    headings[documentation].setBounds (0, 0, W, row);
    manualButton.setBounds (0, R, W, row);
    videoButton.setBounds (0, E + R, W, row);
    bugReportButton.setBounds (0, E + 2 * R, W, row);
    supportButton.setBounds (0, 2 * (E + R), W, row);

    // About
    logo.setBounds (0, 0, truncated (26.5), truncated (25.5));
    productName.setBounds (truncated (32.5), 1, W - truncated (84.5), row);
    webSiteButton.setBounds (W - truncated (84.5), 0, truncated (26.5), row);
    facebookButton.setBounds (W - truncated (56.5), 0, truncated (26.5), row);
    twitterButton.setBounds (W - truncated (28.5), 0, truncated (26.5), row);
    aboutBox.setScrollBarThickness (truncated (8.5));
    aboutBox.setBorder (juce::BorderSize<int> (truncated (2.5)));
    const int aboutY = E + truncated (10.5);
    aboutBox.setBounds (0, aboutY, W, H - aboutY + 5);

    for (auto& page : pages)
        page.setBounds (0, 0, W, H);
}

//==============================================================================
juce::String SettingsOverlay::getLinkSetting (const juce::String& key) const
{
    juce::String value;
    stateController.getSetting ("web", key, value);
    return value.trim();
}

void SettingsOverlay::openLink (const juce::String& link)
{
    if (link.isNotEmpty() && ports.links != nullptr)
        ports.links->openLink (link);
}

// The box is tied to this overlay only when overOverlay is set; otherwise no component is named.
// Without a message box port nothing is shown and the caller goes on.
void SettingsOverlay::showBox (const juce::String& boxTitle, const juce::String& text, const juce::String& button,
                               bool overOverlay, juce::MessageBoxIconType icon)
{
    if (ports.messageBoxes == nullptr)
        return;

    MessageBoxes::Box box;
    box.icon = icon;
    box.title = boxTitle;
    box.message = text;
    box.buttonText = button;
    box.associatedComponent = overOverlay ? this : nullptr;
    ports.messageBoxes->showMessage (box);
}

void SettingsOverlay::writeAaxSwitch (juce::ToggleButton& button, const juce::String& key)
{
    const juce::String value = button.getToggleState() ? "1" : "0";
    stateController.setSetting ("on_load", key, value);
}

// A click has already changed a toggle button's state when it comes in here, so the branches read
// the new state or leave that to the receiver of their message. Tab clicks are dealt with first
// and return early, before a link setting is read.
void SettingsOverlay::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < tabCount; ++i)
    {
        if (button == &tabButtons[(size_t) i])
        {
            selectTab (i);
            return;
        }
    }

    const auto site = trimmedSlashes (getLinkSetting ("site"));

    if (button == &velocityButton || button == &linearButton)
    {
        sendActionMessage ("changeSettings_sliderMode");
        repaint();
    }
    else if (button == &invertButton)
    {
        // The two controls are opposites, so each click sets the other one without notification;
        // with it, this handler would run again for the other button and send the message twice.
        mousePicture.setToggleState (! invertButton.getToggleState(), juce::dontSendNotification);
        sendActionMessage ("changeSettings_sliderIncrementMode");
        repaint();
    }
    else if (button == &mousePicture)
    {
        invertButton.setToggleState (! mousePicture.getToggleState(), juce::dontSendNotification);
        sendActionMessage ("changeSettings_sliderIncrementMode");
        repaint();
    }
    else if (button == &scale100Button || button == &scale125Button || button == &scale150Button)
    {
        sendActionMessage ("changeSettings_scale");
    }
    else if (button == &highestQualityButton)
    {
        sendActionMessage ("changeSettings_useHighestQualityRendering");
    }
    else if (button == &oldStepModeButton)
    {
        writeAaxSwitch (oldStepModeButton, "AAX_stepped_force_old_behavior");
        showBox ("Flag updated",
                 "Old step mode is now " + juce::String (oldStepModeButton.getToggleState() ? "active" : "inactive")
                     + ". Please reload the affected session.",
                 "OK", false);
    }
    else if (button == &legacyIdButton)
    {
        writeAaxSwitch (legacyIdButton, "AAX_useLegacyPluginID");

        // The host's cache of installed plug-ins; without it the host scans them again.
        const auto cache = platform::userApplicationDataFolder()
                               .getChildFile ("Avid")
                               .getChildFile ("Pro Tools")
                               .getChildFile ("InstalledAAXPlugIns");

        // A folder or a symbolic link in that place is left alone.
        if (cache.existsAsFile() && ! cache.isSymbolicLink())
            cache.deleteFile();

        showBox ("Flag updated",
                 "Legacy Plugin ID support is now "
                     + juce::String (legacyIdButton.getToggleState() ? "active" : "inactive")
                     + ". Please restart Pro Tools and reload the affected session.",
                 "OK", false);
    }
    else if (button == &checkNowButton)
    {
        updateStatus.setText ("Searching...", false);
        sendActionMessage ("infoOverlay_checkForUpdate");
    }
    else if (button == &downloadButton || button == &webSiteButton)
    {
        // An empty site has to stay empty: with the path added it would become "/kzv-vesk-zq/",
        // which openLink would no longer turn away.
        openLink (site.isEmpty() ? juce::String() : site + "/kzv-vesk-zq/");
    }
    else if (button == &dailyCheckButton)
    {
        sendActionMessage ("changeSettings_checkForUpdate");
        repaint();
    }
    else if (button == &manualButton)
    {
        const auto docs = trimmedSlashes (getLinkSetting ("docs"));
        openLink (docs.isEmpty() ? juce::String() : docs + "/vesk-zq-manual/");
    }
    else if (button == &videoButton)
    {
        openLink (getLinkSetting ("video"));
    }
    else if (button == &bugReportButton)
    {
        openLink (site.isEmpty() ? juce::String() : site + "/fill-a-bug-report/");
    }
    else if (button == &supportButton)
    {
        const auto mail = getLinkSetting ("support_mail");

        if (mail.isNotEmpty())
            openLink ("mailto:" + mail + "?subject=Technical%20support%20for%20"
                      + juce::URL::addEscapeChars ("KZV Vesk ZQ", true));
    }
    else if (button == &facebookButton)
    {
        openLink (getLinkSetting ("facebook"));
    }
    else if (button == &twitterButton)
    {
        openLink (getLinkSetting ("twitter"));
    }
    else if (button == &exportButton)
    {
        exportLocalData();
    }
    else if (button == &importButton)
    {
        importLocalData();
    }
    else if (button == &deleteButton)
    {
        deleteLocalData();
    }
    else if (button == &showFolderButton)
    {
        showLocalDataFolder();
    }
}

// Only moves made by the user come here, as the code sets the bars without notification. The
// sensitivity is just announced, while the frame rate is also stored from here, and showInForce
// reads it back from the settings.
void SettingsOverlay::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &sensitivityBar)
    {
        sendActionMessage ("changeSettings_mouseSensitivity");
    }
    else if (slider == &frameRateBar)
    {
        // Every step of a drag is held at once; the file is written once the bar rests.
        stateController.setSettingWhenQuiet ("refreshRate", "fps", juce::String ((int) frameRateBar.getValue()));
        sendActionMessage ("changeSettings_framerate");
    }
}

//==============================================================================
juce::File SettingsOverlay::dataFolder() const
{
    return platform::makerDataFolder();
}

void SettingsOverlay::exportLocalData()
{
    if (isLocalDataBusy())
        return;

    // The presence of global.conf is the test for local data to export; without it the user gets a
    // message before a file is asked for.
    if (! dataFolder().getChildFile ("global.conf").existsAsFile())
    {
        showBox ("Can't find local data", "Error: Invalid local data structure.", "Ok");
        return;
    }

    if (ports.fileChoosers == nullptr)
        return;

    // Set while the chooser is open. The callback clears it whether a file was chosen or not, or
    // the flag would stay up after a cancelled dialog.
    localDataAsking = true;
    // The overlay may be gone when the user answers, so the callback holds a weak reference and
    // does nothing if it is empty.
    juce::WeakReference<SettingsOverlay> self (this);
    // An empty juce::File is a cancelled choice. With a chosen one the work is handed to the job,
    // not done in the callback.
    ports.fileChoosers->chooseFileToSave (
        { "File to be exported", juce::File::getSpecialLocation (juce::File::userDesktopDirectory), "*.zip" }, true,
        [self] (const juce::File& chosen) {
            if (self == nullptr)
                return;

            self->localDataAsking = false;

            // The job's start shows its bar here.
            if (chosen != juce::File())
                self->localDataJob.start (LocalDataJob::Kind::exporting,
                                          localDataWork::exportTo (self->dataFolder(), chosen));
        });
}

void SettingsOverlay::importLocalData()
{
    // Asks for no global.conf, unlike the export, so a data folder without one does not stop the
    // import here.
    if (isLocalDataBusy() || ports.fileChoosers == nullptr)
        return;

    localDataAsking = true;
    juce::WeakReference<SettingsOverlay> self (this);
    ports.fileChoosers->chooseFileToOpen (
        { "Select local data package to be imported", juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
          "*.zip" },
        [self] (const juce::File& chosen) {
            if (self == nullptr)
                return;

            self->localDataAsking = false;

            // The job's start shows its bar here.
            if (chosen != juce::File())
                self->localDataJob.start (LocalDataJob::Kind::importing,
                                          localDataWork::importFrom (chosen, self->dataFolder()));
        });
}

// Makes the Local Data page match the job, both on opening and at each change of the job. When an
// export starts, its button is hidden, the bar takes its place and the three operations are
// disabled; when it ends, shownButton is null and all of that is undone.
void SettingsOverlay::followLocalDataJob()
{
    auto* jobButton = localDataJob.getKind() == LocalDataJob::Kind::exporting ? &exportButton : &importButton;
    auto* shownButton = localDataJob.isRunning() ? jobButton : nullptr;
    // Updated before the return below, since progress moves while the button stays the same.
    localDataProgress = localDataJob.getProgress();

    // The bar says so while another export or import, of this instance or another, goes first.
    if (const juce::String text (localDataJob.isWaiting() ? localDataWaitingText : ""); text != localDataBarText)
    {
        localDataBarText = text;
        localDataProgressBar.setTextToDisplay (text);
    }

    // Nothing to switch when the same button stays covered, or when none was and none is.
    if (shownButton == localDataTaskButton)
        return;

    for (auto* control : { &exportButton, &importButton, &deleteButton })
        control->setEnabled (shownButton == nullptr);

    // The old button comes back before the new one is hidden, which covers a direct change from
    // export to import.
    if (localDataTaskButton != nullptr)
        localDataTaskButton->setVisible (true);

    localDataTaskButton = shownButton;
    localDataProgressBar.setVisible (shownButton != nullptr);

    if (shownButton != nullptr)
    {
        shownButton->setVisible (false);
        // layOutPages places the bar only while a task has a button, so its place has to be set
        // when one starts.
        localDataProgressBar.setBounds (shownButton->getBounds());
    }
}

void SettingsOverlay::localDataJobChanged (LocalDataJob& job)
{
    followLocalDataJob();

    // An overlay in a window that cannot be seen now (its editor is hidden) leaves the report to
    // the editor, which shows it once it can be seen, or to the next editor of the instance.
    if (job.isRunning() || (getPeer() != nullptr && ! isShowing()))
        return;

    // Reached only with the job at rest. An overlay that has no window at all also gets here, as
    // the peer test holds back only one whose window is not showing. The report may be empty, and
    // then no box comes up.
    if (const auto report = job.takeReport())
        showBox (report->title, report->message, "Ok", true, report->icon);
}

// Asks twice, the second box opening from the answer to the first, and deletes only after two
// confirmations. localDataAsking stays set from the first question to the last answer, so each way
// out of the callbacks that finds the overlay alive has to clear it.
void SettingsOverlay::deleteLocalData()
{
    if (isLocalDataBusy() || ports.messageBoxes == nullptr)
        return;

    localDataAsking = true;
    juce::WeakReference<SettingsOverlay> self (this);

    MessageBoxes::Box first;
    first.icon = juce::MessageBoxIconType::QuestionIcon;
    first.title = "Deletion of local data";
    first.message = "All settings and presets of \"" + juce::SystemStats::getLogonName()
                    + "\" for every Kestrune plugin are about to be deleted.\n\nDo you really want to proceed?";
    first.buttonText = "Yes";
    first.associatedComponent = this;

    ports.messageBoxes->askOkCancel (first, "Cancel", [self] (bool confirmed) {
        if (self == nullptr)
            return;

        if (! confirmed)
        {
            self->localDataAsking = false;
            return;
        }

        MessageBoxes::Box second;
        second.icon = juce::MessageBoxIconType::QuestionIcon;
        second.title = "Confirm deletion of local data";
        second.message = "You are absolutely sure?";
        second.buttonText = "Yes, totally!";
        second.associatedComponent = self.get();

        self->ports.messageBoxes->askOkCancel (second, "Cancel", [self] (bool sure) {
            if (self == nullptr)
                return;

            self->localDataAsking = false;

            if (! sure)
                return;

            // Runs at once in this callback, not through the job, so the result is known here and
            // is told in one of two boxes.
            if (const auto deleted = localData::deleteContent (self->dataFolder()); deleted.failed())
            {
                self->showBox ("Local data deletion failed", deleted.getErrorMessage(), "OK", false,
                               juce::MessageBoxIconType::WarningIcon);
                return;
            }

            self->showBox ("Local data deleted", "Local data has been deleted.", "OK", false);
        });
    });
}

void SettingsOverlay::showLocalDataFolder()
{
    const auto folder = dataFolder();

    // A folder that does not exist yet is not opened, and no message is given.
    if (folder.isDirectory() && ports.files != nullptr)
        ports.files->openFolder (folder);
}

// Called at the end of the constructor. With write access it does nothing; without it the user is
// told the path, and the files port, if there is one, is asked to reveal the folder in its parent.
void SettingsOverlay::checkDataFolderAccess()
{
    const auto folder = dataFolder();

    if (localData::checkWriteAccess (folder))
        return;

    showBox ("KZV Vesk ZQ",
             "Can't get write access to config directory: " + folder.getFullPathName() + "\n"
                 + "Please verify the access rights for your computer user.",
             "OK", false, juce::MessageBoxIconType::WarningIcon);

    if (ports.files != nullptr)
        ports.files->revealInParent (folder);
}
