# Sourced by scripts/daw-smoke.sh and scripts/daw-smoke/soak.sh: what lets Ardour's processes
# load the plug-ins. Uses $helpers (this folder) and $ardour_lib.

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
