#!/usr/bin/env bash
# Installs what is missing, builds everything (the plug-ins too: the host tests load them)
# and runs every test with CTest, the GUI tests each on a virtual X display of its own.
#
#     scripts/test.sh                     the normal Release build in build/ (GCC)
#     scripts/test.sh --compiler=clang    the same with clang, in build-clang/
#     scripts/test.sh --sanitize=address  AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/
#     scripts/test.sh --sanitize=thread   ThreadSanitizer, in build-tsan/
#     scripts/test.sh --repeat=N          runs the whole suite N times and counts the failed runs
#     scripts/test.sh --load              keeps every core busy with other work while the suite runs
#
# Every sanitizer report fails the test that caused it. The races that lie in JUCE, not in
# this project, are suppressed by tests/sanitizers/tsan.supp, and JUCE's undefined behaviour by
# tests/sanitizers/ubsan.supp; both say why for each.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$root/scripts/displays.sh"

usage() {
    echo "usage: scripts/test.sh [--compiler=gcc|clang] [--sanitize=address|thread] [--repeat=N] [--load]" >&2
    exit 2
}

sanitize=""
compiler="gcc"
repeat=1
load=false
for argument in "$@"; do
    case "$argument" in
        --sanitize=address | --sanitize=thread) sanitize="${argument#--sanitize=}" ;;
        --compiler=gcc | --compiler=clang) compiler="${argument#--compiler=}" ;;
        --repeat=*)
            repeat="${argument#--repeat=}"
            [[ "$repeat" =~ ^[1-9][0-9]*$ ]] || usage
            ;;
        --load) load=true ;;
        *) usage ;;
    esac
done

configuration=()
run=()

if [ "$compiler" = clang ]; then
    build="$build-clang"
    configuration+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi

case "$sanitize" in
    address)
        build="$build-asan"
        configuration+=(-DKZV_SANITIZE=address -DKZV_BUILD_BENCHMARKS=OFF)
        export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
        export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/sanitizers/ubsan.supp"
        export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp"
        ;;
    thread)
        build="$build-tsan"
        configuration+=(-DKZV_SANITIZE=thread -DKZV_BUILD_BENCHMARKS=OFF)
        # Tests stand in for other processes with forks of the test program, and a fork's writers
        # that find the data folder kept start a thread of their own (the deferred writes), which
        # ThreadSanitizer refuses in a fork of a program with threads unless told otherwise.
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$root/tests/sanitizers/tsan.supp"
        # ThreadSanitizer's fixed memory layout clashes with the wide address randomisation of
        # newer kernels (vm.mmap_rnd_bits above 28: "unexpected memory mapping"). Turning
        # randomisation off for the test processes alone avoids it without touching the system.
        run=(setarch "$(uname -m)" -R)
        ;;
esac

build_project "${configuration[@]}"

# The code's format and its layers are part of the test: a file formatted otherwise, or one
# that includes a header of a layer above its own, fails the run.
"$root/scripts/check-format.sh"
"$root/scripts/check-layers.sh"

jobs="$(nproc)"
cd "$build"
start_displays "$jobs" "$build/test-displays.json"

# Other work on every core, as on a busy machine, until the runs are over.
load_pids=()
if $load; then
    for ((i = 0; i < jobs; i++)); do
        nice -n 0 sh -c 'while :; do :; done' &
        load_pids+=("$!")
    done
    trap 'kill "${load_pids[@]}" 2>/dev/null || true; stop_displays' EXIT
fi

failed_runs=0
for ((round = 1; round <= repeat; round++)); do
    [ "$repeat" -eq 1 ] || echo "=== run $round of $repeat"

    if ! "${run[@]}" ctest --output-on-failure --parallel "$jobs" --timeout 600 \
        --resource-spec-file "$build/test-displays.json"; then
        failed_runs=$((failed_runs + 1))
    fi
done

if [ "$repeat" -gt 1 ]; then
    echo "$((repeat - failed_runs)) runs passed, $failed_runs runs failed"
fi

[ "$failed_runs" -eq 0 ]
