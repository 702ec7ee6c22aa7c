#!/usr/bin/env bash
# Installs what the build needs and the peer plug-ins the plug-in is compared with, builds the
# plug-in and every benchmark in Release, and runs the benchmarks pinned to one core.
#
#     scripts/bench.sh                    every benchmark in full
#     scripts/bench.sh --quick            every benchmark, briefly (a smoke run; costs are rough)
#     scripts/bench.sh peer_bench ...     only the benchmarks named
#     scripts/bench.sh peer_bench -- --only=bells   arguments after "--" go to peer_bench
#
# KZV_BENCH_CORE names the core (default: the quickest in a short probe of each); KZV_JOBS the
# parallel build jobs (default: every core). The peers are Debian's builds of LSP's parametric
# equaliser (VST2) and ZamDynamicEQ (VST3); a peer that cannot be installed is reported, and
# peer_bench skips its comparisons. Benchmarks are never timed tests: nothing here fails on a cost.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$root/scripts/quickest-core.sh"

quick=0
selected=()
peer_arguments=()

while [ $# -gt 0 ]; do
    case "$1" in
        --quick) quick=1 ;;
        --)
            shift
            peer_arguments=("$@")
            break
            ;;
        -*)
            echo "usage: scripts/bench.sh [--quick] [benchmark ...] [-- peer_bench arguments]" >&2
            exit 2
            ;;
        *) selected+=("$1") ;;
    esac
    shift
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

# The peers: a missing package is reported, never a failure.
peers=(lsp-plugins-vst zam-plugins)
missing=()
for package in "${peers[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing the peers: ${missing[*]}"
    $sudo apt-get update -qq || true
    for package in "${missing[@]}"; do
        if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$package"; then
            echo "Peer package $package is not available here: its comparisons are skipped"
        fi
    done
fi

"$root/scripts/install-deps.sh"
KZV_BUILD_DIR="$build" "$root/scripts/configure.sh" -DKZV_BUILD_BENCHMARKS=ON
cmake --build "$build" --target benchmarks --parallel "${KZV_JOBS:-$(nproc)}"

if [ -n "${KZV_BENCH_CORE:-}" ]; then
    core="$KZV_BENCH_CORE"
else
    echo "Probing the cores"
    core="$(quickest_core "$(awk '$1 == "engine_bench" { print $2 }' "$build/benchmarks.txt")")"
fi

echo "Running the benchmarks on core $core"

# A benchmark runs when no names were given or its name is among them.
wanted() {
    [ ${#selected[@]} -eq 0 ] && return 0
    local name
    for name in "${selected[@]}"; do
        [ "$name" = "$1" ] && return 0
    done
    return 1
}

# A benchmark that fails (peer_bench refuses a configuration it cannot set) does not stop the
# others; the run fails at the end.
failed=()

while read -r name program; do
    wanted "$name" || continue
    echo
    echo "=== $name"

    arguments=()
    if [ "$name" = peer_bench ]; then
        [ $quick -eq 1 ] && arguments+=(--quick)
        arguments+=("${peer_arguments[@]}")
    elif [ $quick -eq 1 ]; then
        arguments+=(--benchmark_min_time=0.01)
    fi

    if ! taskset -c "$core" "$program" "${arguments[@]}"; then
        failed+=("$name")
    fi
done < "$build/benchmarks.txt"

if [ ${#failed[@]} -ne 0 ]; then
    echo "Failed: ${failed[*]}" >&2
    exit 1
fi
