#pragma once

#include <functional>
#include <vector>

// The gestures a host hears around the changes an editor makes, so that it records one touch of
// automation, one undo step and one "modified" notice per user action rather than per value.
//
// A parameter's gesture is counted: a slider drag and an action around it both hold it, and the
// host hears one begin when the first opens it and one end when the last lets it go. Between
// openAction and closeAction (nested, the outermost counts) every parameter the editor changes
// opens its gesture before its first change and keeps it until the action closes; a change
// outside any action is a gesture of its own. A run of steps apart in time (a wheel's) is one
// gesture per parameter from its first step to its close. Message thread only: hosts take
// gestures from no other thread.
class HostGestures
{
public:
    // Tells the host that the gesture of the model parameter begins (true) or ends (false).
    using Notify = std::function<void (int modelIndex, bool begins)>;

    HostGestures (int numParameters, Notify notify);

    // A gesture held for as long as the caller needs it (a slider drag). Indexes out of range
    // are ignored, and so is an end with no gesture open. A begin closes an open run first.
    void begin (int modelIndex);
    void end (int modelIndex);

    // One user action: the changes in between are one gesture per parameter to the host. The
    // outermost close ends them, in the order they began. An outermost action closes an open
    // run first: another gesture begins.
    void openAction();
    void closeAction();

    // A run: steps apart in time that the host hears as one gesture per parameter (the steps of
    // a wheel turned on one control). A step is an action whose gestures stay open as it closes
    // (closeAction or closeStep); the later steps' changes join them, and closeRun ends them
    // all, in the order they began. A step inside an action is part of the action. A change
    // outside any action while a run is open joins the run's gesture of its parameter, if any.
    void openStep();
    void closeStep() { closeAction(); }
    void closeRun();

    // Whether a run is open: from its first step to closeRun or the next gesture of another
    // kind (a begin, an outermost action).
    bool isRunOpen() const noexcept { return runOpen; }

    // The actions open, nested; 0 outside any.
    int getActionDepth() const noexcept { return actionDepth; }

    // An action for as long as the object lives.
    class ScopedAction
    {
    public:
        explicit ScopedAction (HostGestures& gesturesToUse) : gestures (gesturesToUse) { gestures.openAction(); }
        ~ScopedAction() { gestures.closeAction(); }

        ScopedAction (const ScopedAction&) = delete;
        ScopedAction& operator= (const ScopedAction&) = delete;

    private:
        HostGestures& gestures;
    };

    // Sends one change of the parameter to the host (send), inside its gesture.
    void change (int modelIndex, const std::function<void()>& send);

    // Whether the host holds a gesture of the parameter open.
    bool isOpen (int modelIndex) const;

private:
    bool isValid (int modelIndex) const;

    // Holds or lets go of the parameter's gesture: the host hears the first hold and the last.
    void hold (int modelIndex);
    void release (int modelIndex);

    Notify notify;
    std::vector<int> holders;        // per parameter: how many hold its gesture open
    std::vector<int> actionGestures; // the parameters the open action holds, in order
    std::vector<int> runGestures;    // the parameters the open run holds, in order
    int actionDepth = 0;
    bool stepOpen = false; // the outermost action is a step
    bool runOpen = false;
};
