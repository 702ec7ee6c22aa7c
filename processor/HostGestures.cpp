#include "processor/HostGestures.h"

#include <algorithm>
#include <utility>

HostGestures::HostGestures (int numParameters, Notify notifyHost)
    : notify (std::move (notifyHost)), holders ((size_t) std::max (0, numParameters), 0)
{
    actionGestures.reserve (holders.size());
    runGestures.reserve (holders.size());
}

bool HostGestures::isValid (int modelIndex) const
{
    return modelIndex >= 0 && modelIndex < (int) holders.size();
}

void HostGestures::hold (int modelIndex)
{
    if (holders[(size_t) modelIndex]++ == 0)
        notify (modelIndex, true);
}

void HostGestures::release (int modelIndex)
{
    if (holders[(size_t) modelIndex] > 0 && --holders[(size_t) modelIndex] == 0)
        notify (modelIndex, false);
}

void HostGestures::begin (int modelIndex)
{
    if (! isValid (modelIndex))
        return;

    // A drag within a step is the step's own (a slider tells a wheel step as a drag).
    if (runOpen && ! stepOpen)
        closeRun();

    hold (modelIndex);
}

void HostGestures::end (int modelIndex)
{
    if (isValid (modelIndex))
        release (modelIndex);
}

void HostGestures::openAction()
{
    if (actionDepth == 0 && runOpen)
        closeRun();

    ++actionDepth;
}

void HostGestures::openStep()
{
    if (actionDepth++ > 0)
        return;

    stepOpen = true;
    runOpen = true;
}

void HostGestures::closeAction()
{
    if (actionDepth == 0 || --actionDepth > 0)
        return;

    // Taken first: a host told of an end may call back into an editor that opens a new action.
    const auto held = actionGestures;
    actionGestures.clear();
    const bool keep = std::exchange (stepOpen, false) && runOpen;

    for (const int index : held)
    {
        // A step's gesture stays with the run, which holds each parameter once.
        if (keep && std::find (runGestures.begin(), runGestures.end(), index) == runGestures.end())
            runGestures.push_back (index);
        else
            release (index);
    }
}

void HostGestures::closeRun()
{
    runOpen = false;

    // Taken first, as for an action.
    const auto held = runGestures;
    runGestures.clear();

    for (const int index : held)
        release (index);
}

void HostGestures::change (int modelIndex, const std::function<void()>& send)
{
    if (! isValid (modelIndex))
    {
        send();
        return;
    }

    if (actionDepth > 0)
    {
        if (std::find (actionGestures.begin(), actionGestures.end(), modelIndex) == actionGestures.end())
        {
            actionGestures.push_back (modelIndex);
            hold (modelIndex);
        }

        send();
        return;
    }

    hold (modelIndex);
    send();
    release (modelIndex);
}

bool HostGestures::isOpen (int modelIndex) const
{
    return isValid (modelIndex) && holders[(size_t) modelIndex] > 0;
}
