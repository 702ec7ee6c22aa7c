#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The VST3 plug-in as a Linux host that speaks the interfaces itself sees it: the module loaded
// and entered, the component and its edit controller made from the factory and connected, a
// component handler that also handles units (as Ardour's does) and the dirty state recording what
// the plug-in tells it, and the editor's view in an X window of the host's with the host's run loop, whose file
// descriptors the test's loop watches. Everything runs on the test's thread but what the
// plug-in's own message thread calls while no view runs its loop.
namespace rawvst3
{
// One call of the plug-in to its component handler.
struct HandlerCall
{
    enum class Kind
    {
        beginEdit,
        performEdit,
        endEdit,
        restartComponent,
        notifyProgramListChange,
        setDirty
    };

    Kind kind;
    unsigned int id = 0;                // the parameter (edits) or the program list
    double value = 0.0;                 // the edit's value
    int number = 0;                     // the restart's flags, or the program the list change names
    double programParameterValue = 0.0; // the program parameter as the controller held it then
    std::thread::id thread {};          // the thread the call came on
};

// The restart flag that tells of a new latency.
constexpr int latencyChangedFlag = 1 << 3;

// Speaker arrangements as a host writes them.
namespace speakers
{
constexpr std::uint64_t none = 0;
constexpr std::uint64_t left = 1;          // a lone left speaker
constexpr std::uint64_t stereo = 3;        // left and right
constexpr std::uint64_t mono = 1ull << 19; // the centre speaker
constexpr std::uint64_t fivePointOne = 0x3f;
} // namespace speakers

// The audio of one bus in one block: its channels' samples. A bus with no channels is handed over
// without buffers.
using BusAudio = std::vector<std::vector<float>>;

// A parameter's change in a block, at the block's start.
struct ParameterChange
{
    unsigned int id;
    double value;
};

// How the host lets the editor's view go: removed, then its frame taken; its frame taken, then
// removed (Carla, an embedded editor); or released as it is, attached, with its frame (Carla, an
// editor in a window of its own). The view is released at the end.
enum class ViewRelease
{
    removedThenFrameTaken,
    frameTakenThenRemoved,
    releasedAttached
};

// What the blocks' process context tells of the host's transport: no context at all, or a context
// with the transport stopped or playing.
enum class Transport
{
    none,
    stopped,
    playing
};

class Plugin
{
public:
    Plugin();
    ~Plugin();

    Plugin (const Plugin&) = delete;
    Plugin& operator= (const Plugin&) = delete;

    bool isLoaded() const;

    // The parameter flagged as the program change, and the program list's programs.
    unsigned int getProgramParameter() const;
    int getProgramCount() const;
    juce::String getProgramName (int program) const;

    // The controller's normalised value of a parameter.
    double getParameterValue (unsigned int id) const;

    // The program parameter's value for a program, and the program of a value, as the controller
    // converts them.
    double getProgramParameterValue (int program) const;
    int getProgramOfValue (double normalised) const;

    std::vector<HandlerCall> calls() const;

    // The component's state as a host saves it, and a saved state handed back to the component
    // and then to the controller (false when the component refuses it).
    std::vector<char> getState();
    bool setState (const std::vector<char>& state);

    // A saved state handed to the component alone, as a host that never hands the controller the
    // component's state does (Carla); false when the component refuses it.
    bool setStateOfComponentOnly (const std::vector<char>& state);

    // The parameter at a position, as the controller lists them.
    unsigned int getParameterId (int index) const;

    // The host's user interface sets a parameter's value, as its generic editor does.
    void setParameterValue (unsigned int id, double normalised);

    // Sets a parameter to the value the plug-in reads from a text of its own, as a host's generic
    // editor does outside playback; false when the plug-in reads no value from the text.
    bool setParameterFromText (unsigned int id, const juce::String& text);

    // From now on the host answers each call to its component handler by calling back in at once,
    // on the thread the call came on, before it answers: it reads the parameters' count, one's
    // information, the program parameter's value and text, and the component's state, which it
    // then hands to the controller. The calls it gets while it calls back in it answers plainly: a
    // host calls back in once, not without end.
    void callBackInOnEveryCall();
    int getReentries() const;

    // The component's audio buses: their number and the channels the plug-in describes them with.
    int getAudioBusCount (bool input) const;
    int getAudioBusChannelCount (bool input, int bus) const;

    // The host's requests of the buses, each with whether the plug-in took it (kResultTrue), and
    // the arrangement the plug-in holds for a bus.
    bool activateBus (bool input, int bus, bool active);
    bool setBusArrangements (const std::vector<std::uint64_t>& inputs, const std::vector<std::uint64_t>& outputs);
    std::uint64_t getBusArrangement (bool input, int bus) const;

    // The audio switches as a host throws them: the processing set up for a rate and largest
    // block in single precision; the component activated and its processing started (or stopped
    // and deactivated).
    bool setupProcessing (double sampleRate, int maxBlockSize);
    bool setActive (bool active);

    // One block in buses of the host's own shape, on the calling thread: the input buses' audio
    // and the number of channels the host hands over for each output bus; returns what the plug-in
    // left in the output buses. Every input bus's channels hold the same number of frames. The
    // processor also gets the parameter changes, as a host plays its automation.
    std::vector<BusAudio> process (const std::vector<BusAudio>& inputs, const std::vector<int>& outputChannels,
                                   int frames, const std::vector<ParameterChange>& changes = {});

    // The transport the blocks tell of from now on (at first, none).
    void setTransport (Transport transport);

    // The host's audio: the component set up at the rate and block size, every bus activated at
    // the width the plug-in describes, processing; then blocks of silence through every bus, as
    // the host's audio thread runs them (on the calling thread, which may be one of the test's
    // own), with the parameter changes. Stopped and deactivated with the plug-in.
    bool startProcessing (double sampleRate, int blockSize);
    void processSilence (const std::vector<ParameterChange>& changes = {});
    int getLatency() const;

    // Whether the controller gives a host the editor's view when asked (the view let go at once).
    bool offersEditorView();

    // Opens the editor in a container window of the host's at the place on the screen; the
    // view's frame offers the host's run loop. False when there is no display or no view.
    bool openEditor (juce::Point<int> topLeft);
    void closeEditor (ViewRelease how = ViewRelease::removedThenFrameTaken);
    unsigned long getContainer() const;

    // The host hides its window with the editor in it, or shows it again, as a DAW does when the
    // user closes or minimises its plug-in window without closing the editor: the container is
    // unmapped or mapped, and the view stays attached.
    void setContainerShown (bool shown);

    // The host makes the editor's view and holds it without attaching it, as a host that makes
    // the view when it loads the plug-in does (Carla), until the plug-in goes.
    void holdUnattachedView();

    // The host's loop: the plug-in's file descriptors and timers served every 10 ms.
    void runFor (int milliseconds);

    // From now on the host's run loop removes one registration per call that unregisters a
    // handler, the handler's first, and keeps the others, as Carla's does.
    void removeOneRegistrationPerCall();

    // The registrations the host's run loop holds: of descriptors and of timers; and how many
    // calls unregistered a handler so far.
    int getRegistrations() const;
    int getUnregisterCalls() const;

    // Calls every registration the run loop holds once, as a loop that finds every descriptor
    // ready does (Carla's, which also asks whether one takes output). A registration whose handler
    // the plug-in unregistered after it was made is not called but counted, here and in the
    // loop's turns: it is a call the host makes on a handler the plug-in let go, which may be gone.
    void serveEveryRegistration();
    int getCallsOnHandlersLetGo() const;

    // How often the loop has called the plug-in so far: a descriptor found ready, a timer due.
    int getLoopCallbacks() const;
    bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace rawvst3
