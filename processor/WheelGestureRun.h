#pragma once

#include "processor/HostGestures.h"

#include <cstdint>

// The steps of a mouse wheel turned on one control of an editor, told to the host as one
// gesture per parameter they change, from the first step to the end of the run: a host records
// no automation of a gesture that ends as it begins, and to the user a wheel turned step by step
// is one touch. A run ends once pauseMilliseconds pass without a step (expire), at a step on
// another control, when the pointer leaves its control or the editor closes (end, endOn), and as
// soon as another gesture begins, a drag or another action (HostGestures closes the run then).
//
// A control is any address that stands for it (a knob, a handle of a display). Times are
// milliseconds of a counter that may wrap (platform::millisecondCounter). Message thread only,
// as HostGestures.
class WheelGestureRun
{
public:
    // How long the wheel may rest between the steps of one run.
    static constexpr std::uint32_t pauseMilliseconds = 400;

    explicit WheelGestureRun (HostGestures& gesturesToUse) : gestures (gesturesToUse) {}

    // A step on the control at nowMs: the changes made until finishStep join the control's run,
    // which begins here unless it is open; an open run of another control ends first. A step
    // inside an action is part of the action.
    void beginStep (const void* control, std::uint32_t nowMs);
    void finishStep();

    // Ends the run once the pause has passed at nowMs. The milliseconds of the pause left, 0
    // when no run is open (any more).
    std::uint32_t expire (std::uint32_t nowMs);

    // Ends the run (the editor closes), or only the control's (the pointer left it).
    void end();
    void endOn (const void* control);

    // Whether a run is open, and on which control (null for none).
    bool isOpen() const noexcept { return runControl != nullptr && gestures.isRunOpen(); }
    const void* getControl() const noexcept { return isOpen() ? runControl : nullptr; }

    // One step for as long as the object lives.
    class ScopedStep
    {
    public:
        ScopedStep (WheelGestureRun& runToUse, const void* control, std::uint32_t nowMs) : run (runToUse)
        {
            run.beginStep (control, nowMs);
        }
        ~ScopedStep() { run.finishStep(); }

        ScopedStep (const ScopedStep&) = delete;
        ScopedStep& operator= (const ScopedStep&) = delete;

    private:
        WheelGestureRun& run;
    };

private:
    HostGestures& gestures;
    const void* runControl = nullptr;
    std::uint32_t lastStep = 0;
};
