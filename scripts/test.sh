#!/usr/bin/env bash
# Installs what is missing, builds everything (the plug-ins too: the host tests load them)
# and runs every test with CTest under Xvfb.
#
#     scripts/test.sh                     the normal Release build in build/
#     scripts/test.sh --sanitize=address  AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/
#     scripts/test.sh --sanitize=thread   ThreadSanitizer, in build-tsan/
#
# Every sanitizer report fails the test that caused it. The races that lie in JUCE, not in
# this project, are suppressed by tests/sanitizers/tsan.supp, and JUCE's undefined behaviour by
# tests/sanitizers/ubsan.supp; both say why for each.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

sanitize=""
for argument in "$@"; do
    case "$argument" in
        --sanitize=address | --sanitize=thread) sanitize="${argument#--sanitize=}" ;;
        *)
            echo "usage: scripts/test.sh [--sanitize=address|thread]" >&2
            exit 2
            ;;
    esac
done

configuration=()
run=()

case "$sanitize" in
    address)
        build="$build-asan"
        configuration=(-DKZV_SANITIZE=address -DKZV_BUILD_BENCHMARKS=OFF)
        export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
        export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/sanitizers/ubsan.supp"
        export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp"
        ;;
    thread)
        build="$build-tsan"
        configuration=(-DKZV_SANITIZE=thread -DKZV_BUILD_BENCHMARKS=OFF)
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/tsan.supp"
        # ThreadSanitizer's fixed memory layout clashes with the wide address randomisation of
        # newer kernels (vm.mmap_rnd_bits above 28: "unexpected memory mapping"). Turning
        # randomisation off for the test processes alone avoids it without touching the system.
        run=(setarch "$(uname -m)" -R)
        ;;
esac

build_everything "${configuration[@]}"

# The code's format is part of the test: a file formatted otherwise fails the run.
"$root/scripts/check-format.sh"

# The GUI tests open real windows: CTest runs under a virtual X server of its own. The server
# never resets: a reset between two test programs (when the last client leaves) would drop the
# window-manager atoms a program starting at that moment has just created.
cd "$build"
"${run[@]}" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600
