# Row 5: from Start to the first line of a child that prints at once.

section_start() {
    local runs=50 spawn=() runner=() r
    for r in $(seq "$ROUNDS"); do
        spawn+=("$("$BIN/bench_spawn_start" "$runs")")
        runner+=("$("$BIN/bench_runner_start" "$runs")")
    done
    local mine peer
    mine=$(median "${runner[@]}")
    peer=$(median "${spawn[@]}")
    row 5 "Start → first line on the main thread (median of $runs)" "$(fixed "$mine" 2) ms" \
        "posix_spawn + blocking read: $(fixed "$peer" 2) ms" \
        "$(fixed "$(median_ratio "${runner[*]}" "${spawn[*]}")" 2)" "—" "—"
}
