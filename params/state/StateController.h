#pragma once

#include "params/model/RelaxedAtomic.h"
#include "params/settings/ProcessSettings.h"
#include "params/state/ParamManager.h"
#include "params/state/UndoHistory.h"
#include "platform/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The one object through which the processor, the editors and the smart operations read and
// change the parameter state of one plug-in instance: values with undo history, gestures,
// presets, A/B states, snapshots, undo and redo, the product's settings and the mapping of
// parameters to the host's order and scale. It owns the instance's ParamManager and UndoHistory
// and guards both with one recursive lock.
//
// Threads: the message thread (editor gestures, buttons, dialogs, the frame tick, host program
// changes), the learn thread (applyPresetXmlWithUndo) and the host's threads. The audio thread
// never takes the lock: it uses only the per-parameter accessors, which read and clear the
// change flags that the locked operations raise, and requestRulerSetting.
//
// Locks, always in this order: this controller's lock, the settings document lock, the preset
// file lock (ProcessSettings). No thread waits for this lock while it holds either of the
// others. The operations that must know whether they wrote the file (the presets) wait for the
// data folder's lock before they take any of these, so that no other thread waits behind that
// wait; the settings never wait for it (ProcessSettings).
//
// Parameters are addressed by index. The per-parameter accessors act on invalidParameter for
// an index out of range, so they never fail; the operations that change values ignore such an
// index.
class StateController
{
public:
    // Takes ownership of the manager (its parameters set, its slots initialised). fileName is
    // the settings and user presets file in the maker folder; settings is the process's copy
    // of it; clock stamps the undo steps (the system's millisecond counter when empty).
    StateController (std::unique_ptr<ParamManager> manager, const juce::String& fileName,
                     ProcessSettings& settings = ProcessSettings::shared(), UndoHistory::Clock clock = {});
    ~StateController();

    ParamManager& getManager() noexcept { return *manager; }
    const ParamManager& getManager() const noexcept { return *manager; }
    int getNumParameters() const noexcept { return manager->getNumParameters(); }

    // For callers that work on the manager directly, and must hold it meanwhile.
    platform::CriticalSection& getLock() noexcept { return lock; }
    ProcessSettings& getProcessSettings() noexcept { return settings; }

    const juce::String& getFileName() const noexcept { return fileName; }

    //==============================================================================
    // Replacements of the values as a whole: a preset, A or B, an undo or redo step, a
    // snapshot, sorted or reverted bands, a restored state. Each is counted twice, as it begins
    // and as it ends, so the count is odd while one is under way. A thread that reads several
    // values without the lock (the audio thread) brackets its reads with the count: values
    // read while it moved may belong to different states, and a change that follows from the
    // difference between two values it read (a side chain relinked) is no user's when a
    // replacement came between them.

    // Acquire: the values read after it are at least as new as the count.
    std::uint32_t getReplacementCount() const noexcept { return replacements.load (std::memory_order_acquire); }

    // Whether the count is still the one read before a run of reads: the values read meanwhile
    // belong to one state.
    bool isReplacementCountStill (std::uint32_t count) const noexcept
    {
        std::atomic_thread_fence (std::memory_order_acquire);
        return replacements.load (std::memory_order_relaxed) == count;
    }

    // Brackets a replacement made by a caller that works on the manager directly. Holds the lock
    // for its lifetime; replacements inside others count once. The outermost one calls the
    // replacement listener as it ends, with the lock still held.
    class ScopedReplacement
    {
    public:
        explicit ScopedReplacement (StateController& controller);
        ~ScopedReplacement();

    private:
        StateController& owner;
        const platform::ScopedLock scopedLock;

        JUCE_DECLARE_NON_COPYABLE (ScopedReplacement)
    };

    // Called at the end of every replacement, on the thread that made it and with the lock held,
    // once all its values are in place: the owner moves the limits that follow other values
    // (a band Q's follow the band's type) to those of the values now standing, so no reader
    // sees them clamped by the limits of the state they replaced. It must take no other lock
    // and allocate nothing (the learn thread and the host's threads replace values too). Set
    // once, before any other thread sees the controller.
    void setReplacementListener (std::function<void()> listener) { replacementListener = std::move (listener); }

    //==============================================================================
    // Per-parameter accessors. No lock: the processor's apply path and the editor's frame
    // tick call them.

    juce::String getTextForValue (int index, double value) const;
    bool textToNormalised (int index, const juce::String& text, float& normalised) const;
    bool consumeChangeFlags (int index, int mask);
    bool isDspUpdatePending (int index) const;
    void markDspUpdatePending (int index);

    // Moves on after every dspPending flag raised (PendingGeneration): a count equal to the one
    // read before the last complete scan of the flags means nothing was flagged since.
    std::uint64_t getPendingGeneration() const noexcept;
    void setChangeFlagsOnAll (int mask);
    float getNormalisedValue (int index) const;
    double getValue (int index) const;
    int getIntValue (int index) const;
    bool getBoolValue (int index) const;

    // Clear dspPending, then read: the processor's applyParameter reads stepped values so, and
    // a change made after the read is flagged again.
    int takeIntValue (int index);
    bool takeBoolValue (int index);

    int getIntMinimum (int index) const;
    int getIntMaximum (int index) const;

    // New range (one decimal), keeping the plain value: state migration.
    void setRangeKeepingValue (int index, double minimum, double maximum, double defaultValue);

    // New limits (two decimals): the product narrows a band's Q range by band type.
    void setParameterLimits (int index, double low, double high, double limitDefault);

    //==============================================================================
    // Values with undo history

    // Records the change (unless the parameter is in a gesture, is styled noUndo or keeps its
    // position) and sets the value forced for every consumer; an unchanged value is still
    // flagged. A non-finite value does nothing.
    void setNormalisedWithUndo (int index, float normalised);
    void setNormalisedValues (const std::vector<std::pair<int, float>>& values);

    // Without history and without telling the host (the editor reports the change itself);
    // nothing when the position is unchanged.
    void setNormalisedFromEditor (int index, float normalised);

    // A drag of a control: the start records one step, the changes during it none, and a
    // drag that ends where it began takes the step back.
    void beginParameterGesture (int index);
    void endParameterGesture (int index);

    // Every levelGroup parameter back to its default.
    void resetLevelParameters();

    // Reorders the bands whose frequency parameters are listed by ascending frequency
    // (makeBandSortMoves), with history.
    void sortBands (const std::vector<int>& frequencyIndices);

    // Parameters first..last back to the current preset's stored values, as one step.
    void revertParametersToPreset (int first, int last);

    //==============================================================================
    // Presets. Those that write the settings file first wait for the data folder's lock (a
    // bounded wait, after which they fail), then hold the preset file lock inside this lock.

    // A slot out of range does nothing and records nothing.
    void selectPreset (int index);

    // A factory slot or a user slot holding a preset; otherwise nothing (host program changes).
    // Whether it selected one.
    bool selectPresetIfValid (int index);

    // The neighbouring selectable slot; false, with nothing recorded, when there is none.
    bool selectPreviousPreset();
    bool selectNextPreset();

    // "N/A" for an empty user slot or a slot out of range.
    juce::String getPresetName (int index) const;
    juce::String getCurrentPresetName() const;

    // Whether any slot has that name, ignoring letter case.
    bool hasPresetNamed (const juce::String& name) const;

    // The slot takes the name as the preset-name rule makes it (PresetName::clean); a name the
    // rule leaves empty is refused. Renaming the current slot records a step; slot 0 cannot be
    // renamed before any preset was selected. Nothing is recorded when the name does not change.
    void renamePreset (int index, const juce::String& name);
    void renameCurrentPreset (const juce::String& name);

    // Stores the current values as a new user preset in the slot (from findFreeUserSlot):
    // the edits move into it, the previous preset returns to its stored state and the new
    // slot becomes current, named as the preset-name rule makes the name. False, with nothing
    // changed, when the slot is not a user slot, the rule leaves the name empty or the file
    // could not be written.
    bool storeUserPreset (int index, const juce::String& name);

    // Writes the current preset to the file; it is unmodified then. False when the write
    // failed, and it stays modified.
    bool saveCurrentPresetToFile();

    // Stores the current values as the user's "Default" preset and makes slot 0 current. No
    // history. False, with nothing changed, when the file could not be written.
    bool overwriteDefaultPreset();

    // Hides the user's "Default" preset and brings back the factory one in slot 0, as one
    // step. False, with nothing changed or recorded, when the file could not be written.
    bool revertDefaultPreset();

    // The current preset back to its stored state (re-read from the file for a user preset
    // and an overwritten "Default"), as one step.
    void revertCurrentPreset();

    // Deletes the current user preset from the file, drops its steps from the history and
    // selects the preset that was current before it. False, with nothing changed, when the
    // current slot is no user slot or the file could not be written.
    bool deleteCurrentUserPreset();

    // The first free user slot in the file; -1 when all are used.
    int findFreeUserSlot();
    int getUserPresetCount();

    // Every slot back to its stored copy, slot 0 current, A/B initial; no history. Used when
    // the host restores a saved state.
    void resetPresetsToStored();

    //==============================================================================
    // A/B states

    // Selecting the state already selected does nothing and records nothing.
    void selectA();
    void selectB();
    void copyAtoB();
    void copyBtoA();

    //==============================================================================
    // Snapshots and XML (smart operations, copy and paste)

    void captureValues (ParamSnapshot& snapshot);

    // Apply as one undo step (a presetValues step holding every value before).
    void applySnapshotWithUndo (const ParamSnapshot& snapshot);

    // Records one undo step that goes back to the snapshot's values (and extra values), leaving
    // the current values as they are: for changes already applied while history was off. Does
    // nothing while history is off.
    void recordUndoStepTo (const ParamSnapshot& before);
    void applyPresetXmlWithUndo (const juce::XmlElement& element);

    void writeValuesToXml (juce::XmlElement& element);

    //==============================================================================
    // Undo and redo

    bool undo();
    bool redo();

    // What the next undo (redo) step restores; empty when there is none.
    juce::String getUndoDescription();
    juce::String getRedoDescription();

    juce::String describeHistoryEntry (const HistoryEntry& entry) const;

    // While history is off (the smart-operations panel previews its results on the real
    // parameters), nothing is recorded: value changes, gestures, preset, A/B, snapshot and XML
    // operations apply without an undo step. On at construction; any thread.
    void setHistoryEnabled (bool enabled) noexcept { historyEnabled = enabled; }
    bool isHistoryEnabled() const noexcept { return historyEnabled.load(); }

    // Read without the lock by the editor, to enable its buttons.
    bool canUndo() const noexcept { return history.canUndo(); }
    bool canRedo() const noexcept { return history.canRedo(); }
    const UndoHistory& getHistory() const noexcept { return history; }

    // Whether a step was recorded, removed, undone or redone since the last call.
    bool consumeHistoryChanged() noexcept { return historyChanged.exchange (false); }

    // The state that applying the entry would overwrite; the caller holds the lock.
    void captureInverseEntry (HistoryEntry& out, const HistoryEntry& entry) const;

    // Re-establishes the state recorded in the entry; the caller holds the lock.
    void applyHistoryEntry (const HistoryEntry& entry);

    //==============================================================================
    // State flags the editor reads without the lock; a stale read delays a display update by
    // one frame.

    // The current values equal the A/B state that is not selected.
    bool isAbEqual() const noexcept { return abEqual.load(); }

    // The current preset was changed since it was selected or stored.
    bool isModified() const noexcept { return modified.load(); }

    //==============================================================================
    // Settings of the product's settings file (ProcessSettings)

    bool getSetting (const juce::String& section, const juce::String& key, juce::String& out);

    // True when the file holds the value afterwards (also when it already did), or will once
    // another writer lets go of the data folder (ProcessSettings::setSetting).
    bool setSetting (const juce::String& section, const juce::String& key, const juce::String& value);

    // A default filled in where the file holds no value (ProcessSettings::setSettingIfMissing).
    bool setSettingIfMissing (const juce::String& section, const juce::String& key, const juce::String& value);

    // A value the user moves through many steps: held at once, written once it stops
    // (ProcessSettings::setSettingWhenQuiet).
    bool setSettingWhenQuiet (const juce::String& section, const juce::String& key, const juce::String& value);

    // Writes what setSettingWhenQuiet holds without waiting for the quiet time (an editor that
    // closes); on the deferred writes' thread, so the caller never waits.
    void writeHeldSettingsSoon();

    // Re-reads the settings file when it changed on disk (or none is loaded).
    void reloadSettingsIfChanged();

    // True once after every change of the process's settings counter: the editor re-reads its
    // settings then.
    bool consumeSettingsChange() noexcept;

    // Writes the ruler of every parameter that has none in section "snap" yet.
    bool storeRulerSettings();

    // The parameter's ruler becomes the text stored under its id in section "snap", else
    // defaultRuler. Reads the settings (and may load the file): message thread or
    // construction only.
    void applyRulerSetting (int index, const juce::String& defaultRuler);

    // The audio thread's form of applyRulerSetting: takes no lock, allocates nothing and only
    // records the request; applyPendingRulerSettings applies it on the message thread with the
    // same result. defaultRuler must outlive the controller (a string literal). A later request
    // for the same parameter replaces an earlier one not yet applied.
    void requestRulerSetting (int index, const char* defaultRuler) noexcept;

    // Whether requests wait; cheap enough for every frame tick.
    bool hasPendingRulerSettings() const noexcept { return rulerSettingsPending.load (std::memory_order_acquire); }

    // Applies the waiting requests (message thread); true when there were any.
    bool applyPendingRulerSettings();

    //==============================================================================
    // Host order and scale, sample rate. No lock: set while the processor is built or
    // restored.

    // Host position -> parameter index, one entry per parameter (the AAX order). Entries out
    // of range are ignored.
    void setHostOrder (const std::vector<int>& order);
    bool isHostOrderSet() const noexcept { return hostOrderSet; }

    // The host position of a parameter and the parameter at a host position; the identity
    // without a host order (and for positions the order does not cover).
    int getHostPosition (int index) const noexcept;
    int getParameterAtHostPosition (int position) const noexcept;

    // Registers a host scale for a parameter; a scale that is not positive and finite removes
    // it. Safe while other threads convert values.
    void setHostScale (int index, float scale) noexcept;

    // normalised / scale clamped to 0..1 where a scale is registered, else unchanged.
    float toHostValue (int index, float normalised) const noexcept;

    // hostValue * scale (not clamped) where a scale is registered, else unchanged.
    float fromHostValue (int index, float hostValue) const noexcept;

    // Flags the sample-rate dependent parameters when the rate changes.
    void setSampleRate (double rate);

private:
    Parameter& parameter (int index) const { return manager->getParameter (index); }
    bool isValidIndex (int index) const noexcept { return manager->isValidIndex (index); }
    bool isUndoable (int index) const;

    std::vector<double> currentValues() const;
    std::vector<double> snapshotValues (const ParamSnapshot& snapshot) const;
    void recordPresetValues();

    // The data folder's lock for an operation that writes the settings file, waited for before
    // any lock of the process is taken, so that no other thread waits behind the wait.
    platform::FileLock lockDataFolder();
    void selectAb (bool useB);
    bool stepHistory (bool back);
    void refreshAbEqualAndModified();

    std::unique_ptr<ParamManager> manager;
    platform::CriticalSection lock;
    const juce::String fileName;
    juce::String filePath;
    ProcessSettings& settings;
    std::atomic<int> settingsChangeSeen { 0 };
    std::atomic<bool> abEqual { false };
    std::atomic<bool> modified { false };
    std::vector<bool> gestureActive;
    std::vector<bool> gestureRecorded; // the gesture's start recorded a step
    std::atomic<bool> historyEnabled { true };
    std::atomic<bool> historyChanged { false };
    RelaxedAtomic<double> lastSampleRate { 0.0 };
    UndoHistory history;
    bool hostOrderSet = false;
    std::vector<int> hostOrder;
    std::vector<int> hostIndexOf;
    std::unique_ptr<RelaxedAtomic<float>[]> hostScale;
    std::unique_ptr<std::atomic<const char*>[]> pendingRulers;
    std::atomic<bool> rulerSettingsPending { false };
    std::atomic<std::uint32_t> replacements { 0 };
    int replacementDepth = 0; // guarded by the lock
    std::function<void()> replacementListener;

    JUCE_DECLARE_NON_COPYABLE (StateController)
};
