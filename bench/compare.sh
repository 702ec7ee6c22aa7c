#!/usr/bin/env bash
# Compares the engine's and the plug-in's cost with another revision's: builds that revision's
# engine benchmark and plug-in in a temporary worktree, then runs engine_bench and peer_bench of
# both builds by turns on one core, several times over, and prints per row each build's median
# and the mean of its best half, and the change from the revision to this checkout. Runs by
# turns, and the best halves beside the medians, keep a shared machine's slow phases (a whole
# run 15-30 % slower) from deciding the result.
#
#     bench/compare.sh [revision (default main)] [runs per build (default 5)]
#
# KZV_COMPARE_ENGINE is engine_bench's --benchmark_filter (default every row) and
# KZV_COMPARE_PEERS peer_bench's --only (default every configuration); "none" leaves either
# out. KZV_BENCH_CORE names the core (default the quickest of a short probe, as in
# scripts/bench.sh); KZV_BUILD_DIR this checkout's build tree (default build/, configured with
# benchmarks); KZV_JOBS the parallel build jobs. Both builds time this checkout's benchmark
# cases. The per-run outputs stay in the folder printed at the end.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/quickest-core.sh"

build="${KZV_BUILD_DIR:-$root/build}"
revision="${1:-main}"
runs="${2:-5}"
jobs="${KZV_JOBS:-$(nproc)}"
engine_filter="${KZV_COMPARE_ENGINE:-.}"
peers="${KZV_COMPARE_PEERS:-}"

scratch="$(mktemp -d)"
results="$(mktemp -d "${TMPDIR:-/tmp}/kzv-compare.XXXXXX")"
cleanup() {
    git -C "$root" worktree remove --force "$scratch/source" >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

export CCACHE_BASEDIR="$scratch/source"

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

echo "Building $revision"
git -C "$root" worktree add --detach "$scratch/source" "$revision" >/dev/null 2>&1
cp "$root/bench/EngineBench.cpp" "$root/bench/EngineCases.h" "$root/bench/CostReporter.h" "$scratch/source/bench/"
cmake -S "$scratch/source" -B "$scratch/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DKZV_BUILD_TESTS=OFF \
    -DKZV_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$scratch/build" --target engine_bench KZVVeskZQ_VST3 --parallel "$jobs" >/dev/null

echo "Building this checkout"
cmake --build "$build" --target engine_bench peer_bench --parallel "$jobs" >/dev/null

bundle_in() {
    find "$1/plugin" -type d -name "*.vst3" -path "*/VST3/*" | head -n 1
}

declare -A engine=([before]="$scratch/build/bench/engine_bench" [after]="$build/bench/engine_bench")
declare -A bundle=([before]="$(bundle_in "$scratch/build")" [after]="$(bundle_in "$build")")

if [ -n "${KZV_BENCH_CORE:-}" ]; then
    core="$KZV_BENCH_CORE"
else
    echo "Probing the cores"
    core="$(quickest_core "${engine[after]}")"
fi

echo "Timing each build $runs times by turns on core $core"

mkdir -p "$results/runs"

for ((run = 1; run <= runs; ++run)); do
    for side in before after; do
        if [ "$engine_filter" != none ]; then
            taskset -c "$core" "${engine[$side]}" --benchmark_filter="$engine_filter" 2>/dev/null |
                sed 's/\x1b\[[0-9;]*m//g' > "$results/runs/$side-$run-engine.txt"
        fi

        if [ "$peers" != none ]; then
            taskset -c "$core" "$build/bench/peer_bench" --rounds=7 --plugin="${bundle[$side]}" ${peers:+--only="$peers"} \
                > "$results/runs/$side-$run-peer.txt" 2>&1 || echo "peer_bench failed for $side (run $run)" >&2
        fi
    done
done

# One line per value: the row's place in the table, the row, the build and the value. Engine rows
# give ns per frame; peer rows our ns per frame and the ratio to the peer (the peer's line
# carries it).
for file in "$results"/runs/*.txt; do
    awk -v side="$(basename "$file" | cut -d- -f1)" '
        BEGIN { split ("1x Eco Precise Insane Precise- Insane-", qualities, " ") }
        NF >= 7 && $3 ~ /^[nmu]?s$/ && $5 ~ /^[nmu]?s$/ {
            name = $1
            if (split ($1, parts, /[:\/]/) == 5) name = "C" parts[3] " " qualities[parts[5] + 2]
            v = $7; sub (/s$/, "", v); m = sub (/k$/, "", v) ? 1000 : 1
            print name " ns/frame\t" side "\t" v * m
        }
        $1 == "config" && $2 == "plug-in" { table = 1; next }
        table && $2 == "ours" { print $1 " ours ns/frame\t" side "\t" $3; config = $1 }
        table && $1 == config && $2 != "ours" && $NF ~ /x$/ { r = $NF; sub (/x$/, "", r); print $1 " ratio to the peer\t" side "\t" r }
    ' "$file"
done | awk -F '\t' '!($1 in place) { place[$1] = ++rows } { print place[$1] "\t" $0 }' |
    sort -t "$(printf '\t')" -k1,1n -k3,3 -k4,4g > "$results/values.tsv"

# Per row and build: the median and the mean of the best (lowest) half of the values; then the
# change of the medians.
printf '\n%-32s %22s %22s %8s\n' "row: median (best half)" "$revision" "this checkout" "change"
awk -F '\t' '
    function flush () {
        if (n == 0) return
        median = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        half = int ((n + 1) / 2); sum = 0
        for (i = 1; i <= half; ++i) sum += v[i]
        text[side] = sprintf ("%10.4g (%9.4g)", median, sum / half); medians[side] = median
        n = 0
    }
    function row () {
        if (name == "") return
        change = medians["before"] > 0 && medians["after"] != "" ? sprintf ("%+7.1f%%", 100 * (medians["after"] / medians["before"] - 1)) : "-"
        printf "%-32s %22s %22s %8s\n", name, text["before"], text["after"], change
        delete text; delete medians
    }
    $1 != place || $3 != side { flush () }
    $1 != place { row (); place = $1; name = $2 }
    { side = $3; v[++n] = $4 }
    END { flush (); row () }
' "$results/values.tsv"

echo
echo "Outputs: $results"
