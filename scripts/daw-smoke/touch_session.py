#!/usr/bin/env python3
"""The plug-in window of scripts/daw-smoke/touch.sh, and what Ardour recorded.

    touch_session.py window SESSION ROUTE PROCESSOR [X]
        Marks the processor's plug-in window as open in the session's window states, so that
        Ardour opens it with the session (its custom editor, X pixels from the left, 700 unless
        told, near the top).
    touch_session.py automation SESSION [STATE PRESS RELEASE PARAMETER...]
        Prints a line per automated parameter of touch.lua: its index, state, number of points,
        and the span of transport time (seconds at 120 BPM for lists in beats) over which its
        points differ from its first, then whether the last of those is followed by the first
        value again ("back" or "held"). Given the state the gesture was made in, its press and
        release (seconds of transport time) and the parameters it moved, also a verdict: in
        Touch, each of those parameters written from the press to the release and back to its
        value after; in Latch, written from the press and held past the release.
"""

import sys
import xml.etree.ElementTree as ElementTree

PARAMETERS = (56, 57, 58, 116)


def window(path, route, processor, x="700"):
    tree = ElementTree.parse(path)
    root = tree.getroot()
    extra = root.find("Extra")
    if extra is None:
        extra = ElementTree.SubElement(root, "Extra")
    ui = extra.find("UI")
    if ui is None:
        ui = ElementTree.SubElement(extra, "UI")
    ElementTree.SubElement(ui, "Window", {"name": f"P-{route}-{processor}", "visible": "1", "x-off": x,
                                          "y-off": "50", "x-size": "-1", "y-size": "-1", "custom-ui": "1"})
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def seconds(time):
    # Beats are counted in 1920 ticks, half a second each at the session's 120 BPM; audio time in
    # superclock units of 282240000 a second.
    if time[0] == "b":
        return int(time[1:]) / 1920 * 0.5
    return int(time[1:]) / 282240000


def automation(path, check=None):
    problems = []
    for automation_list in ElementTree.parse(path).getroot().iter("AutomationList"):
        identifier = automation_list.get("automation-id") or ""
        index = next((p for p in PARAMETERS if identifier.endswith(f"parameter-{p}")), None)
        if index is None:
            continue
        events = automation_list.find("events")
        points = [(seconds(t), float(v)) for t, v in
                  (line.split() for line in (events.text or "").splitlines() if line.strip())] if events is not None else []
        state = automation_list.get("state")
        moved = [p for p in points if points and abs(p[1] - points[0][1]) > 1e-6 and p[0] < 1e6]
        gestured = check is not None and index in check[3]
        if not moved:
            print(index, state, len(points), "unchanged")
            if gestured:
                problems.append(f"{index} unwritten")
            continue
        start, end = min(p[0] for p in moved), max(p[0] for p in moved)
        after = [p for p in points if end < p[0] < 1e6]
        back = "back" if after and abs(after[0][1] - points[0][1]) < 1e-6 else "held"
        print(index, state, len(points), f"{start:.2f} {end:.2f}", back)
        if check is None:
            continue
        wanted, press, release, _ = check
        # The transport's start and the input's way through the X server take a few tenths.
        early, late = press - 0.6, release + 0.3
        if not gestured:
            problems.append(f"{index} written untouched")
        elif wanted == "Touch" and not (start >= early and end <= late and back == "back"):
            problems.append(f"{index} written {start:.2f}-{end:.2f} s, {back}, touched {press:.2f}-{release:.2f} s")
        elif wanted == "Latch" and not (start >= early and end >= release):
            problems.append(f"{index} written {start:.2f}-{end:.2f} s, touched {press:.2f}-{release:.2f} s")
    if check is not None:
        print("verdict", "ok" if not problems else "wrong: " + "; ".join(problems))


if __name__ == "__main__":
    if sys.argv[1:2] == ["window"] and len(sys.argv) in (5, 6):
        window(*sys.argv[2:])
    elif sys.argv[1:2] == ["automation"] and len(sys.argv) == 3:
        automation(sys.argv[2])
    elif sys.argv[1:2] == ["automation"] and len(sys.argv) >= 7:
        automation(sys.argv[2], (sys.argv[3], float(sys.argv[4]), float(sys.argv[5]), {int(p) for p in sys.argv[6:]}))
    else:
        sys.exit(__doc__)
