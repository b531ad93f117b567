# Row 5: from Start to the first line of a child that prints at once: the window's runner, which
# pauses 1 ms between passes, and the runner as conrun runs it, waiting for the output.

section_start() {
    local runs=50 spawn=() paused=() waiting=() r
    for r in $(seq "$ROUNDS"); do
        spawn+=("$("$BIN/bench_spawn_start" "$runs")")
        paused+=("$("$BIN/bench_runner_start" "$runs")")
        waiting+=("$("$BIN/bench_runner_start" "$runs" wait)")
    done
    local mine peer ratio
    peer=$(median "${spawn[@]}")
    mine=$(median "${paused[@]}")
    row 5 "Start → first line on the main thread, the window's runner (median of $runs)" \
        "$(fixed "$mine" 2) ms" "posix_spawn + blocking read: $(fixed "$peer" 2) ms" \
        "$(fixed "$(median_ratio "${paused[*]}" "${spawn[*]}")" 2)" "≤ peer + 1 ms (one pause)" \
        "$(awk -v m="$mine" -v p="$peer" 'BEGIN {print (m <= p + 1) ? "yes" : "NO"}')"
    mine=$(median "${waiting[@]}")
    ratio=$(median_ratio "${waiting[*]}" "${spawn[*]}")
    row 5 "Start → first line on the main thread, waiting as conrun's runs do (median of $runs)" \
        "$(fixed "$mine" 2) ms" "posix_spawn + blocking read: $(fixed "$peer" 2) ms" \
        "$(fixed "$ratio" 2)" "≤ 1.2" "$(meets "$ratio" '<=' 1.2)"
}
