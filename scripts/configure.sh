#!/usr/bin/env bash
# Configures the Release build tree in build/ (shared by build.sh and test.sh).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZV_BUILD_DIR:-$root/build}"

# Lets ccache share objects between checkouts in different folders.
export CCACHE_BASEDIR="$root"

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "$@"
else
    cmake -S "$root" -B "$build" "$@"
fi
