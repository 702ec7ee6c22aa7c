# Sourced by the build and test commands: where the checkout and its build tree are, and the
# steps every command starts with.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZV_BUILD_DIR:-$root/build}"

# Installs what is missing, configures the build tree (arguments go to CMake) and builds the
# targets named in the array build_targets (every target when it is empty).
build_targets=()

build_project() {
    "$root/scripts/install-deps.sh"
    KZV_BUILD_DIR="$build" "$root/scripts/configure.sh" "$@"

    local targets=()
    for target in "${build_targets[@]}"; do
        targets+=(--target "$target")
    done

    cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
}
