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
# a finding (libFuzzer is started again); every crashing, hanging (over 25 s) or memory-hungry (over
# 2 GiB) input is saved in build-fuzz/fuzz-findings/<door>/ with its report in
# build-fuzz/fuzz-logs/<door>.log. To keep one as a regression, copy it to
# tests/fuzz/regressions/<door>/: the test suite replays it (tests/fuzz/README.md).
# KZV_FUZZ_BUILD_DIR changes the build folder, KZV_FUZZ_JOBS the build's parallel jobs and
# KZV_FUZZ_PARALLEL how many doors are fuzzed at once (default 1, one after the other).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZV_FUZZ_BUILD_DIR:-$root/build-fuzz}"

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

# The processes' temporary homes, where every input writes its files, go to a memory file
# system where there is one (KZV_FUZZ_SCRATCH overrides): on a disk, every input's writes and
# syncs cost milliseconds. Removed at the end; a crash leaves its home behind until then.
if [ -n "${KZV_FUZZ_SCRATCH:-}" ]; then
    scratch="$KZV_FUZZ_SCRATCH"
elif [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch="/dev/shm/kzv-fuzz-$(id -u)-$(printf '%s' "$build" | md5sum | cut -c1-8)"
else
    scratch="$build/fuzz-tmp"
fi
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
# libFuzzer runs in one process, restarted after each finding until the time is used (its fork
# mode would restart a worker every few seconds and spend much of the run loading the corpus).
fuzz_door() {
    local door="$1" corpus="$build/fuzz-corpus/$1" findings="$build/fuzz-findings/$1"
    local log="$build/fuzz-logs/$1.log" run_log="$build/fuzz-logs/$1.run.log"
    local start end left elapsed inputs=0 ran found
    mkdir -p "$corpus" "$findings" "$(dirname "$log")" "$seeds/$door" "$scratch/$door"
    : >"$log"

    start=$(date +%s)
    end=$((start + seconds))

    while left=$((end - $(date +%s))) && [ "$left" -gt 0 ]; do
        TMPDIR="$scratch/$door" "$build/tests/fuzz/fuzz_$door" "$corpus" "$seeds/$door" \
            -max_total_time="$left" -timeout=25 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/" -print_final_stats=1 >"$run_log" 2>&1 || true
        cat "$run_log" >>"$log"

        # The inputs a run executed: its final count, or the last status line of one that
        # stopped at a finding ("#<inputs> ... cov: ...").
        ran=$(grep -oE '^stat::number_of_executed_units: [0-9]+' "$run_log" | grep -oE '[0-9]+$' | tail -1)
        if [ -z "$ran" ]; then
            ran=$(grep -oE '^#[0-9]+' "$run_log" | tail -1 | tr -d '#')
        fi
        inputs=$((inputs + ${ran:-0}))

        # A run that ended without a finding has used its time.
        if ! grep -qE '^(==[0-9]+==ERROR|SUMMARY: |.*(deadly signal|-timeout|out-of-memory))' "$run_log"; then
            break
        fi
    done
    rm -f "$run_log"
    elapsed=$(($(date +%s) - start))

    found=$(find "$findings" -type f | wc -l)
    printf '%-15s %6d s %12s inputs %8s /s %4d findings\n' "$door" "$elapsed" "$inputs" \
        "$((inputs / (elapsed > 0 ? elapsed : 1)))" "$found" >"$log.summary"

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
echo "door              time         inputs   inputs/s  findings (in $build/fuzz-findings/<door>/)"
for door in "${doors[@]}"; do
    cat "$build/fuzz-logs/$door.log.summary"
done

rm -rf "$scratch"
