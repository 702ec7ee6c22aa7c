#!/usr/bin/env python3
"""The user's hand in scripts/daw-smoke/touch.sh: a gesture on the plug-in's editor in Ardour's
window, through xdotool on the display in DISPLAY.

    touch_gesture.py MAIN PLUGIN GESTURE ROLL

MAIN and PLUGIN are Ardour's main window and the plug-in window. With ROLL "1" the transport
rolls first (space in the main window) and stops after. GESTURE: "handle" drags band IV's handle
up and to the right (its gain and frequency), "knob" drags the wide band's gain knob up, "wheel"
turns the wheel over band IV's handle (its Q). Prints "editor none" when the editor's window is not
found, else "press P release R": seconds since the transport was asked to roll.

GESTURE "tip" rests the pointer on the "A > B" button until its tip shows, then activates the main
window, as a keyboard window switch does, without moving the pointer, or, where the host keeps its
plug-in windows above its main window, another program's window over the editor; prints "tip T
covered C at2 A at6 B": whether the tip showed, which window then lay over the editor under the
pointer ("main", "other" or "no"), and whether a tip showed 2 and 6 seconds later ("yes" or
"no").

GESTURE "click" opens the settings dialog of the leftmost of two editors, then clicks each band
button of the other, and prints "dialog D clicks N": whether the dialog showed, and how many of
the six clicks changed the band buttons' row on the screen (each selects another band).
"""

import os
import re
import subprocess
import sys
import time

# Where the gestures start, in the editor's coordinates at 100 %: band IV's handle at 1200 Hz on
# the 0 dB line of the default program, and the wide band's gain knob.
HANDLE = (471, 190)
KNOB = (358, 528)
A_TO_B = (350, 14)
SETTINGS = (790, 14)
BAND_I = (225, 396)


def xdotool(*arguments):
    subprocess.run(["xdotool", *map(str, arguments)], capture_output=True, check=False)


def editor_origins():
    """Where on the screen the editors' windows are, from the left: of the windows 830 pixels wide
    and 590 to 640 high (the editor at 100 % is 598 high; a host's container may be a little
    taller) at each place, the innermost whose height is nearest 598."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=False).stdout
    best = {}
    for line in tree.splitlines():
        match = re.match(r"(\s*)0x[0-9a-f]+ .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
        if match and match.group(2) == "830" and 590 <= int(match.group(3)) <= 640:
            key = (abs(int(match.group(3)) - 598), -len(match.group(1)))
            x, y = int(match.group(4)), int(match.group(5))
            place = next((p for p in best if abs(p[0] - x) < 40 and abs(p[1] - y) < 80), (x, y))
            if place not in best or key < best[place][0]:
                best[place] = (key, x, y)
    return sorted(found[1:] for found in best.values())


def editor_origin():
    origins = editor_origins()
    return origins[0] if origins else None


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


def tip_shows():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^tooltip$"],
                           capture_output=True, text=True, check=False).stdout
    return "yes" if found.split() else "no"


def under_pointer(window):
    """Whether the window is the top-level window under the pointer or lies in it (a window
    manager's frame holds the client's window)."""
    found = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True,
                           check=False).stdout
    match = re.search(r"WINDOW=(\d+)", found)
    if not match:
        return False
    tree = subprocess.run(["xwininfo", "-tree", "-id", match.group(1)], capture_output=True, text=True,
                          check=False).stdout
    below = [line for line in tree.splitlines() if "Root window id" not in line and "Parent window id" not in line]
    return any(re.search(rf"\b0x{int(window):x}\b", line) for line in below)


def tip(main_window, plugin_window, place):
    xdotool("windowactivate", "--sync", plugin_window)
    time.sleep(0.5)
    xdotool("mousemove", place[0] - 40, place[1] + 60)
    time.sleep(0.5)
    xdotool("mousemove", *place)
    shown = "no"
    for _ in range(50):
        time.sleep(0.1)
        shown = tip_shows()
        if shown == "yes":
            break
    xdotool("windowactivate", "--sync", main_window)
    time.sleep(0.5)
    cover = None
    covered = "main" if under_pointer(main_window) else "no"

    # Ardour keeps its plug-in windows above its main window: another program's then comes over.
    if covered == "no":
        cover = subprocess.Popen(["xmessage", "-geometry", f"300x200+{place[0] - 150}+{place[1] - 100}", "cover"])
        time.sleep(1)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "Xmessage"],
                               capture_output=True, text=True, check=False).stdout.split()
        if found:
            xdotool("windowactivate", "--sync", found[-1])
            time.sleep(0.5)
            covered = "other" if any(under_pointer(w) for w in found) else "no"
    time.sleep(1.5)
    at2 = tip_shows()
    time.sleep(4)
    print(f"tip {shown} covered {covered} at2 {at2} at6 {tip_shows()}")
    # The folder's signal.py hides the standard module, which Popen.kill uses.
    if cover is not None:
        os.kill(cover.pid, 9)
        cover.wait()


def band_buttons_picture(origin):
    """The band buttons' row of the editor at the origin, as the screen shows it."""
    area = f"340x70+{origin[0] + 198}+{origin[1] + 370}"
    subprocess.run(["import", "-window", "root", "-crop", area, "+repage", "band_row.png"], capture_output=True,
                   check=False)
    with open("band_row.png", "rb") as picture:
        return picture.read()


def click(origins):
    """With the first editor's settings dialog open, clicks each band button of the second's."""
    if len(origins) < 2:
        print("editors", len(origins))
        return
    first, second = origins[0], origins[1]
    xdotool("mousemove", first[0] + SETTINGS[0], first[1] + SETTINGS[1])
    time.sleep(0.3)
    xdotool("click", 1)
    dialog = "no"
    for _ in range(50):
        time.sleep(0.1)
        if subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^SETTINGS$"], capture_output=True,
                          text=True, check=False).stdout.split():
            dialog = "yes"
            break
    time.sleep(1)
    landed = 0
    for band in range(6):
        before = band_buttons_picture(second)
        xdotool("mousemove", second[0] + BAND_I[0] + 56 * band, second[1] + BAND_I[1])
        time.sleep(0.3)
        xdotool("click", 1)
        time.sleep(1)
        landed += band_buttons_picture(second) != before
    print(f"dialog {dialog} clicks {landed}")


def main(main_window, plugin_window, gesture, roll):
    if gesture == "click":
        click(editor_origins())
        return

    origin = editor_origin()
    if origin is None:
        print("editor none")
        return
    handle = (origin[0] + HANDLE[0], origin[1] + HANDLE[1])
    knob = (origin[0] + KNOB[0], origin[1] + KNOB[1])

    if gesture == "tip":
        tip(main_window, plugin_window, (origin[0] + A_TO_B[0], origin[1] + A_TO_B[1]))
        return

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
    if len(sys.argv) != 5 or sys.argv[3] not in ("handle", "knob", "wheel", "tip", "click"):
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1")
