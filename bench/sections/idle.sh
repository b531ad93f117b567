# Row 3: CPU share of the runner's process while its child sleeps without output.

section_idle() {
    local ms=10000 floor=() runner=() r
    for r in $(seq "$ROUNDS"); do
        floor+=("$("$BIN/bench_sleep_poll_idle" "$ms")")
        runner+=("$("$BIN/bench_runner_idle" "$ms")")
    done
    local share
    share=$(median "${runner[@]}")
    row 3 "Idle: runner process, child silent $((ms / 1000)) s (self, children excluded)" \
        "$(fixed "$share" 2) % of a core" \
        "bare Sleep(1) loop, the 1 ms poll alone: $(fixed "$(median "${floor[@]}")" 2) %" \
        "$(fixed "$(median_ratio "${runner[*]}" "${floor[*]}")" 2)" "< 2 %" "$(meets "$share" '<' 2)"
}
