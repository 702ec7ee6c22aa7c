#include "processor/HostGestures.h"

#include <algorithm>
#include <utility>

HostGestures::HostGestures (int numParameters, Notify notifyHost)
    : notify (std::move (notifyHost)), holders ((size_t) std::max (0, numParameters), 0)
{
    actionGestures.reserve (holders.size());
}

bool HostGestures::isValid (int modelIndex) const
{
    return modelIndex >= 0 && modelIndex < (int) holders.size();
}

void HostGestures::begin (int modelIndex)
{
    if (isValid (modelIndex) && holders[(size_t) modelIndex]++ == 0)
        notify (modelIndex, true);
}

void HostGestures::end (int modelIndex)
{
    if (! isValid (modelIndex) || holders[(size_t) modelIndex] == 0)
        return;

    if (--holders[(size_t) modelIndex] == 0)
        notify (modelIndex, false);
}

void HostGestures::openAction()
{
    ++actionDepth;
}

void HostGestures::closeAction()
{
    if (actionDepth == 0 || --actionDepth > 0)
        return;

    // Taken first: a host told of an end may call back into an editor that opens a new action.
    const auto held = actionGestures;
    actionGestures.clear();

    for (const int index : held)
        end (index);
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
            begin (modelIndex);
        }

        send();
        return;
    }

    begin (modelIndex);
    send();
    end (modelIndex);
}

bool HostGestures::isOpen (int modelIndex) const
{
    return isValid (modelIndex) && holders[(size_t) modelIndex] > 0;
}
