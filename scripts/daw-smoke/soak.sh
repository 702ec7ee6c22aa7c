#!/usr/bin/env bash
# Runs the plug-ins for a long while in Ardour 7's headless interpreter, many Ardour processes at
# once, and tallies how the processes ended (soak.lua says what one run does). Not part of CI.
#
#   scripts/daw-smoke/soak.sh [--tracks SPEC] [--seconds N] [--ending quit|remove] [--runs N]
#                             [--jobs N] [--save-every N] [--plugins DIR] [--out DIR]
#
# --tracks SPEC   the tracks and their plug-ins, as soak.lua reads them (default "VST3,VST3,VST3":
#                 one track with three VST3 instances; "LXVST" is the VST2)
# --seconds N     how long the transport rolls (default 120)
# --ending E      "quit" (default) or "remove" (the plug-ins are removed while it rolls)
# --runs N        Ardour processes in all (default 10); --jobs N at once (default 4), niced
# --save-every N  saves the session every N seconds while it rolls (default 0: never)
# --plugins DIR   takes "KZV Vesk ZQ.vst3" and "KZV Vesk ZQ.so" from DIR instead of the build
#                 folder's (KZV_BUILD_DIR, default build/), configured and built there when
#                 needed, so that a fresh clone needs nothing else
# --out DIR       keeps every run's log (and sanitizer reports) in DIR; default a new folder
#                 build/daw-smoke/soak-<date>-<suffix> (under KZV_BUILD_DIR), named as the run
#                 starts and ends
#
# Ardour, and for --gui the programs that drive its window, are installed from Debian when
# missing.
# --gui           runs Ardour's own window (on a private Xvfb display with openbox per run) on the
#                 session soak.lua made, instead of the interpreter: the engine starts by itself
#                 (scripts/daw-smoke/gui-config.xml: Dummy, "Pink Noise", 48 kHz, 1024 frames),
#                 the transport rolls (space) once the window shows, and after --seconds Ctrl+Q
#                 quits and the session is saved ("Save and quit"). --ending remove is not
#                 offered here.
#
# A run "passes" when Ardour ended by itself with status 0 and its log holds no notice of heap
# damage from the C library nor any sanitizer report; otherwise the tally says how it ended.
# DAW_SMOKE_PRELOAD, ASAN_OPTIONS and TSAN_OPTIONS are used as by scripts/daw-smoke.sh (the
# sanitizer's log_path is set per run, into the run's folder).
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${KZV_BUILD_DIR:-$root/build}"
helpers="$root/scripts/daw-smoke"
source "$helpers/plugins.sh"

tracks="VST3,VST3,VST3"
seconds=120
ending=quit
runs=10
jobs=4
save_every=0
plugins=""
out=""
gui=0

while [ $# -gt 0 ]; do
    case "$1" in
        --tracks) tracks="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --ending) ending="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        --save-every) save_every="$2"; shift 2 ;;
        --plugins) plugins="$(cd "$2" && pwd)"; shift 2 ;;
        --out) out="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
        --gui) gui=1; shift ;;
        -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done

programs=(ardour7-lua:ardour)
[ "$gui" = 1 ] && programs+=(Xvfb:xvfb openbox:openbox xdotool:xdotool)
install_programs "${programs[@]}" || exit 1
ardour_lib=/usr/lib/ardour7

if [ -z "$plugins" ]; then
    build_plugins || exit 1
    vst3="$(awk '$1 == ".vst3" { sub(/^[^ ]+ /, ""); print }' "$build/plugins.txt")"
    vst2="$(awk '$1 == ".vst" { sub(/^[^ ]+ /, ""); print }' "$build/plugins.txt")"
else
    vst3="$plugins/KZV Vesk ZQ.vst3"
    vst2="$plugins/KZV Vesk ZQ.so"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/kzv-daw-soak.XXXXXX")"
trap 'rm -rf "$work"' EXIT
[ -n "$out" ] || out="$(results_folder soak)" || exit 1

# One world scanned once, copied for every run: each Ardour process and its plug-ins get their
# own configuration, cache, data and home folders. The plug-ins stay where they were scanned,
# for all runs: Ardour's cache names them by their path.
template="$work/template"
mkdir -p "$template"/{home,config,cache,data} "$work/plugins/vst3" "$work/plugins/vst"
cp -R "$vst3" "$work/plugins/vst3/"
cp "$vst2" "$work/plugins/vst/"

preload="$(ardour_preload "$work")" || exit 1

# world DIR: the environment of an Ardour process whose folders are DIR's.
world() {
    echo HOME="$1/home" XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache" XDG_DATA_HOME="$1/data" \
        VST3_PATH="$work/plugins/vst3" LXVST_PATH="$work/plugins/vst"
}

(
    export $(world "$template")
    scan_plugins "$preload" "$vst3" "$vst2" "$work/scan.log"
) || exit 1

# sanitizers DIR: the sanitizers' options for a run in DIR, their reports going there.
sanitizers() {
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}:log_path=$1/asan"
    export TSAN_OPTIONS="${TSAN_OPTIONS:-}:log_path=$1/tsan"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}:log_path=$1/ubsan"
}

# gui DIR: Ardour's window on the session soak.lua made in DIR, on a display of its own; quits
# with Ctrl+Q after the time, saving. Returns Ardour's status.
gui() {
    local dir="$1" display xvfb wm ardour window dialog="" status=124
    LD_PRELOAD="$preload" ardour7-lua "$helpers/soak.lua" "$dir/session" soak "$tracks" 0 quit 0 || return 1
    # Ardour's first-run wizard comes unless its mark is there.
    mkdir -p "$dir/config/ardour7"
    cp "$helpers/gui-config.xml" "$dir/config/ardour7/config"
    touch "$dir/config/ardour7/.a7"

    exec 5>"$dir/display"
    Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    exec 5>&-
    for _ in $(seq 1 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
    display=":$(cat "$dir/display")"
    DISPLAY="$display" openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1

    DISPLAY="$display" GTK_PATH=/etc/ardour7:/usr/lib/ardour7 LD_LIBRARY_PATH="$ardour_lib" \
        ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH="$ardour_lib" \
        VAMP_PATH="$ardour_lib/vamp" LD_PRELOAD="$preload" \
        setsid nice "$ardour_lib/ardour-7.3.0~ds0" -n -a "$dir/session/soak.ardour" &
    ardour=$!

    # The main window's title names the session once it is loaded.
    for _ in $(seq 1 480); do
        window="$(DISPLAY="$display" xdotool search --name '^\*?soak - Ardour' 2>/dev/null | head -1)"
        [ -n "$window" ] && break
        kill -0 "$ardour" 2>/dev/null || break
        sleep 0.5
    done
    if [ -n "$window" ]; then
        echo "soak: window shown"
        # It shows before the session's tracks are drawn.
        sleep 2
        DISPLAY="$display" xdotool windowactivate --sync "$window" key space 2>/dev/null
        sleep "$seconds"
        echo "soak: quitting"
        DISPLAY="$display" xdotool windowactivate --sync "$window" key ctrl+q 2>/dev/null
        # The unsaved session's question: Save and quit.
        for _ in $(seq 1 40); do
            dialog="$(DISPLAY="$display" xdotool search --name '^Unsaved Session' 2>/dev/null | head -1)"
            [ -n "$dialog" ] && break
            kill -0 "$ardour" 2>/dev/null || break
            sleep 0.25
        done
        if [ -n "$dialog" ]; then
            DISPLAY="$display" xdotool windowactivate --sync "$dialog" key Return 2>/dev/null
            echo "soak: saved and quit"
        fi
    fi

    for _ in $(seq 1 360); do kill -0 "$ardour" 2>/dev/null || break; sleep 0.5; done
    if kill -0 "$ardour" 2>/dev/null; then
        kill -9 "$ardour"
        wait "$ardour"
        status=124
    else
        wait "$ardour"
        status=$?
        [ -n "$window" ] && echo "soak: window closed"
    fi
    # Ardour's own group: a child it forked that outlived it goes too.
    kill -9 -- -"$ardour" 2>/dev/null
    kill "$wm" "$xvfb" 2>/dev/null
    wait "$wm" "$xvfb" 2>/dev/null
    return "$status"
}

# run N: one Ardour process in $out/run-N; prints "N OUTCOME".
run() {
    local n="$1" dir="$out/run-$1" status outcome
    rm -rf "$dir"
    cp -a "$template" "$dir"
    (
        cd "$dir" || exit 1
        ulimit -c unlimited
        export $(world "$dir")
        sanitizers "$dir"
        if [ "$gui" -eq 1 ]; then
            gui "$dir"
            exit $?
        fi
        LD_PRELOAD="$preload" exec nice timeout $((seconds + 180)) ardour7-lua "$helpers/soak.lua" \
            "$dir/session" soak "$tracks" "$seconds" "$ending" "$save_every"
    ) >"$dir/log.txt" 2>&1
    status=$?

    if [ "$status" -eq 124 ]; then
        outcome="hang"
    elif [ "$status" -gt 128 ]; then
        outcome="signal-$((status - 128))"
    elif [ "$status" -ne 0 ]; then
        outcome="status-$status"
    else
        outcome="pass"
    fi
    if grep -qE 'corrupted|double free|free\(\): invalid|munmap_chunk|malloc\(\)|malloc_consolidate' "$dir/log.txt"; then
        outcome="$outcome,heap"
    fi
    if compgen -G "$dir/asan.*" >/dev/null || compgen -G "$dir/tsan.*" >/dev/null || compgen -G "$dir/ubsan.*" >/dev/null; then
        outcome="$outcome,sanitizer"
    fi
    local finished='^soak: closed'
    [ "$gui" -eq 1 ] && finished='^soak: window closed'
    if [ "$outcome" = pass ] && ! grep -q "$finished" "$dir/log.txt"; then
        outcome="unfinished"
    fi
    # Every thread's stack from a core file (core_pattern "core"), with gdb.
    local core binary="$ardour_lib/luasession"
    [ "$gui" -eq 1 ] && binary="$ardour_lib/ardour-7.3.0~ds0"
    for core in "$dir"/core*; do
        [ -f "$core" ] || continue
        gdb -q -batch -ex "info threads" -ex "thread apply all bt 60" "$binary" "$core" >"$dir/threads.txt" 2>&1
        rm -f "$core"
    done
    rm -rf "$dir/session" "$dir/cache"
    echo "$n $outcome"
}

echo "tracks $tracks, $seconds s, ending $ending, save every $save_every s: $runs runs, $jobs at once; logs in $out"
results="$out/results.txt"
: >"$results"
for n in $(seq 1 "$runs"); do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    run "$n" | tee -a "$results" &
done
wait

passed="$(grep -c ' pass$' "$results")"
echo "passed $passed of $runs; logs in $out"
awk '{ print $2 }' "$results" | sort | uniq -c
[ "$passed" -eq "$runs" ]
