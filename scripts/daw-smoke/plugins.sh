# Sourced by scripts/daw-smoke.sh, scripts/daw-smoke/soak.sh and scripts/daw-smoke/touch.sh: what
# the runs need before Ardour starts (its programs, the plug-ins built) and what lets Ardour's
# processes load the plug-ins. Uses $root, $build, $helpers (this folder) and $ardour_lib.

# install_programs PROGRAM:PACKAGE...: installs from Debian the package of each program that is
# missing (as root, or with sudo), so that a run needs nothing installed by hand.
install_programs() {
    local entry missing=() sudo=""
    for entry in "$@"; do
        command -v "${entry%%:*}" >/dev/null 2>&1 || missing+=("${entry#*:}")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}" >&2
    $sudo apt-get update -qq >&2 \
        && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build_plugins [TARGET...]: builds the two plug-ins, and the targets named, in $build. A build
# folder that holds no build tree yet (a fresh clone) is configured first, after the project's own
# packages are installed, as scripts/build.sh does. The build's output is shown only when it fails.
build_plugins() {
    local log
    if [ ! -f "$build/CMakeCache.txt" ]; then
        echo "Configuring the build in $build" >&2
        { "$root/scripts/install-deps.sh" && KZV_BUILD_DIR="$build" "$root/scripts/configure.sh"; } >&2 || return 1
    fi
    echo "Building the plug-ins in $build" >&2
    log="$(mktemp)"
    if ! cmake --build "$build" --parallel "${KZV_JOBS:-$(nproc)}" --target KZVVeskZQ_VST3 KZVVeskZQ_VST "$@" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        rm -f "$log"
        echo "The plug-ins did not build in $build" >&2
        return 1
    fi
    rm -f "$log"
}

# results_folder NAME: makes and prints a new folder for a run's results, kept after the run:
# $build/daw-smoke/NAME-<date and time>-<suffix>.
results_folder() {
    mkdir -p "$build/daw-smoke" && mktemp -d "$build/daw-smoke/$1-$(date +%Y%m%d-%H%M%S)-XXXX"
}

# ardour_preload DIR: what goes into LD_PRELOAD of the Ardour processes, DAW_SMOKE_PRELOAD; with
# AddressSanitizer's runtime also the stub of swift_demangle_stub.c, built into DIR.
ardour_preload() {
    local preload="${DAW_SMOKE_PRELOAD:-}"
    if [[ "$preload" == *libasan* ]]; then
        cc -shared -fPIC -o "$1/libswift-demangle-stub.so" "$helpers/swift_demangle_stub.c" || return 1
        preload="$preload $1/libswift-demangle-stub.so"
    fi
    echo "$preload"
}

# scan_plugins PRELOAD VST3 VST2 LOG: Ardour's scanners on the plug-ins as copied into VST3_PATH
# and LXVST_PATH (named as VST3 and VST2 are), into the plug-in cache of XDG_CACHE_HOME, their
# output in LOG. Fails, with the log, when one of them refuses its plug-in.
scan_plugins() {
    local preload="$1" vst3="$2" vst2="$3" log="$4"
    # Ardour trusts its plug-in cache only when it is newer than the plug-in, to the second.
    find "$VST3_PATH" "$LXVST_PATH" -name '*.so' -exec touch -d '1 minute ago' {} +
    {
        LD_PRELOAD="$preload" LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst3-scanner" -f "$VST3_PATH/$(basename "$vst3")" \
            && LD_PRELOAD="$preload" LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst-scanner" -f "$LXVST_PATH/$(basename "$vst2")"
    } >"$log" 2>&1 || { cat "$log"; echo "Ardour's scanners refused the plug-ins" >&2; return 1; }
}
