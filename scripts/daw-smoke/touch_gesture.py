#!/usr/bin/env python3
"""The user's hand in scripts/daw-smoke/touch.sh: a gesture on the plug-in's editor in Ardour's
window, through xdotool on the display in DISPLAY.

    touch_gesture.py MAIN PLUGIN GESTURE ROLL

MAIN and PLUGIN are Ardour's main window and the plug-in window. With ROLL "1" the transport
rolls first (space in the main window) and stops after. GESTURE: "handle" drags band IV's handle
up and to the right (its gain and frequency), "knob" drags the wide band's gain knob up, "wheel"
turns the wheel over band IV's handle (its Q). Prints "editor none" when the editor's window is not
found, else "press P release R": seconds since the transport was asked to roll.
"""

import re
import subprocess
import sys
import time

# Where the gestures start, in the editor's coordinates at 100 %: band IV's handle at 1200 Hz on
# the 0 dB line of the default program, and the wide band's gain knob.
HANDLE = (471, 190)
KNOB = (358, 528)


def xdotool(*arguments):
    subprocess.run(["xdotool", *map(str, arguments)], capture_output=True, check=False)


def editor_origin():
    """Where on the screen the editor's window is: the innermost window 830 pixels wide whose
    height is nearest 598 (the editor at 100 %; a host's container may be a little taller)."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=False).stdout
    best = None
    for line in tree.splitlines():
        match = re.match(r"(\s*)0x[0-9a-f]+ .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
        if match and match.group(2) == "830" and 590 <= int(match.group(3)) <= 640:
            key = (abs(int(match.group(3)) - 598), -len(match.group(1)))
            if best is None or key < best[0]:
                best = (key, int(match.group(4)), int(match.group(5)))
    return None if best is None else best[1:]


def drag(start, step, steps, began):
    xdotool("mousemove", *start)
    time.sleep(0.3)
    xdotool("mousedown", 1)
    press = time.time() - began
    for i in range(1, steps + 1):
        xdotool("mousemove", start[0] + step[0] * i, start[1] + step[1] * i)
        time.sleep(0.1)
    xdotool("mouseup", 1)
    return press, time.time() - began


def main(main_window, plugin_window, gesture, roll):
    origin = editor_origin()
    if origin is None:
        print("editor none")
        return
    handle = (origin[0] + HANDLE[0], origin[1] + HANDLE[1])
    knob = (origin[0] + KNOB[0], origin[1] + KNOB[1])

    if roll:
        xdotool("windowactivate", "--sync", main_window)
        xdotool("key", "space")
    began = time.time()
    time.sleep(2)
    xdotool("windowactivate", "--sync", plugin_window)
    time.sleep(0.5)

    if gesture == "handle":
        press, release = drag(handle, (4, -3), 15, began)
    elif gesture == "knob":
        press, release = drag(knob, (0, -4), 15, began)
    else:
        xdotool("mousemove", *handle)
        time.sleep(0.3)
        press = time.time() - began
        for _ in range(12):
            xdotool("click", 4)
            time.sleep(0.12)
        release = time.time() - began

    time.sleep(2.5)
    if roll:
        xdotool("windowactivate", "--sync", main_window)
        xdotool("key", "space")
        time.sleep(1)
    print(f"press {press:.2f} release {release:.2f}")


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[3] not in ("handle", "knob", "wheel"):
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1")
