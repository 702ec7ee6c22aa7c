#pragma once

#include "processor/KestruneAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>

// Ends the processor's wheel run once its pause has passed without a step: armed at each step,
// it looks at the end of the pause and waits on for what is left of it, if a step came
// meanwhile. A framework timer: the message thread, never a wait. The clock is
// platform::millisecondCounter unless a test sets one of its own.
class WheelRunTimer : private juce::Timer
{
public:
    using Clock = std::function<std::uint32_t()>;

    explicit WheelRunTimer (KestruneAudioProcessor& processor);
    ~WheelRunTimer() override;

    // The time of a step, for the processor's wheel steps.
    std::uint32_t now() const;

    // A step was made: looks again once the pause has passed.
    void stepped();

    // What the timer does when it fires: the run ends if its pause has passed, otherwise the
    // timer waits for what is left of it.
    void look();

    void setClock (Clock clockToUse);

private:
    void timerCallback() override { look(); }

    KestruneAudioProcessor& processor;
    Clock clock;
};
