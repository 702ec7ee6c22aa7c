#!/usr/bin/env bash
# Installs what is missing, builds everything (the plug-ins too: the host tests load them)
# and runs every test with CTest.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZV_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"

"$root/scripts/install-deps.sh"
KZV_BUILD_DIR="$build" "$root/scripts/configure.sh"
cmake --build "$build" --parallel "$(nproc)"

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
