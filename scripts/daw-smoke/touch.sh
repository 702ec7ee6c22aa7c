#!/usr/bin/env bash
# Touches the plug-in's automated parameters in Ardour 7's own window, as a user writing
# automation does, and tallies how Ardour took it. Not part of CI.
#
#   scripts/daw-smoke/touch.sh [--format vst3|vst2] [--state touch|latch] [--gesture handle|knob|wheel]
#                              [--stopped] [--runs N] [--out DIR]
#
# Each run makes a session (touch.lua: one track with the plug-in, four of its parameters in the
# automation state) and opens it in Ardour's window on a private Xvfb display with openbox, the
# plug-in's window open; the transport rolls, the gesture is made on the editor with xdotool
# (touch_gesture.py), the transport stops, and the session is saved and Ardour quit. A run
# "passes" when Ardour lived through it and ended by itself, and what it recorded is right for
# the state (touch_session.py): in Touch, the touched parameters written only from the press to
# the release and then back to their value; in Latch, written from the press and held past the
# release. --stopped makes the gesture with the transport stopped, where only Ardour's living is
# checked.
#
# --format F   "vst3" (default) or "vst2"
# --state S    "touch" (default) or "latch"
# --gesture G  "handle" (default): band IV's handle dragged; "knob": the wide band's gain knob
#              dragged; "wheel": the wheel turned over band IV's handle; "tip": the pointer rests
#              on a button until its tip shows, and Ardour's main window, or where Ardour keeps the
#              plug-in's window above it another program's window, is activated over the editor
#              without moving the pointer: a run passes when the tip went and stayed away (checked
#              2 and 6 seconds later); the transport stays still. "click": two instances on the
#              track, their windows side by side; the first one's settings dialog is opened and
#              each band button of the second clicked: a run passes when every click selected its
#              band
# --runs N     Ardour processes, one after the other (default 10)
# --out DIR    keeps every run's log, screenshots, session and, when Ardour died, every thread's
#              stack from its core file; default a new folder build/daw-smoke/touch-<date>-<suffix>
#              (under KZV_BUILD_DIR), named as the run starts and ends
#
# The plug-ins are the build folder's (KZV_BUILD_DIR, default build/), configured and built there
# when needed, so that a fresh clone needs nothing else; Ardour and the programs the run uses are
# installed from Debian when missing.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${KZV_BUILD_DIR:-$root/build}"
helpers="$root/scripts/daw-smoke"
source "$helpers/plugins.sh"

format=vst3
state=touch
gesture=handle
roll=1
runs=10
out=""

while [ $# -gt 0 ]; do
    case "$1" in
        --format) format="$2"; shift 2 ;;
        --state) state="$2"; shift 2 ;;
        --gesture) gesture="$2"; shift 2 ;;
        --stopped) roll=0; shift ;;
        --runs) runs="$2"; shift 2 ;;
        --out) out="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
        -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done

case "$format" in vst3) type=VST3 ;; vst2) type=LXVST ;; *) echo "unknown format $format" >&2; exit 2 ;; esac
case "$state" in touch) State=Touch ;; latch) State=Latch ;; *) echo "unknown state $state" >&2; exit 2 ;; esac
instances=1
case "$gesture" in handle) touched="56 58" ;; knob) touched="116" ;; wheel) touched="57" ;; tip) touched=""; roll=0 ;;
    click) touched=""; roll=0; instances=2 ;;
    *) echo "unknown gesture $gesture" >&2; exit 2 ;; esac

install_programs ardour7-lua:ardour xdotool:xdotool xwininfo:x11-utils xmessage:x11-utils import:imagemagick \
    openbox:openbox Xvfb:xvfb gdb:gdb || exit 1
ardour_lib=/usr/lib/ardour7
ardour="$(ls "$ardour_lib"/ardour-*~ds0 2>/dev/null | grep -v hardour | head -1)"

build_plugins || exit 1
vst3="$(awk '$1 == ".vst3" { sub(/^[^ ]+ /, ""); print }' "$build/plugins.txt")"
vst2="$(awk '$1 == ".vst" { sub(/^[^ ]+ /, ""); print }' "$build/plugins.txt")"

work="$(mktemp -d "${TMPDIR:-/tmp}/kzv-daw-touch.XXXXXX")"
trap 'rm -rf "$work"' EXIT
[ -n "$out" ] || out="$(results_folder touch)" || exit 1
mkdir -p "$work/template"/{home,config,cache,data} "$work/plugins/vst3" "$work/plugins/vst"
cp -R "$vst3" "$work/plugins/vst3/"
cp "$vst2" "$work/plugins/vst/"

world() {
    echo HOME="$1/home" XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache" XDG_DATA_HOME="$1/data" \
        VST3_PATH="$work/plugins/vst3" LXVST_PATH="$work/plugins/vst"
}

( export $(world "$work/template"); scan_plugins "" "$vst3" "$vst2" "$work/scan.log" ) || exit 1

# run N: one Ardour process in $out/run-N; prints "N OUTCOME".
run() {
    local n="$1" dir="$out/run-$1" display xvfb wm pid main plugin hand status outcome verdict
    rm -rf "$dir"
    cp -a "$work/template" "$dir"
    (
        cd "$dir" || exit 1
        ulimit -c unlimited
        export $(world "$dir")
        ardour7-lua "$helpers/touch.lua" "$dir/session" touch "$type" "$State" "$instances" >lua.log 2>&1 || exit 1
        # One instance's window near the top right; two side by side.
        x=$([ "$instances" = 1 ] && echo 700 || echo 20)
        while read -r route processor; do
            "$helpers/touch_session.py" window "$dir/session/touch.ardour" "$route" "$processor" "$x"
            x=$((x + 900))
        done < <(awk '/^touch: route/ { print $3, $5 }' lua.log)
        mkdir -p config/ardour7
        cp "$helpers/gui-config.xml" config/ardour7/config
        touch config/ardour7/.a7

        exec 5>display
        Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb=$!
        exec 5>&-
        for _ in $(seq 1 100); do [ -s display ] && break; sleep 0.1; done
        export DISPLAY=":$(cat display)"
        openbox >/dev/null 2>&1 &
        wm=$!
        sleep 1

        GTK_PATH=/etc/ardour7:$ardour_lib LD_LIBRARY_PATH="$ardour_lib" ARDOUR_DATA_PATH=/usr/share/ardour7 \
            ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH="$ardour_lib" \
            setsid "$ardour" -n -a "$dir/session/touch.ardour" >ardour.log 2>&1 &
        pid=$!

        for _ in $(seq 1 240); do
            main="$(xdotool search --name '^\*?touch - Ardour' 2>/dev/null | head -1)"
            [ -n "$main" ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.5
        done
        for _ in $(seq 1 60); do
            plugin="$(xdotool search --name 'KZV Vesk ZQ' 2>/dev/null | head -1)"
            [ -n "$plugin" ] && break
            sleep 0.5
        done
        # The windows show before the session and the editor are drawn.
        sleep 3
        import -window root before.png 2>/dev/null
        hand="$("$helpers/touch_gesture.py" "$main" "$plugin" "$gesture" "$roll")"
        import -window root after.png 2>/dev/null
        echo "gesture: $hand"

        if kill -0 "$pid" 2>/dev/null; then
            xdotool windowactivate --sync "$main" key ctrl+s 2>/dev/null
            sleep 2
            xdotool windowactivate --sync "$main" key ctrl+q 2>/dev/null
            for _ in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
        fi
        if kill -0 "$pid" 2>/dev/null; then
            kill -9 "$pid"
            wait "$pid"
            status=hang
        else
            wait "$pid"
            status=$?
        fi
        kill -9 -- -"$pid" 2>/dev/null
        kill "$wm" "$xvfb" 2>/dev/null
        wait "$wm" "$xvfb" 2>/dev/null

        for core in core*; do
            [ -f "$core" ] || continue
            gdb -q -batch -ex "thread apply all bt 40" "$ardour" "$core" >threads.txt 2>&1
            rm -f "$core"
        done

        if [ "$status" != 0 ]; then
            echo "outcome: ended $status"
        elif [ "$gesture" = click ]; then
            [ "$hand" = "dialog yes clicks 6" ] && echo "outcome: pass" || echo "outcome: $hand"
        elif [ "$gesture" = tip ]; then
            case "$hand" in
                "tip yes covered main at2 no at6 no" | "tip yes covered other at2 no at6 no") echo "outcome: pass" ;;
                *) echo "outcome: $hand" ;;
            esac
        elif [[ "$hand" != press* ]]; then
            echo "outcome: no gesture ($hand)"
        elif [ "$roll" = 0 ]; then
            echo "outcome: pass"
        else
            read -r _ press _ release <<<"$hand"
            verdict="$("$helpers/touch_session.py" automation "$dir/session/touch.ardour" "$State" "$press" "$release" $touched | tee automation.txt | awk '/^verdict/ { $1 = ""; print substr($0, 2) }')"
            [ "$verdict" = ok ] && echo "outcome: pass" || echo "outcome: $verdict"
        fi
    ) >"$dir/log.txt" 2>&1
    outcome="$(awk -F': ' '/^outcome:/ { print $2 }' "$dir/log.txt")"
    echo "$n ${outcome:-setup failed}"
}

echo "$format, $state, $gesture, $([ "$roll" = 1 ] && echo rolling || echo stopped): $runs runs; logs in $out"
results="$out/results.txt"
: >"$results"
for n in $(seq 1 "$runs"); do
    run "$n" | tee -a "$results"
done

passed="$(grep -c ' pass$' "$results")"
echo "passed $passed of $runs; logs in $out"
[ "$passed" -eq "$runs" ]
