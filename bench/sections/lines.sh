# Row 1: lines per second through the runner, headless, against its three peers.

section_lines() {
    local lines=1000000 pipe=() qprocess=() handover=() runner=() r
    for r in $(seq "$ROUNDS"); do
        pipe+=("$("$BIN/bench_pipe_lines" "$lines")")
        qprocess+=("$("$BIN/bench_qprocess_lines" "$lines")")
        handover+=("$("$BIN/bench_handover" "$lines")")
        runner+=("$("$BIN/bench_runner_lines" "$lines")")
    done
    local headless
    headless=$(median "${runner[@]}")
    local measure="Runner → TStringList, headless, $(grouped $lines) lines"
    local result="$(grouped "$headless") lines/s"
    local toC
    toC=$(median_ratio "${runner[*]}" "${handover[*]}")
    row 1 "$measure" "$result" "(c) bare Send round trip: $(grouped "$(median "${handover[@]}")") calls/s" \
        "$(fixed "$toC" 2)" "≥ 0.60" "$(meets "$toC" '>=' 0.6)"
    row 1 "〃" "" "(a) pipe + read(), lines counted: $(grouped "$(median "${pipe[@]}")") lines/s" \
        "$(fixed "$(median_ratio "${runner[*]}" "${pipe[*]}")" 3)" "—" "—"
    row 1 "〃" "" "(b) QProcess readLine → QStringList: $(grouped "$(median "${qprocess[@]}")") lines/s" \
        "$(fixed "$(median_ratio "${runner[*]}" "${qprocess[*]}")" 2)" "—" "—"
}
