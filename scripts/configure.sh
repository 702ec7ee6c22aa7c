#!/usr/bin/env bash
# Configures the Release build tree in build/ (shared by build.sh and test.sh).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "$@"
else
    cmake -S "$root" -B "$build" "$@"
fi
