# Sourced by the benchmark scripts: quickest_core PROGRAM prints the core on which a short run of
# PROGRAM (engine_bench) was quickest, probing each core the process may use, and the cost on
# each to standard error; the last core when no probe ran. On a shared machine some cores run
# markedly slower than others at times (another guest's work on the same physical core), and a
# benchmark pinned to one of those reads high and unsteady.
quickest_core() {
    local probe="$1" core cost best="" best_cost=""

    for ((core = 0; core < $(nproc --all); ++core)); do
        [ -x "$probe" ] || break
        cost="$(taskset -c "$core" "$probe" --benchmark_filter='configuration:1/quality:-1$' \
            --benchmark_min_time=0.2 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' |
            awk '$1 ~ /^engineFront/ { v = $7; sub(/s$/, "", v); m = sub(/k$/, "", v) ? 1000 : 1; print v * m }')" || true
        [ -n "$cost" ] || continue
        echo "  core $core: $cost ns per frame" >&2

        if [ -z "$best" ] || awk -v a="$cost" -v b="$best_cost" 'BEGIN { exit !(a < b) }'; then
            best=$core
            best_cost=$cost
        fi
    done

    echo "${best:-$(($(nproc) - 1))}"
}
