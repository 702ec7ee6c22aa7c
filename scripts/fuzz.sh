#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz: one libFuzzer target per door of outside input) with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/ and runs each door in
# turn for the given seconds (default 600), then prints per door the time, the inputs run and
# the findings.
#
#     scripts/fuzz.sh [seconds] [door...]
#
# Each door starts from its seed corpus, written by the product's own code (write_fuzz_seeds),
# and from the corpus its earlier runs grew (build-fuzz/fuzz-corpus/<door>). A run goes on after
# a finding (libFuzzer's fork mode); every crashing, hanging (over 25 s) or memory-hungry (over
# 2 GiB) input is saved in build-fuzz/fuzz-findings/<door>/ with its report in
# build-fuzz/fuzz-logs/<door>.log. To keep one as a regression, copy it to
# tests/fuzz/regressions/<door>/: the test suite replays it (tests/fuzz/README.md).
# KZV_FUZZ_BUILD_DIR changes the build folder, KZV_FUZZ_JOBS the build's parallel jobs and
# KZV_FUZZ_PARALLEL how many doors are fuzzed at once (default 1, one after the other).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZV_FUZZ_BUILD_DIR:-$root/build-fuzz}"
export CCACHE_BASEDIR="$root"

doors=(state_block settings_file preset_file pasted_text reference_file
       help_json zip_import audio_file host_values update_reply)

seconds="${1:-600}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: scripts/fuzz.sh [seconds] [door...]; doors: ${doors[*]}" >&2
    exit 2
fi
shift || true
if [ $# -gt 0 ]; then
    for door in "$@"; do
        if ! printf '%s\n' "${doors[@]}" | grep -qx -- "$door"; then
            echo "no door named $door; doors: ${doors[*]}" >&2
            exit 2
        fi
    done
    doors=("$@")
fi

# What the fuzz build needs beyond scripts/install-deps.sh: clang with its sanitizer and
# libFuzzer runtimes, the symbolizer for readable reports, and Xvfb for the help door's window.
fuzz_packages=(clang libclang-rt-dev llvm xvfb)
"$root/scripts/install-deps.sh"
missing=()
for package in "${fuzz_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -ne 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKZV_SANITIZE=address -DKZV_FUZZ=ON -DKZV_BUILD_BENCHMARKS=OFF
fi
targets=(write_fuzz_seeds)
for door in "${doors[@]}"; do
    targets+=("fuzz_$door")
done
cmake --build "$build" --parallel "${KZV_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}"

parallel="${KZV_FUZZ_PARALLEL:-1}"
if ! [[ "$parallel" =~ ^[1-9][0-9]*$ ]]; then
    echo "KZV_FUZZ_PARALLEL must be a positive count" >&2
    exit 2
fi

# The processes' temporary homes go below the build folder: a crash leaves its home behind.
scratch="$build/fuzz-tmp"
rm -rf "$scratch"
mkdir -p "$scratch"

seeds="$build/fuzz-seeds"
(cd "$build" && ./tests/fuzz/write_fuzz_seeds "$seeds" >/dev/null)

# One virtual X server for every door (the help door opens a window; nothing reads the focus).
source "$root/scripts/displays.sh"
start_displays 0 "$scratch/displays.json"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:handle_abort=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp"

# fuzz_door DOOR: runs one door for its time and writes its summary line next to its log.
fuzz_door() {
    local door="$1" corpus="$build/fuzz-corpus/$1" findings="$build/fuzz-findings/$1"
    local log="$build/fuzz-logs/$1.log" start elapsed inputs found
    mkdir -p "$corpus" "$findings" "$(dirname "$log")" "$seeds/$door" "$scratch/$door"

    start=$(date +%s)
    # Fork mode: one worker at a time, restarted after a finding, so the run lasts its time.
    TMPDIR="$scratch/$door" "$build/tests/fuzz/fuzz_$door" "$corpus" "$seeds/$door" \
        -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || true
    elapsed=$(($(date +%s) - start))

    # Fork mode's status lines: "#<inputs>: cov: ... time: <s>s job: ...".
    inputs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
    found=$(find "$findings" -type f | wc -l)
    printf '%-15s %6d s %12s inputs %4d findings\n' "$door" "$elapsed" "${inputs:-0}" "$found" >"$log.summary"

    if [ "$found" -ne 0 ]; then
        find "$findings" -type f -newermt "@$start" -printf '    new in %p\n' >>"$log.summary"
    fi
}

# Counts the doors still running (the display server is a job of this shell too).
running_doors() {
    local count=0 pid
    for pid in "${door_pids[@]}"; do
        if kill -0 "$pid" 2>/dev/null; then
            count=$((count + 1))
        fi
    done
    echo "$count"
}

door_pids=()
for door in "${doors[@]}"; do
    while [ "$(running_doors)" -ge "$parallel" ]; do
        sleep 1
    done
    echo "Fuzzing $door for $seconds s"
    fuzz_door "$door" &
    door_pids+=("$!")
done
wait "${door_pids[@]}"

echo
echo "door              time         inputs     findings (in $build/fuzz-findings/<door>/)"
for door in "${doors[@]}"; do
    cat "$build/fuzz-logs/$door.log.summary"
done
