/*
 * Restarts a one-pause countdown at each wheel step and, when it fires, asks the processor how
 * much of the pause is left.
 */
#include "gui/shell/editor/WheelRunTimer.h"

#include "platform/Clock.h"

#include <utility>

WheelRunTimer::WheelRunTimer (KestruneAudioProcessor& processorToUse) : processor (processorToUse) {}

WheelRunTimer::~WheelRunTimer()
{
    stopTimer();
}

std::uint32_t WheelRunTimer::now() const
{
    return clock != nullptr ? clock() : platform::millisecondCounter();
}

void WheelRunTimer::stepped()
{
    startTimer ((int) WheelGestureRun::pauseMilliseconds);
}

void WheelRunTimer::look()
{
    const auto left = processor.expireWheelRun (now());

    // JUCE timers repeat, so an ended run has to stop this one.
    if (left > 0)
        startTimer ((int) left);
    else
        stopTimer();
}

void WheelRunTimer::setClock (Clock clockToUse)
{
    clock = std::move (clockToUse);
}
