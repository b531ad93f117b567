# Row 1: lines per second through the runner, headless, against its three peers. All four run on
# one CPU, the same for each: spread over a virtual machine's CPUs, a round trip's speed is that of
# the CPUs its two threads happen to land on (0.6 to 1.8 million calls/s here), not the program's.

section_lines() {
    local lines=1000000 pipe=() qprocess=() handover=() runner=() r cpu
    cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
    for r in $(seq "$ROUNDS"); do
        pipe+=("$(taskset -c "$cpu" "$BIN/bench_pipe_lines" "$lines")")
        qprocess+=("$(taskset -c "$cpu" "$BIN/bench_qprocess_lines" "$lines")")
        handover+=("$(taskset -c "$cpu" "$BIN/bench_handover" "$lines")")
        runner+=("$(taskset -c "$cpu" "$BIN/bench_runner_lines" "$lines")")
    done
    local headless
    headless=$(median "${runner[@]}")
    local measure="Runner → TStringList, headless, one CPU, $(grouped $lines) lines"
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
