#!/usr/bin/env bash
# Installs what is missing, builds everything (the plug-ins too: the host tests load them)
# and runs every test with CTest.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_everything

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
