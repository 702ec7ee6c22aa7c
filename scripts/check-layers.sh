#!/usr/bin/env bash
# Checks that every C++ source file includes headers only of its own layer or of the layers
# below it, and names each "file: include" that reaches up. The layers, from the ground up:
#
#     platform, resources, cmake    the ground
#     dsp                           the signal processing, free of the framework
#     params                        the parameter model, settings and state
#     processor                     the processor base and its host integration
#     smartops                      the learn controller and the smart operations
#     product                       the product processor
#     gui                           the toolkit, the editor shell, the panels and the product editor
#     plugin                        the plug-in deliverables
#     tests, bench, tools, scripts  above all: they may include anything
#
# A file's layer is the first folder of its path, and so is an included header's; an include
# whose first folder is no layer (the framework's, the generated BinaryData.h) is not checked.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Reads file names relative to the working folder, one a line; prints the offending includes and
# fails when there is one.
offending_includes() {
    xargs -r -d '\n' awk '
        BEGIN {
            n = split("platform:0 resources:0 cmake:0 dsp:1 params:2 processor:3 smartops:4 product:5 gui:6 plugin:7 tests:8 bench:8 tools:8 scripts:8", pairs, " ")
            for (i = 1; i <= n; i++) {
                split(pairs[i], pair, ":")
                layer[pair[1]] = pair[2] + 0
            }
        }
        FNR == 1 {
            own = FILENAME
            sub(/\/.*/, "", own)
            if (!(own in layer)) {
                print FILENAME ": lies in no layer"
                failed = 1
            }
        }
        /^[ \t]*#[ \t]*include[ \t]*"[^"]*\/[^"]*"/ {
            header = $0
            sub(/^[^"]*"/, "", header)
            sub(/".*/, "", header)
            top = header
            sub(/\/.*/, "", top)
            if ((top in layer) && (own in layer) && layer[top] > layer[own]) {
                print FILENAME ": " header
                failed = 1
            }
        }
        END { exit failed }
    '
}

# The check itself must find a file that reaches up, and pass one that reaches down.
sample="$(mktemp -d)"
trap 'rm -rf "$sample"' EXIT
mkdir -p "$sample/dsp" "$sample/gui"
printf '#include "gui/Widget.h"\n' >"$sample/dsp/ReachesUp.h"
printf '#include "dsp/Filter.h"\n#include <vector>\n' >"$sample/gui/ReachesDown.h"
if [ "$(cd "$sample" && printf 'dsp/ReachesUp.h\ngui/ReachesDown.h\n' | offending_includes || true)" != "dsp/ReachesUp.h: gui/Widget.h" ]; then
    echo "check-layers.sh: the check itself is broken: it does not tell an include that reaches up" >&2
    exit 2
fi

cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.h' '*.cpp' '*.c')
else
    mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print | sed 's|^\./||' | LC_ALL=C sort)
fi

if ! offending=$(printf '%s\n' "${files[@]}" | offending_includes); then
    echo "Includes of a layer above the file's own (scripts/check-layers.sh lists the layers):"
    echo "$offending"
    exit 1
fi

echo "Layers: all ${#files[@]} source files include only their own layer and those below"
