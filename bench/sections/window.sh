# Row 2: lines per second through the real window (offscreen) against the headless runner and a
# naive QPlainTextEdit fed one appendPlainText per line, each round measuring all three.

section_window() {
    # The naive peer is a hundred times slower; a tenth of the lines gives the same rate.
    local lines=1000000 naiveLines=100000 naive=() form=() headless=() r
    local measure="Window: TForm1 → Memo1, offscreen, $(grouped $lines) lines"
    if [ ! -x "$BIN/bench_form_lines" ]; then
        for r in $(seq "$ROUNDS"); do naive+=("$("$BIN/bench_naive_window" "$naiveLines")"); done
        row 2 "$measure" "n/a (window not built)" "headless runner" "—" "≥ 0.50" "—"
        row 2 "〃" "" "naive appendPlainText per line: $(grouped "$(median "${naive[@]}")") lines/s" \
            "—" "≥ 10" "—"
        return
    fi
    for r in $(seq "$ROUNDS"); do
        headless+=("$("$BIN/bench_runner_lines" "$lines")")
        naive+=("$("$BIN/bench_naive_window" "$naiveLines")")
        form+=("$("$BIN/bench_form_lines" "$lines")")
    done
    local toHeadless toNaive
    toHeadless=$(median_ratio "${form[*]}" "${headless[*]}")
    toNaive=$(median_ratio "${form[*]}" "${naive[*]}")
    row 2 "$measure" "$(grouped "$(median "${form[@]}")") lines/s" \
        "headless runner: $(grouped "$(median "${headless[@]}")") lines/s" \
        "$(fixed "$toHeadless" 2)" "≥ 0.50" "$(meets "$toHeadless" '>=' 0.5)"
    row 2 "〃" "" "naive appendPlainText per line ($(grouped $naiveLines) lines): $(grouped "$(median "${naive[@]}")") lines/s" \
        "$(fixed "$toNaive" 1)" "≥ 10" "$(meets "$toNaive" '>=' 10)"
}
