#pragma once

#include "gui/shell/settings/TaskControl.h"
#include "platform/MessageThreadSignal.h"
#include "processor/KestruneAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The export or import of the local data that an editor's settings started, kept by the plug-in
// instance rather than by the editor: it runs on a thread of its own ("local data") to its end
// whatever becomes of the editor meanwhile (hidden, shown again, closed, opened anew), and its
// report waits until an editor of the instance takes it and shows it. An import that replaced the
// data folder has the settings read again as it ends, editor or not.
//
// One job at a time per instance; a job of another instance or process on the same data folder,
// one that is still running after its instance went among them, is waited for (isWaiting). Only
// the instance's end stops a job: it is told to stop (it stops at its next step, a file or a
// short wait for a lock or its turn; an import stops before it swaps the folders) and left to end
// on its own, so that no host thread waits for it. The process waits for the threads still
// running only as it unloads the plug-in.
//
// Message thread, but for the work itself; the job tells its listeners of its start, its
// progress and its end there.
class LocalDataJob : public KestruneAudioProcessor::EditorKeepsake
{
public:
    enum class Kind
    {
        exporting,
        importing
    };

    // What the user is told of a job that ended: nothing when the title is empty.
    struct Report
    {
        juce::String title;
        juce::String message;
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        bool settingsReplaced = false; // the data folder now holds other settings
    };

    // The work, on the job's thread: reports its progress and stops when told, through control.
    using Work = std::function<Report (const TaskControl& control)>;

    class Listener
    {
    public:
        virtual ~Listener() = default;

        // The job started, made progress or ended (isRunning tells which); on the message
        // thread.
        virtual void localDataJobChanged (LocalDataJob& job) = 0;
    };

    explicit LocalDataJob (StateController& stateController);
    ~LocalDataJob() override;

    // The instance's, made when first asked for; find gives null until then.
    static LocalDataJob& of (KestruneAudioProcessor& processor);
    static LocalDataJob* find (KestruneAudioProcessor& processor);

    // Starts the work on the job's thread; false, with nothing started, while a job runs.
    bool start (Kind kind, Work work);

    // From the start until the message thread has heard of the end.
    bool isRunning() const noexcept { return running; }
    Kind getKind() const noexcept { return kind; }
    double getProgress() const noexcept;

    // Whether the running job waits for another export or import of the data folder to end.
    bool isWaiting() const noexcept;

    // Hears now of the end of the job's work, should the signal of its thread not have brought
    // it yet: the editor's frames ask, so that the end of a job reaches an editor that ticks
    // whenever the host's loop runs the signal (a VST3 host watches each of the plug-in's
    // descriptors itself), and its report is shown.
    void catchUp();

    // The report of the job that ended, until an editor takes it.
    bool hasReport() const noexcept { return report.has_value(); }
    std::optional<Report> takeReport();

    // Waits until the work of the job started last has returned, at most timeoutMilliseconds:
    // true when it has (or none was started). Its end reaches the listeners afterwards, on the
    // message thread. For tests and for programs that must not end before.
    bool waitForWorkToEnd (int timeoutMilliseconds) const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // What the job shares with its thread, and the thread (LocalDataJob.cpp).
    struct Shared;
    struct Worker;

private:
    // On the message thread, when the job's thread signalled.
    void handleSignal();

    // Tells every listener, the latest first; one removed meanwhile is not told.
    void tellListeners();

    StateController& stateController;
    std::shared_ptr<Shared> shared;
    std::unique_ptr<Worker> worker; // the thread of the job started last
    bool running = false;
    Kind kind = Kind::exporting;
    std::optional<Report> report;
    std::vector<Listener*> listeners;
    platform::MessageThreadSignal signal { [this] { handleSignal(); } };

    JUCE_DECLARE_NON_COPYABLE (LocalDataJob)
};
