#!/usr/bin/env bash
# The engine's null check against another revision: builds that revision's engine with this
# checkout's null tool (bench/EngineNull.cpp) in a temporary worktree, writes its renders, then
# compares this checkout's build against them within the tolerance (bench/EngineNull.cpp says
# how). For changes that must not change the sound.
#
#   bench/null-check.sh [revision (default main)] [tolerance (default 1e-9)]
#
# KZV_BUILD_DIR names this checkout's build tree (default build/); KZV_JOBS the parallel jobs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZV_BUILD_DIR:-$root/build}"
revision="${1:-main}"
tolerance="${2:-1e-9}"
jobs="${KZV_JOBS:-2}"

scratch="$(mktemp -d)"
cleanup() {
    git -C "$root" worktree remove --force "$scratch/source" >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Lets ccache share the engine's objects with other checkouts.
export CCACHE_BASEDIR="$scratch/source"

git -C "$root" worktree add --detach "$scratch/source" "$revision" >/dev/null
cp "$root/bench/EngineNull.cpp" "$root/bench/EngineCases.h" "$scratch/source/bench/"

if ! grep -q engine_null "$scratch/source/bench/CMakeLists.txt"; then
    printf '\nadd_executable(engine_null EngineNull.cpp)\ntarget_link_libraries(engine_null PRIVATE kzv_dsp kzv_platform kzv_options)\n' \
        >> "$scratch/source/bench/CMakeLists.txt"
fi

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

cmake -S "$scratch/source" -B "$scratch/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DKZV_BUILD_TESTS=OFF >/dev/null
cmake --build "$scratch/build" --target engine_null --parallel "$jobs" >/dev/null
mkdir -p "$scratch/renders"
"$scratch/build/bench/engine_null" write "$scratch/renders"

cmake --build "$build" --target engine_null --parallel "$jobs" >/dev/null
"$build/bench/engine_null" compare "$scratch/renders" "$tolerance"
