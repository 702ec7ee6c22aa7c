#pragma once

#include <map>
#include <string>
#include <vector>

// What a host hears of one user action, checked as gestures: hosts record touch automation, group
// undo steps and the "modified" state by the gestures a plug-in opens around its changes.
namespace kzvtest
{
struct GestureEvent
{
    enum class Kind
    {
        begin,
        change,
        end
    };

    Kind kind;
    long parameter; // the host's index or id of the parameter
};

// Everything wrong with the events of one action, one line each, empty when nothing is: per
// parameter, exactly one gesture, begun before its first change and ended after its last, with
// every change inside it.
inline std::string gestureProblems (const std::vector<GestureEvent>& events)
{
    struct Track
    {
        bool open = false;
        int gestures = 0, changesInGesture = 0;
    };

    std::map<long, Track> tracks;
    std::string problems;
    auto report = [&problems] (long parameter, const char* what) {
        problems += "parameter " + std::to_string (parameter) + ": " + what + "\n";
    };

    for (const auto& e : events)
    {
        auto& t = tracks[e.parameter];

        if (e.kind == GestureEvent::Kind::begin)
        {
            if (t.open)
                report (e.parameter, "gesture begun while one is open");

            t.open = true;
            t.changesInGesture = 0;

            if (++t.gestures == 2)
                report (e.parameter, "more than one gesture in one action");
        }
        else if (e.kind == GestureEvent::Kind::end)
        {
            if (! t.open)
                report (e.parameter, "gesture ended that was not open");
            else if (t.changesInGesture == 0)
                report (e.parameter, "gesture without a change");

            t.open = false;
        }
        else if (! t.open)
        {
            report (e.parameter, "change outside a gesture");
        }
        else
        {
            ++t.changesInGesture;
        }
    }

    for (const auto& [parameter, t] : tracks)
        if (t.open)
            report (parameter, "gesture never ended");

    return problems;
}
} // namespace kzvtest
