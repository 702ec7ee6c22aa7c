#!/usr/bin/env bash
# Plays the plug-ins in a real DAW, as a user would: Ardour 7 from Debian, driven headlessly
# through its Lua interpreter (ardour7-lua). Not part of CI.
#
#   scripts/daw-smoke.sh [--format vst3|vst2|none|lv2|all] [--track stereo|mono] [--loop N]
#                        [--cores DIR] [--keep]
#
# One smoke run, per format: a new 48 kHz session with one stereo track playing a test signal
# (scripts/daw-smoke/signal.py), the plug-in inserted on the track with a +12 dB bell at 1 kHz
# (Q 1) and auto gain off, rendered; saved, reopened in a new Ardour process and rendered again.
# Checked: +12.0 dB at 1 kHz, the impulse at offset 0 after Ardour's latency compensation, no
# non-finite and no denormal samples, every parameter value back exactly after the reopen, the
# second render bit-exact. "none" runs the same session without a plug-in: the render must be
# the signal itself, which checks the harness. "lv2" runs it with Ardour's own equaliser (ACE EQ)
# in the plug-in's place, at its defaults (0 dB): a control for the loop, showing what any
# plug-in inserted there does to Ardour. Without --format: vst3 and vst2 (with --loop: none,
# vst3 and vst2; "all" adds lv2). A run in which Ardour crashed is retried twice, and says so.
#
# --track mono plays the signal on a mono track instead: one input, one output and strict I/O, as
#             Ardour's Add Track dialog makes it, its output feeding both master inputs.
# --loop N    runs every format N times (interleaved), and tallies per format the runs in which
#             an Ardour process died of a signal, and the runs whose checks failed; it compares
#             each plug-in format's crash rate with the rate without a plug-in (Fisher's exact
#             test). Crashed runs are not retried.
# --cores DIR keeps the log, the checks and every thread's stack (from the core file, with gdb)
#             of each run that crashed or failed in DIR (core files need core_pattern "core").
# --keep      keeps the temporary folder (sessions, renders, logs) and prints its path.
#
# The plug-ins are the build folder's (KZV_BUILD_DIR, default build/): the script builds the
# two plug-in targets and the parameter tool there when needed, and copies the plug-ins into
# the temporary folder, where Ardour is told to look (VST3_PATH, LXVST_PATH). Ardour's
# configuration, cache and data, the plug-in's settings and the home folder all point into that
# temporary folder: the user's data and installed plug-ins are never touched.
#
# DAW_SMOKE_PRELOAD is put into LD_PRELOAD of the Ardour processes only (for a plug-in built with
# AddressSanitizer: its runtime, with which the script preloads scripts/daw-smoke/
# swift_demangle_stub.c, built here); ASAN_OPTIONS and UBSAN_OPTIONS pass through. For example,
# with the plug-ins built with -fsanitize=address,undefined in build-asan/:
#
#   KZV_BUILD_DIR=build-asan DAW_SMOKE_PRELOAD="$(gcc -print-file-name=libasan.so)" \
#   ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:log_path=/tmp/asan \
#   UBSAN_OPTIONS=print_stacktrace=1:log_path=/tmp/ubsan scripts/daw-smoke.sh --loop 30
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZV_BUILD_DIR:-$root/build}"
helpers="$root/scripts/daw-smoke"
source "$helpers/plugins.sh"

formats=""
track=stereo
loop=0
cores=""
keep=0

while [ $# -gt 0 ]; do
    case "$1" in
        --format) formats="$2"; shift 2 ;;
        --track) track="$2"; shift 2 ;;
        --loop) loop="$2"; shift 2 ;;
        --cores) cores="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
        --keep) keep=1; shift ;;
        -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done

case "$track" in
    stereo|mono) ;;
    *) echo "unknown track $track" >&2; exit 2 ;;
esac

case "$formats" in
    "") if [ "$loop" -gt 0 ]; then formats="none vst3 vst2"; else formats="vst3 vst2"; fi ;;
    all) formats="none vst3 vst2 lv2" ;;
    vst3|vst2|none|lv2) ;;
    *) echo "unknown format $formats" >&2; exit 2 ;;
esac

#===================================================================================================
# Ardour and the plug-ins

install_programs ardour7-lua:ardour || exit 1
ardour_lib=/usr/lib/ardour7

build_plugins host_parameter_values || exit 1

built_vst3="$(awk '$1 == ".vst3" { sub(/^[^ ]+ /, ""); print }' "$build/plugins.txt")"
built_vst2="$(awk '$1 == ".vst" { sub(/^[^ ]+ /, ""); print }' "$build/plugins.txt")"

#===================================================================================================
# The temporary world Ardour runs in

work="$(mktemp -d "${TMPDIR:-/tmp}/kzv-daw-smoke.XXXXXX")"
if [ "$keep" -eq 1 ]; then
    echo "Working in $work"
else
    trap 'rm -rf "$work"' EXIT
fi

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
export XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/data"
export VST3_PATH="$work/plugins/vst3"
export LXVST_PATH="$work/plugins/vst"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/export" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$VST3_PATH" "$LXVST_PATH"

cp -R "$built_vst3" "$VST3_PATH/"
cp "$built_vst2" "$LXVST_PATH/"

preload="$(ardour_preload "$work")" || exit 1
scan_plugins "$preload" "$built_vst3" "$built_vst2" "$work/scan.log" || exit 1

# The export preset session.lua asks for: 32-bit float WAV at the session's rate, unprocessed.
cat >"$XDG_CONFIG_HOME/ardour7/export/kzv-smoke.format" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<ExportFormatSpecification name="KZV smoke float WAV" id="0b8e6a52-7c1d-4f0e-a1d3-2c9f5e4b7a60" with-cue="false" with-toc="false" with-mp4chaps="false" command="" analyse="false" soundcloud-upload="false">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="1"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
    <Option name="tag-metadata" value="false"/>
    <Option name="tag-support" value="false"/>
    <Option name="broadcast-info" value="false"/>
  </EncodingOptions>
  <Processing>
    <Normalize enabled="false" loudness="no" dbfs="0" lufs="-23" dbtp="-1"/>
    <Silence>
      <Start><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></Start>
      <End><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></End>
    </Silence>
  </Processing>
</ExportFormatSpecification>
EOF
cat >"$XDG_CONFIG_HOME/ardour7/export/kzv-smoke.preset" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="5f0c1d7e-3d4a-4c55-9b1e-6a2f6d8c0b31" name="KZV smoke float WAV">
  <ExportFormat id="0b8e6a52-7c1d-4f0e-a1d3-2c9f5e4b7a60"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF

# The bell, from the plug-in's own value texts (Ardour shows none).
bell_gain_db=12
"$build/tools/host_parameter_values" "bandGain_1=$bell_gain_db dB" "bandFreq_1=1000 Hz" "bandQ_1=1" \
    "bandType_1=Bell" "bandActive_1=On" "eqAutoGainParam=Off" >"$work/settings.txt" || exit 1

# The test signal and an empty session around it, made once and copied for every run.
frames=192000
"$helpers/signal.py" write "$work/signal.wav" || exit 1

#===================================================================================================
# One run

# Runs ardour7-lua with the helper script; appends to the run's log. Returns Ardour's status:
# above 128 when a signal ended it (124 when the time ran out).
# The shell's own notice of a crash ("Segmentation fault ...") goes to the log too.
ardour() {
    local dir="$1"; shift
    {
        (
            cd "$dir" || exit 1
            if [ -n "$cores" ]; then ulimit -c unlimited; fi
            LD_PRELOAD="$preload" exec timeout 300 ardour7-lua "$helpers/session.lua" "$@"
        )
    } >>"$dir/log.txt" 2>&1
}

# A run's outcome goes to these: "pass", "fail ...", "crash STAGE signal N" or "hang STAGE", and
# the check lines.
run_status=""
run_checks=""

# outcome STAGE STATUS: how an Ardour process that did not succeed ended.
outcome() {
    if [ "$2" -eq 124 ]; then
        run_status="hang $1"
    elif [ "$2" -gt 128 ]; then
        run_status="crash $1 signal $(($2 - 128))"
    else
        run_status="fail $1 status $2"
    fi
}

# run FORMAT DIR: one smoke run in DIR.
run() {
    local format="$1" dir="$2"
    local plugin_type=- settings=/dev/null expected_gain=0
    case "$format" in
        vst3) plugin_type=VST3; settings="$work/settings.txt"; expected_gain=$bell_gain_db ;;
        vst2) plugin_type=LXVST; settings="$work/settings.txt"; expected_gain=$bell_gain_db ;;
        lv2) plugin_type=LV2 ;;
    esac
    mkdir -p "$dir"
    : >"$dir/log.txt"
    run_checks=""

    ardour "$dir" create "$dir/session" smoke "$track" || { outcome create $?; return; }

    local audiofiles=("$dir/session/interchange/"*/audiofiles)
    cp "$work/signal.wav" "${audiofiles[0]}/signal.wav" || { run_status="fail region"; return; }
    "$helpers/add_region.py" "$dir/session/smoke.ardour" Signal signal.wav $frames >>"$dir/log.txt" 2>&1 \
        || { run_status="fail region"; return; }

    ardour "$dir" render "$dir/session" smoke "$plugin_type" "$settings" "$dir/parameters-1.txt" \
        "$dir" render-1 $frames || { outcome render $?; return; }

    ardour "$dir" render "$dir/session" smoke - /dev/null "$dir/parameters-2.txt" "$dir" render-2 $frames \
        || { outcome reopen $?; return; }

    run_checks="$(
        "$helpers/signal.py" check "$dir/render-1.wav" $expected_gain
        "$helpers/signal.py" check "$dir/render-2.wav" $expected_gain | sed 's/^\([A-Z]*\) /\1 after the reopen: /'
        "$helpers/signal.py" same "$dir/render-1.wav" "$dir/render-2.wav"
        if [ "$format" = none ]; then
            "$helpers/signal.py" same "$dir/render-1.wav" "$work/signal.wav" | sed 's/bit-exact renders/render is the signal/'
        else
            "$helpers/parameters.py" "$settings" "$dir/parameters-1.txt" "$dir/parameters-2.txt"
        fi
    )"
    if grep -q '^FAIL' <<<"$run_checks"; then run_status="fail checks"; else run_status="pass"; fi
}

# Keeps what a crashed or failed run left: its log, its checks and, from a core file, every
# thread's stack (with gdb; the core itself where gdb is missing).
keep_crash() {
    local dir="$1" name="$2" core
    [ -n "$cores" ] || return
    mkdir -p "$cores/$name"
    cp "$dir/log.txt" "$cores/$name/"
    [ -n "$run_checks" ] && echo "$run_checks" >"$cores/$name/checks.txt"
    cp "$dir"/*.wav "$dir"/parameters-*.txt "$cores/$name/" 2>/dev/null
    for core in "$dir"/core*; do
        [ -f "$core" ] || continue
        if command -v gdb >/dev/null 2>&1; then
            gdb -q -batch -ex "info threads" -ex "thread apply all bt 40" "$ardour_lib/luasession" "$core" \
                >"$cores/$name/threads.txt" 2>/dev/null
            rm -f "$core"
        else
            mv "$core" "$cores/$name/"
        fi
    done
}

#===================================================================================================
# Smoke runs, or the loop

if [ "$loop" -eq 0 ]; then
    overall=0
    for format in $formats; do
        echo "== $format"
        for attempt in 1 2 3; do
            dir="$work/$format-$attempt"
            run "$format" "$dir"
            if [[ "$run_status" != crash* ]]; then break; fi
            echo "Ardour crashed ($run_status) in attempt $attempt"
            keep_crash "$dir" "$format-$attempt"
        done
        [ -n "$run_checks" ] && echo "$run_checks"
        echo "== $format: $run_status"
        [ "$run_status" = pass ] || overall=1
    done
    exit $overall
fi

results="$work/results.txt"
: >"$results"
for i in $(seq 1 "$loop"); do
    for format in $formats; do
        dir="$work/loop/$format-$i"
        run "$format" "$dir"
        echo "$format $i $run_status" | tee -a "$results"
        if [ "$run_status" != pass ]; then keep_crash "$dir" "$format-$i"; fi
        [ "$keep" -eq 1 ] || rm -rf "$dir"
    done
done
"$helpers/tally.py" "$results"
