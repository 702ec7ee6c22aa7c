#!/usr/bin/env python3
"""Checks the plug-in's parameters as Ardour reported them, around a save and a reopen.

    parameters.py SETTINGS BEFORE AFTER

Each file holds "position value" lines (normalised host values). SETTINGS are the values the
smoke test set; BEFORE are every parameter's values read back before the session was saved,
AFTER those read after it was reopened in a new Ardour process. Every setting must read back as
set, and every parameter must come back from the reopen with exactly its value (as a 32-bit
float, the host's type).

Prints "PASS name: detail" or "FAIL name: detail"; the status is 1 when a check failed.
"""

import struct
import sys


def as_float32(text):
    return struct.unpack("<f", struct.pack("<f", float(text)))[0]


def read(path):
    values = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 2:
                values[int(fields[0])] = as_float32(fields[1])
    return values


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2

    settings, before, after = read(argv[1]), read(argv[2]), read(argv[3])
    failed = False

    def report(passed, name, detail):
        nonlocal failed
        print(f"{'PASS' if passed else 'FAIL'} {name}: {detail}")
        failed = failed or not passed

    wrong = [p for p, v in settings.items() if before.get(p) != v]
    report(not wrong, "settings read back", f"{len(settings) - len(wrong)} of {len(settings)}"
           + (f" (position {wrong[0]}: set {settings[wrong[0]]!r}, read {before.get(wrong[0])!r})" if wrong else ""))

    report(len(before) > 0 and sorted(before) == sorted(after), "parameter count",
           f"{len(before)} before the reopen, {len(after)} after")
    changed = [p for p in before if after.get(p) != before[p]]
    report(not changed, "recall after reopen", f"{len(before) - len(changed)} of {len(before)} values exact"
           + (f" (position {changed[0]}: {before[changed[0]]!r} became {after.get(changed[0])!r})" if changed else ""))

    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
