#!/usr/bin/env bash
# Installs what is missing, builds every deliverable and benchmark in Release.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZV_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"

"$root/scripts/install-deps.sh"
KZV_BUILD_DIR="$build" "$root/scripts/configure.sh"
cmake --build "$build" --parallel "$(nproc)"

echo "Built into $build"
