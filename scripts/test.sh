#!/usr/bin/env bash
# Installs what is missing, builds everything (the plug-ins too: the host tests load them)
# and runs every test with CTest under Xvfb.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_everything

# The GUI tests open real windows: CTest runs under a virtual X server of its own.
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600
