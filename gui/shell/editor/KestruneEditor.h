#pragma once

#include "gui/shell/dialogs/KZVDialog.h"
#include "gui/shell/editor/Curtain.h"
#include "gui/shell/editor/EditorTooltipWindow.h"
#include "gui/shell/editor/InfoBanner.h"
#include "gui/shell/editor/PresetComboBox.h"
#include "gui/shell/editor/ScreenVisibility.h"
#include "gui/shell/editor/ShowingWatcher.h"
#include "gui/shell/editor/ValueFieldKeyboard.h"
#include "gui/shell/editor/WheelRunTimer.h"
#include "gui/shell/help/DynamicHelpOverlay.h"
#include "gui/shell/network/AsyncUrl.h"
#include "gui/shell/ports/ModalGuard.h"
#include "gui/shell/ports/ShellPorts.h"
#include "gui/toolkit/lookandfeel/menu/LookAndFeelContextMenu.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbar.h"
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbarAB.h"
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbarBA.h"
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbarSymbol.h"
#include "gui/toolkit/widgets/BetterSlider.h"
#include "processor/KestruneAudioProcessor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

// The maker's editor base: every product editor derives from it. It owns the toolbar along the
// top (undo, redo, the preset box with previous and next, the A/B state and copy buttons, help,
// settings and the edition button), the editor's own frame clock, the right-click menu, the
// interface scale, the copy and paste of the whole state as text, the information banner, the
// one modal dialog and help mode; and it turns every toolbar gesture, menu result and action
// message into operations of the processor's StateController and of the processor.
//
// Files: construction, layout and banners here (KestruneEditor.cpp); the frame clock and the
// live-editor registry (KestruneEditorFrameClock.cpp); the frame tick
// (KestruneEditorTick.cpp); the context menu and the interface scale
// (KestruneEditorScale.cpp); state copy and paste (KestruneEditorCopyPaste.cpp); the listeners
// and the dispatch tables (KestruneEditorDispatch.cpp); the dialog, its panels, help mode and
// the windows of ours that go while the editor cannot be seen (KestruneEditorOverlays.cpp).
//
// Threads: the message thread, except the frame clock's thread, which only posts tick messages
// and reads the live-editor registry.
class KestruneEditor : public juce::AudioProcessorEditor,
                       public juce::Slider::Listener,
                       public juce::Button::Listener,
                       public juce::ComboBox::Listener,
                       public juce::ChangeListener,
                       public juce::KeyListener,
                       public juce::ActionListener,
                       public AsyncUrl::Listener,
                       public KZVDialog::Listener,
                       public BetterSlider::WheelListener
{
public:
    class TimerThread;
    class TimerThreadMessage;

    // The editor of the processor, reaching the desktop through the ports.
    explicit KestruneEditor (KestruneAudioProcessor& processor, ShellPorts ports = ShellPorts::desktop());
    ~KestruneEditor() override;

    //==============================================================================
    // Frame clock (KestruneEditorFrameClock.cpp)

    // Clamps fps to 5..100 (a negative value counts as above 100) and restarts the clock with
    // the interval 1000 / fps milliseconds.
    void setFrameRate (int fps);
    int getFramesPerSecond() const noexcept { return framesPerSecond; }
    int getFrameInterval() const noexcept;

    // The process-wide registry of live editors, which the clock's tick messages consult: an
    // editor is live from the end of its base construction to the start of its destruction.
    // serial tells an editor from a later one at the same address. tryAcquireEditor counts a
    // tick of a live editor as running; releaseEditor ends it.
    static bool tryAcquireEditor (KestruneEditor* editor, std::uint64_t serial);
    static void releaseEditor (KestruneEditor* editor, std::uint64_t serial);
    static bool isLive (const KestruneEditor* editor);
    std::uint64_t getSerial() const noexcept { return serial; }

    // The number of ticks of this editor running now.
    int getTicksRunning() const noexcept { return tickBusyCount.load(); }

    // Whether the editor's window can be seen (ScreenVisibility: a host hides a plug-in window
    // without closing it), looked at again once visibilityLookInterval ms have passed since the
    // last look; true while nothing tells. Product editors skip their frame work while it is
    // false: the values they fetch, the display they feed and everything they draw. Message
    // thread.
    bool isShownOnScreen();
    static constexpr juce::uint32 visibilityLookInterval = 200;

    // Follows whether the editor can be seen, on the frame tick: the framework's hiding or
    // showing of it or a parent (as a plug-in wrapper does before it closes the editor) is looked
    // at again on the next frame, the host's hiding or showing of its window every
    // visibilityLookInterval (isShownOnScreen), and at once when the X server tells of a window
    // around the editor's mapped or unmapped. Once it cannot be seen, no window of ours stays
    // on the screen (withdrawFromScreen), the tips are held back, and the frame clock stands
    // still (the frame tick's end pauses it) until something may have shown it again; then the
    // dialog, boxes and choosers come back as they were (returnToScreen). Message thread.
    void followScreenPresence();

    // Whether the frame clock stands still while the editor cannot be seen.
    bool isFrameClockPaused() const noexcept;

    //==============================================================================
    // Own virtual operations

    // The per-frame work on the message thread (KestruneEditorTick.cpp). Product editors do
    // their own work first and then call this. It hands pending parameter changes to the engine,
    // follows the settings other instances change, reports a deferred latency to the host (the
    // processor leaves that to an open editor's frames) and keeps the toolbar current, which
    // draws only when something changed; last it paints what the frame changed. The first frame
    // that finds the window unseen pauses the clock (followScreenPresence): until the editor
    // may show again no frame runs, and the processor reports latency changes itself.
    virtual void frameTimerCallback();

    // The right-click menu: a product's own items when given, then interface scale, instance
    // name, copy, paste and share.
    virtual void showContextMenu (const juce::MouseEvent& event, const juce::PopupMenu& productItems = {});

    // 1.25 and 1.5 are taken, anything else becomes 1.0; then the look-and-feels follow, the
    // editor gets its size and the scale is stored as "1.00", "1.25" or "1.50".
    virtual void setUiScale (float scale);

    // Hands the interface scale to the look-and-feels and the registered sliders.
    virtual void applyUiScale();

    // Gives the editor its size at the scale just set: the base size scaled, plus the toolbar.
    virtual void updateSizeForUiScale();

    virtual void refreshUiScale();

    // The state text on the clipboard.
    virtual void copyStateToClipboard();

    // Applies a state text or share code (KestruneEditorCopyPaste.cpp): as one undo step,
    // telling the host; a share code's preset name also makes a user preset. Text that is no
    // state of this product changes nothing and is refused with a banner.
    virtual void pasteState (const juce::String& text);
    virtual void pasteStateFromClipboard();

    // Product editors enable and dim their controls here; called by every frame tick.
    virtual void updateControlStates();

    // The mouse behaviour of every registered slider: velocity mode unless linear or in
    // increment mode 1, drag sensitivity from sensitivity (1..200), stepping in increment
    // mode 1.
    virtual void applySliderMouseSettings (bool linear, int sensitivity, int incrementMode);

    // Lays out the text box of every registered slider again, keeping its style.
    virtual void refreshSliderTextBoxes();

    // A menu's result; ids without a handler, 0 among them, do nothing.
    virtual void handleMenuResult (int id);

    // Product editors bind their controls to the model's parameters again here; the base has
    // none and never calls it.
    virtual void rebindControls() {}

    //==============================================================================
    // Banner

    // Replaces the banner with a new one over the toolbar. timeoutMs 0: it stays until
    // clicked or replaced; closesOnRestart: the host preparing the processor again closes it.
    void showInfoBanner (juce::Colour colour, const juce::String& text, const juce::String& actionMessage,
                         int timeoutMs, bool closesOnRestart);
    void closeInfoBanner();
    InfoBanner* getInfoBanner() const noexcept { return infoBanner.get(); }

    //==============================================================================
    // Dialog and help overlay (KestruneEditorOverlays.cpp)

    // Replaces the open dialog with one around the overlay, centred over the editor; the
    // editor hears the overlay's messages and the dialog's close button. The dialog goes when
    // the user answers it (its overlay's change message, its close button) or with the editor;
    // it is modal to this editor alone (isBlockedByOwnWindows).
    void showOverlayInDialog (std::unique_ptr<WindowOverlay> overlay);
    void closeDialog();
    KZVDialog* getDialog() const noexcept { return dialog.get(); }
    WindowOverlay* getDialogOverlay() const noexcept { return dialogOverlay; }

    // Replaces the help overlay with this one over the whole editor; tooltips are off while
    // it is open.
    void showHelpOverlay (std::unique_ptr<DynamicHelpOverlay> overlay);
    void closeHelpOverlay();
    DynamicHelpOverlay* getHelpOverlay() const noexcept { return helpOverlay.get(); }

    // The help regions of the toolbar; product editors add their controls' after these. The
    // frame tick calls it on every frame while help mode is on.
    virtual void addHelpRegions (DynamicHelpOverlay& overlay);

    // The dialog's close button: the dialog goes.
    void dialogClosed (KZVDialog& closedDialog) override;

    // Whether the editor takes no input because windows of its own are open: the dialog, or a
    // message box or file chooser of its ports (which also keep the dialog from input). Other
    // editors of the process and the host are not held by them. A press on the editor
    // meanwhile brings them to the front.
    bool isBlockedByOwnWindows() const;
    ModalGuard& getModalGuard() noexcept { return modalGuard; }

    //==============================================================================
    // Update check and settings (KestruneEditorSettings.cpp)

    // Asks the update service (setting "web", "update_service") for the newest version unless
    // a request runs; without a service address no request is made and an open settings
    // overlay says why.
    void checkForUpdate();

    // Compares the stored newest version with the build's: sets latestVersion and
    // updateAvailable.
    void evaluateLatestVersion();

    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    const juce::String& getLatestVersion() const noexcept { return latestVersion; }
    AsyncUrl& getUpdateRequest() noexcept { return updateRequest; }

    void asyncUrlFinished (AsyncUrl& request, const juce::String& text) override;
    void asyncUrlFailed (AsyncUrl& request, const juce::String& status) override;

    // The settings button: a settings overlay filled from the current values, in the dialog.
    void openSettingsDialog();

    //==============================================================================
    // Geometry

    // floor(value x interface scale + 0.5): every toolbar size.
    int scaled (int value) const noexcept;

    float getUiScale() const noexcept { return uiScale; }
    int getToolbarHeight() const noexcept { return toolbarHeight; }

    // The context menu as showContextMenu shows it.
    juce::PopupMenu buildContextMenu (const juce::PopupMenu& productItems = {});

    // The product's web page, the maker's site (setting "web", "site") + "/kzv-vesk-zq/";
    // empty while no site is set.
    juce::String getProductPage();

    //==============================================================================
    // juce::Component, juce::AudioProcessorEditor

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // In a window of its own (again), the editor ends a press that an earlier window's going
    // left without its release, as it ends one held on its own controls when it goes
    // (OrphanedPress).
    void parentHierarchyChanged() override;

    // A bound widget's parameter index; else the index listed for the component in
    // parameterComponents while it is showing; else -1.
    int getControlParameterIndex (juce::Component& component) override;

    //==============================================================================
    // Listeners (KestruneEditorDispatch.cpp)

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void actionListenerCallback (const juce::String& message) override;

    // Ctrl+C copies the state, Ctrl+V pastes it; every other key is passed on.
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::AudioProcessorEditor::keyPressed;

    // A slider's wheel steps are steps of the processor's wheel run on the slider
    // (beginWheelStep), which the pointer leaving it ends.
    void sliderWheelStepBegins (BetterSlider& slider) override;
    void sliderWheelStepEnds (BetterSlider& slider) override;
    void sliderWheelLeft (BetterSlider& slider) override;

    // Ends the wheel's run once its pause has passed; tests set its clock and make it look.
    WheelRunTimer& getWheelRunTimer() noexcept { return wheelRunTimer; }

protected:
    //==============================================================================
    // A step of the wheel on a control of the editor (its address, as a knob's or a display
    // handle's): the changes the editor makes until endWheelStep are one with those of the
    // steps on the control before it, to the host, until the processor's wheel run ends: a
    // pause without a step (wheelRunTimer), a step on another control, the pointer leaving the
    // control (endWheelRun), another gesture, the editor closing. Steps made inside a step are
    // part of it.
    void beginWheelStep (const void* control);
    void endWheelStep();
    void endWheelRun (const void* control) { kestruneProcessor.endWheelRun (control); }

    //==============================================================================
    // Dispatch. Each toolbar button, action message and menu id that does something has one
    // entry in these tables, filled by addDispatchEntries (KestruneEditorDispatch.cpp); a
    // feature adds its entries there. Anything without an entry does nothing.

    void onButton (juce::Button& button, std::function<void()> handler);
    void onAction (const juce::String& message, std::function<void()> handler);
    void onMenuResult (int id, std::function<void()> handler);

    // Opens getProductPage through the link launcher; nothing while it is empty.
    void openProductPage();

    // The preset and A/B operations of the toolbar and the menus, each followed by the host
    // notifications its change needs.
    void undo();
    void redo();
    void selectPreviousPreset();
    void selectNextPreset();
    void selectAbState (bool useB);
    void copyAbState (bool aToB);
    void revertCurrentPreset();

    KestruneAudioProcessor& kestruneProcessor;
    StateController& stateController;
    const ShellPorts ports;

    //==============================================================================
    // The editor's parts, destroyed in reverse order.

    LookAndFeelToolbar toolbarLookAndFeel;
    LookAndFeelToolbarAB stateALookAndFeel;
    LookAndFeelToolbarBA stateBLookAndFeel;
    LookAndFeelToolbarSymbol symbolLookAndFeel;
    LookAndFeelOverlay overlayLookAndFeel; // the process-wide default look-and-feel
    LookAndFeelContextMenu contextMenuLookAndFeel;

    juce::String latestVersion;   // the newest version known; the build's until a check says more
    bool updateAvailable = false; // a newer version than the build's is known

    int toolbarLeftInset = 0;
    int toolbarRightInset = 0;

    bool controlStatesDirty = true; // consumed by product editors' updateControlStates

    std::unique_ptr<TimerThread> timerThread;
    AsyncUrl updateRequest; // the update check's; stopped by the destructor before anything goes

    int baseWidth = 400; // at scale 1.0, without the toolbar
    int baseHeight = 300;
    int toolbarHeight = 28;
    float uiScale = 1.0f;

    // Sliders whose mouse behaviour, scale and defaults the base keeps current (not owned).
    juce::Array<BetterSlider*> registeredSliders;
    bool sliderSettingsDirty = true;
    int incrementModeApplied = -1; // the sliders' increment mode as last applied
    bool sliderDragActive = false;

    // Shows the tips of the editor's controls and of its dialog's, where no other window covers
    // them at the pointer; the frame tick drives it.
    EditorTooltipWindow tooltipWindow {
        [this] (const juce::Component& c) { return isOwnComponent (c); },
        [this] (const juce::Component& c) { return screenVisibility.isPointerOver (c); }, 700
    };
    Curtain curtain;

    juce::ToggleButton undoButton;
    juce::ToggleButton redoButton;
    juce::ToggleButton copyAtoBButton { "A > B" };
    juce::ToggleButton copyBtoAButton { "A < B" };
    juce::ToggleButton helpButton;
    juce::ToggleButton settingsButton;
    juce::ToggleButton stateAButton;
    juce::ToggleButton stateBButton;
    juce::ToggleButton previousPresetButton;
    juce::ToggleButton nextPresetButton;
    juce::ToggleButton editionButton;

    PresetComboBox presetComboBox;

    // Controls that are no ParamManagerComponent, with the parameter each stands for.
    std::vector<std::pair<juce::Component*, int>> parameterComponents;

    std::unique_ptr<DynamicHelpOverlay> helpOverlay;
    std::unique_ptr<KZVDialog> dialog;
    WindowOverlay* dialogOverlay = nullptr; // shown in dialog, owned by it

    std::unique_ptr<InfoBanner> infoBanner;
    bool bannerClosesOnRestart = false;

    int frameCounter = 0;      // 1, 2, ... up to 50, then stays
    int updateBannerPhase = 0; // 0..199
    int framesPerSecond = 25;

    // Ticks of this editor running now; changed under the registry's lock.
    std::atomic<int> tickBusyCount { 0 };

private:
    void addToolbarButtons();
    void fillPresetList();
    void addDispatchEntries();
    void addOverlayDispatchEntries();
    void addSettingsDispatchEntries();

    // The help button: help mode on or off with its toggle state.
    void toggleHelpMode();

    // The preset menu's dialogs and what their confirmations do
    // (KestruneEditorOverlays.cpp).
    void openCreatePresetDialog();
    void openOverwritePresetDialog();
    void openDeletePresetDialog();
    void openShareDialog();
    void storeNewUserPreset();
    void overwriteCurrentUserPreset();
    void deleteCurrentUserPreset();
    void overwriteDefaultPreset();
    void revertDefaultPreset();
    void showPresetWarning (const juce::String& text);

    // The overlay in the dialog when it is exactly of that class.
    template <typename OverlayClass>
    OverlayClass* dialogOverlayOf() const noexcept
    {
        return dialogOverlay != nullptr && typeid (*dialogOverlay) == typeid (OverlayClass)
                   ? static_cast<OverlayClass*> (dialogOverlay)
                   : nullptr;
    }

    // The steps of the frame tick (KestruneEditorTick.cpp). followStoredSettings takes what
    // another instance or an import stored once the settings changed (and the scale on the
    // first frame): the scale, the frame rate and the sliders' increment mode.
    void followStoredSettings (bool settingsChanged);

    // Gives the window the host embedded the editor in (the editor's parent, when that owns a
    // window of its own) the editor's size after the editor changed it.
    void followEditorSizeInHostWindow();
    void applyPendingParameterChanges();
    void followSliderSettings();
    void updateToolbarStates();
    void updatePresetList();
    void showLatencyNotice();
    // A file of ours that could not be read and was set aside (DamagedFileNotices).
    void showDamagedFileNotice();
    void showUpdateBanner();
    void refreshChangedDefaults();

    // An open settings overlay shows, on every page, what is in force now
    // (KestruneEditorSettings.cpp).
    void showSettingsInForce();

    // The rate setFrameRate makes of fps.
    static int clampFrameRate (int fps);

    // The preset named in a pasted share code, when its name passes the name rule.
    void storePastedPreset (const juce::String& name);

    // The process-wide default look-and-feel goes to another live editor's, or back to the
    // framework's, when it is this editor's.
    void handOverDefaultLookAndFeel();

    // Ends the parameter gestures of sliders still dragged.
    void endOpenGestures();

    // The component lies in the editor or in its dialog.
    bool isOwnComponent (const juce::Component& component) const;

    static void menuResultCallback (int result, KestruneEditor* editor);

    // A stored scale: "," read as ".", a text without a number as 0; not clamped.
    static float parseScaleText (const juce::String& text);

    // The registry (KestruneEditorFrameClock.cpp).
    void joinLiveEditors();
    void leaveLiveEditors();
    static std::set<KestruneEditor*> liveEditors;
    static platform::CriticalSection liveEditorsLock;

    // Takes every window of ours off the screen: the tip and the pop-up menus go; the dialog,
    // and the message boxes and file choosers open through the ports, are hidden unanswered,
    // and any opened meanwhile stays hidden, until returnToScreen brings them back as they
    // were: hiding the editor is no answer to them. Help mode's tip goes with its overlay,
    // which is hidden while the editor cannot be seen.
    void withdrawFromScreen();
    void returnToScreen();

    // The ports' windows: the file choosers, then the message boxes, which lie over them.
    std::vector<PortWindows*> getPortWindows() const;
    bool arePortWindowsOpen() const;

    // Raises the dialog, then the ports' open windows over it, and activates the topmost.
    void bringOwnWindowsToFront();

    // The report of a local data export or import that ended while no settings overlay was open
    // (maybe in an editor of this instance since closed), shown once the editor can be seen. An
    // end that the job's signal has not brought yet is heard of here first.
    void showLocalDataReport();

    // What isShownOnScreen last found, and when (the millisecond counter).
    ScreenVisibility screenVisibility;
    bool shownOnScreen = true;
    bool visibilityLooked = false;
    juce::uint32 lastVisibilityLook = 0;
    bool presentOnScreen = true; // what followScreenPresence last found

    std::map<juce::Button*, std::function<void()>> buttonHandlers;
    std::map<juce::String, std::function<void()>> actionHandlers;
    std::map<int, std::function<void()>> menuHandlers;

    // The parameters of the sliders being dragged, whose gestures are open.
    std::vector<int> draggedParameters;

    // The wheel's step under way and the steps inside it, and the end of its run.
    std::optional<KestruneAudioProcessor::ScopedWheelStep> wheelStep;
    int wheelStepDepth = 0;
    WheelRunTimer wheelRunTimer { kestruneProcessor };

    const std::uint64_t serial;

    // Keeps the keys with an open value field and hands them back to the host once it closes.
    ValueFieldKeyboard valueFieldKeyboard { *this };

    // Keeps input away from the editor while its own windows are open.
    ModalGuard modalGuard { *this };

    // The frame clock runs again for a frame that looks whether the editor can be seen now.
    void lookAgainAtScreenPresence();

    // Last, so that it goes first: it calls back into the members above. It only asks the next
    // frame to look again: followed at once, from inside the framework's notice of a change
    // under way, what was typed into a value field opening in a host's window got lost.
    ShowingWatcher showingWatcher { *this, [this] { lookAgainAtScreenPresence(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestruneEditor)
};

// The editor's frame clock: wakes once per frame period and has the message thread run the
// editor's tick, waiting up to 500 ms for it before the next period, so that ticks never pile
// up in the message queue. Several editors' clocks share the time of the last handled tick
// and space their ticks at least 2 ms apart.
class KestruneEditor::TimerThread : public juce::Thread
{
public:
    TimerThread();
    ~TimerThread() override;

    // Only while the thread is stopped.
    void configure (KestruneEditor* editorToTick, int intervalMilliseconds);
    int getInterval() const noexcept { return interval; }

    // Paused, the clock posts no ticks and its thread sleeps until it is resumed (or stopped);
    // resumed, the next tick comes at once. Any thread.
    void setPaused (bool shouldPause);
    bool isPaused() const noexcept { return paused.load(); }

    // Stops the thread, ending at once its wait for a posted tick; waits at most
    // timeoutMilliseconds for it to end.
    void stop (int timeoutMilliseconds);

    void run() override;

    // The millisecond counter when any editor's last tick was handled (or waited for in vain);
    // shared by every clock, read and written without a lock: a stale value only moves one
    // wait by 2 ms.
    static std::atomic<std::uint32_t> lastFrameTickTime;

private:
    KestruneEditor* editor = nullptr;
    std::uint64_t editorSerial = 0;
    int interval = 40;
    std::atomic<bool> paused { false };

    // The event of the tick the thread waits for, while it waits; stop signals it.
    std::mutex waitLock;
    juce::WaitableEvent* waitedFor = nullptr;
};

// One tick request on its way to the message thread. The clock's thread and the message queue
// share it; the message thread signals `handled` whether the tick ran or not.
class KestruneEditor::TimerThreadMessage : public juce::MessageManager::MessageBase
{
public:
    TimerThreadMessage (KestruneEditor* editor, std::uint64_t serial);

    // Runs the editor's tick when the editor is still live, then signals `handled`. Nothing
    // of the editor is touched after its tick returned: the tick may have deleted it.
    void messageCallback() override;

    juce::WaitableEvent handled;

private:
    KestruneEditor* const editor;
    const std::uint64_t editorSerial;
};
