# Sourced by scripts/test.sh: a pool of virtual X servers for the GUI tests.
#
# Each server picks a free display number itself (-displayfd), so that several runs on one
# machine never race for a number. The servers never reset: a reset when the last client leaves
# would drop the window-manager atoms a test program starting at that moment has just created.

display_pids=()

# start_displays COUNT RESOURCE_FILE: starts one shared server for the tests without a GUI (its
# number goes to DISPLAY) and COUNT servers for the GUI tests, which CTest lends one at a time
# as "displays" resources described in RESOURCE_FILE (--resource-spec-file).
start_displays() {
    local count="$1" resources="$2" folder number entries=""
    folder="$(mktemp -d)"
    trap 'stop_displays' EXIT

    for ((i = 0; i <= count; i++)); do
        Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
            3>"$folder/$i" >"$folder/$i.log" 2>&1 &
        display_pids+=("$!")
    done

    for ((i = 0; i <= count; i++)); do
        number="$(wait_for_display "$folder/$i" "${display_pids[$i]}")"

        if [ "$i" -eq 0 ]; then
            export DISPLAY=":$number"
        else
            entries+="${entries:+,}{\"id\": \"$number\", \"slots\": 1}"
        fi
    done

    rm -rf "$folder"
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": [%s]}]}\n' "$entries" >"$resources"
}

# wait_for_display FILE PID: prints the display number the server wrote to FILE once it is
# ready; fails when the server ends first or takes longer than 60 s.
wait_for_display() {
    local file="$1" pid="$2"

    for ((tries = 0; tries < 600; tries++)); do
        if [ -s "$file" ] && [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ]; then
            tr -d '\n' <"$file"
            return 0
        fi

        if ! kill -0 "$pid" 2>/dev/null; then
            echo "Xvfb ended before it was ready:" >&2
            cat "$file.log" >&2
            return 1
        fi

        sleep 0.1
    done

    echo "Xvfb was not ready after 60 s" >&2
    return 1
}

stop_displays() {
    if [ ${#display_pids[@]} -ne 0 ]; then
        kill "${display_pids[@]}" 2>/dev/null || true
        wait "${display_pids[@]}" 2>/dev/null || true
        display_pids=()
    fi
}
