#pragma once

#include "gui/shell/dialogs/WindowOverlay.h"
#include "gui/shell/ports/ShellPorts.h"
#include "gui/shell/settings/LocalDataJob.h"
#include "gui/shell/settings/MenuMarker.h"
#include "gui/shell/settings/MouseToggleButton.h"
#include "gui/toolkit/lookandfeel/overlay/LfTextEditor.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlayCheckbox.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlaySymbol.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class StateController;

// The eight tab titles, in tab order.
extern const std::array<const char*, 8> settingsTabTitles;

// The tab last selected in any settings overlay of the process; "Sliders" in a new process.
extern int lastSettingsTab;

// The modal settings panel: a column of eight tabs on the left, the selected tab's page on
// the right. Most controls only send an action ("changeSettings_...") that the editor carries
// out through the accessors; the frame rate and the two AAX switches write their settings
// themselves. The "Local Data" page exports, imports and deletes the maker's data folder.
//
// The overlay knows no editor: what it needs of it comes as a callback. Message thread only;
// the choosers and questions of the "Local Data" page answer later, and every answer first
// checks that the overlay still exists. An export or import is a job of the instance
// (LocalDataJob), which works on a thread of its own while a progress bar stands in the place of
// its button (saying so while the job waits for another one) and the editor stays usable; it
// runs on when the overlay closes, and an overlay opened meanwhile shows it. The overlay shows the
// report of a job that ends while it is open and can be seen.
class SettingsOverlay : public WindowOverlay, public juce::Slider::Listener, private LocalDataJob::Listener
{
public:
    enum Tab
    {
        slidersTab,
        graphicsTab,
        processingTab,
        aaxTab,
        localDataTab,
        updatesTab,
        helpTab,
        aboutTab,
        tabCount
    };

    // refreshUpdate runs the editor's evaluation of the stored newest version and returns
    // whether an update is available; job is the instance's local data job.
    SettingsOverlay (const juce::String& title, juce::AudioProcessor::WrapperType wrapperType,
                     StateController& stateController, ShellPorts ports, std::function<bool()> refreshUpdate,
                     LocalDataJob& job);
    ~SettingsOverlay() override;

    // The values in force that the pages show and the editor knows; the overlay reads the
    // frame rate and the AAX switches from the settings itself.
    struct InForce
    {
        int sliderMode = 0;
        int mouseSensitivity = 100;
        int incrementMode = 0;
        bool checkForUpdate = false;
        float uiScale = 1.0f;
        bool highestQuality = false;
    };

    // Sets the controls from the current values without sending anything.
    void loadSettings (int sliderMode, int mouseSensitivity, int incrementMode, bool checkForUpdate, float uiScale,
                       int latencySamples, double sampleRate, bool highestQuality);

    // Shows on every page what is in force now that an import or another instance has changed
    // it, without sending anything. Only the controls whose value in force changed since the
    // overlay last showed it are set, so that a click whose action has not yet reached the
    // editor stands. The texts stay as they are.
    void showInForce (const InForce& values);

    void selectTab (int index);
    int getSelectedTab() const noexcept;

    // The "Updates" page's status: a failure when errorText is not empty.
    void showUpdateStatus (const juce::String& errorText);
    void refreshUpdateMarker();
    void updateInfoText();

    // The "Local Data" page's operations and the write-access check of construction.
    void importLocalData();
    void exportLocalData();
    void deleteLocalData();
    void showLocalDataFolder();
    void checkDataFolderAccess();

    // True while an export, import or deletion waits for the user or works.
    bool isLocalDataBusy() const noexcept { return localDataAsking || localDataJob.isRunning(); }

    // How far the export or import that works has got, from 0 to 1, as its bar shows it.
    double getLocalDataProgress() const noexcept { return localDataProgress; }

    // What the bar says in place of the percentage: while the export or import waits for another
    // one to end, localDataWaitingText; otherwise nothing.
    static constexpr const char* localDataWaitingText = "Waiting for another import or export";
    const juce::String& getLocalDataBarText() const noexcept { return localDataBarText; }

    // What the editor reads when it carries out an action.
    float getUiScale() const;
    int getMouseSensitivity() const;
    bool isContinuousOnLeftButton() const;
    bool isLinearMode() const;
    int getFrameRate() const;
    bool isCheckForUpdateOn() const;
    bool isHighestQualityOn() const;

    // The controls, for the layout and for tests.
    juce::ToggleButton& getTabButton (int index) { return tabButtons[(size_t) index]; }
    juce::Component& getPage (int index) { return pages[(size_t) index]; }
    MenuMarker& getUpdateMarker() noexcept { return updateMarker; }

    juce::ToggleButton velocityButton { "Velocity" }, linearButton { "Linear" };
    juce::Slider sensitivityBar;
    juce::ToggleButton invertButton { "Invert Left/Right Buttons" };
    MouseToggleButton mousePicture;
    juce::ToggleButton scale100Button { "100%" }, scale125Button { "125%" }, scale150Button { "150%" };
    juce::Slider frameRateBar;
    juce::TextEditor processingInfo;
    juce::ToggleButton highestQualityButton { "Highest quality rendering" };
    juce::ToggleButton oldStepModeButton { "Force old step mode" };
    juce::ToggleButton legacyIdButton { "Force legacy plugin ID compatibility" };
    juce::TextButton exportButton { "Export Zip" }, importButton { "Import Zip" };
    juce::TextButton deleteButton, showFolderButton;
    juce::TextEditor updateStatus;
    juce::TextButton checkNowButton { "Check for updates" }, downloadButton { "Download latest version" };
    juce::ToggleButton dailyCheckButton { "Check for updates (once per day)" };
    juce::TextButton manualButton { "User manual" }, videoButton { "Official video tutorial" };
    juce::TextButton bugReportButton { "Report a bug" }, supportButton { "Support" };
    juce::TextButton webSiteButton, facebookButton, twitterButton;
    juce::ShapeButton logo { "logo", juce::Colour (0xff000000), juce::Colour (0xff000000), juce::Colour (0xff000000) };
    juce::Label productName { {}, "KZV Vesk ZQ" };
    juce::TextEditor aboutBox;

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    // A link setting of section "web" ("site", "docs", "video", "facebook", "twitter",
    // "support_mail"), trimmed; empty when not set.
    juce::String getLinkSetting (const juce::String& key) const;

private:
    void buildControls();
    void addHeading (juce::Label& label, const juce::String& text, int page);
    void addTextBox (juce::TextEditor& box, const juce::String& text, int page, bool scrollBars);
    void addToPage (juce::Component& control, int page);
    void layOutPages();
    void openLink (const juce::String& link);
    void writeAaxSwitch (juce::ToggleButton& button, const juce::String& key);
    void showBox (const juce::String& boxTitle, const juce::String& text, const juce::String& button,
                  bool overOverlay = true, juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon);

    // What showInForce last showed, with the frame rate (none stored: nullopt) and the AAX
    // switches as the settings held them.
    struct Shown
    {
        InForce values;
        std::optional<int> frameRate;
        bool oldStepMode = false;
        bool legacyPluginId = false;
    };

    std::optional<int> readFrameRate();
    bool readAaxSwitch (const juce::String& key);

    // Shows what the job does: its bar in the place of its button while it runs, the buttons
    // again once it ended.
    void followLocalDataJob();
    void localDataJobChanged (LocalDataJob& job) override;

    juce::File dataFolder() const;

    const juce::AudioProcessor::WrapperType wrapperType;
    StateController& stateController;
    const ShellPorts ports;
    std::function<bool()> refreshUpdate;

    LfTextEditor textBoxLookAndFeel;
    LookAndFeelOverlayCheckbox checkboxLookAndFeel;
    LookAndFeelOverlaySymbol iconLookAndFeel;

    std::array<juce::Label, 13> headings;
    juce::TextEditor aaxNotes[3];
    juce::TextEditor localDataDescription, exportDescription, importDescription;

    juce::Viewport pageArea;
    std::array<juce::Component, tabCount> pages;
    std::array<juce::ToggleButton, tabCount> tabButtons;
    MenuMarker updateMarker;

    int latencySamples = 0;
    double sampleRate = 0.0;
    std::optional<Shown> shown;
    bool localDataAsking = false; // a chooser or question of the page waits for the user

    LocalDataJob& localDataJob;
    double localDataProgress = 0.0;
    juce::String localDataBarText;
    juce::ProgressBar localDataProgressBar { localDataProgress };
    juce::Button* localDataTaskButton = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SettingsOverlay)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};
