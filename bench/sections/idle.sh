# Row 3: CPU share of the runner's process, headless and in the window, while its child sleeps
# without output, against the 1 ms poll's own cost.

section_idle() {
    local ms=10000 floor=() runner=() form=() r
    local haveForm=false
    [ -x "$BIN/bench_form_idle" ] && haveForm=true
    for r in $(seq "$ROUNDS"); do
        floor+=("$("$BIN/bench_sleep_poll_idle" "$ms")")
        runner+=("$("$BIN/bench_runner_idle" "$ms")")
        if $haveForm; then form+=("$("$BIN/bench_form_idle" "$ms")"); fi
    done
    local peer share
    peer="bare Sleep(1) loop, the 1 ms poll alone: $(fixed "$(median "${floor[@]}")" 2) %"
    share=$(median "${runner[@]}")
    row 3 "Idle: headless runner process, child silent $((ms / 1000)) s (self, children excluded)" \
        "$(fixed "$share" 2) % of a core" "$peer" \
        "$(fixed "$(median_ratio "${runner[*]}" "${floor[*]}")" 2)" "< 2 %" "$(meets "$share" '<' 2)"
    if ! $haveForm; then
        row 3 "Idle: window process, the same" "n/a (window not built)" "" "—" "< 2 %" "—"
        return
    fi
    share=$(median "${form[@]}")
    row 3 "Idle: window process (offscreen), the same" "$(fixed "$share" 2) % of a core" "$peer" \
        "$(fixed "$(median_ratio "${form[*]}" "${floor[*]}")" 2)" "< 2 %" "$(meets "$share" '<' 2)"
}
