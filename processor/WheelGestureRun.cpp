/*
 * Keeps one HostGestures run open across wheel steps, holding its control and last step time; it
 * has no timer, so callers poll expire.
 */
#include "processor/WheelGestureRun.h"

#include "platform/Clock.h"

void WheelGestureRun::beginStep (const void* control, std::uint32_t nowMs)
{
    if (isOpen() && runControl != control)
        gestures.closeRun();

    runControl = control;
    lastStep = nowMs;
    gestures.openStep();
}

void WheelGestureRun::finishStep()
{
    gestures.closeStep();
}

std::uint32_t WheelGestureRun::expire (std::uint32_t nowMs)
{
    if (! isOpen())
    {
        runControl = nullptr;
        return 0;
    }

    const auto rested = platform::millisecondsBetween (lastStep, nowMs);

    // After a step at 1000, a call at 1150 finds 150 ms rested and returns 250.
    if (rested < pauseMilliseconds)
        return pauseMilliseconds - rested;

    end();
    return 0;
}

void WheelGestureRun::end()
{
    // Read before runControl is cleared, because isOpen is false without a control.
    const bool open = isOpen();
    runControl = nullptr;

    if (open)
        gestures.closeRun();
}

void WheelGestureRun::endOn (const void* control)
{
    if (control != nullptr && getControl() == control)
        end();
}
