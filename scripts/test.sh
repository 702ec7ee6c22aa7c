#!/usr/bin/env bash
# Installs what is missing, builds everything (the plug-ins too: the host tests load them)
# and runs every test with CTest under Xvfb.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZV_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"

"$root/scripts/install-deps.sh"
KZV_BUILD_DIR="$build" "$root/scripts/configure.sh"
cmake --build "$build" --parallel "$(nproc)"

# The GUI tests open real windows: CTest runs under a virtual X server of its own.
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600
