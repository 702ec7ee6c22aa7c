#pragma once

#include <functional>

// What a long operation running on a thread of its own tells its owner and asks of it: how far
// it got, from 0 to 1, whether it waits for its turn behind another operation, and whether to
// stop (its owner is going). Any of them may be left empty.
struct TaskControl
{
    std::function<void (double)> progress;
    std::function<bool()> shouldStop;
    std::function<void (bool)> waitingForTurn; // true while it waits, false once it goes on

    void report (double done) const
    {
        if (progress)
            progress (done);
    }

    void waiting (bool isWaiting) const
    {
        if (waitingForTurn)
            waitingForTurn (isWaiting);
    }

    bool stopped() const { return shouldStop && shouldStop(); }

    // The same for a part of the operation, done from first to last of the whole.
    TaskControl part (double first, double last) const
    {
        auto whole = progress;
        return { whole ? [whole, first, last] (double done) { whole (first + (last - first) * done); }
                       : std::function<void (double)>(),
                 shouldStop, waitingForTurn };
    }
};
