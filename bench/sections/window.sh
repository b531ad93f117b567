# Row 2: lines per second through the real window (offscreen) against the headless runner of row 1
# and a naive QPlainTextEdit fed one appendPlainText per line.

section_window() {
    # The naive peer slows the run down a hundredfold; a tenth of the lines gives the same rate.
    local lines=1000000 naiveLines=100000 naive=() form=() r
    local haveForm=false
    [ -x "$BIN/bench_form_lines" ] && haveForm=true
    for r in $(seq "$ROUNDS"); do
        naive+=("$("$BIN/bench_naive_window" "$naiveLines")")
        if $haveForm; then form+=("$("$BIN/bench_form_lines" "$lines")"); fi
    done
    local naiveRate
    naiveRate=$(median "${naive[@]}")
    local measure="Window: TForm1 → Memo1, offscreen, $(grouped $lines) lines"
    if ! $haveForm; then
        row 2 "$measure" "n/a (window not built)" "headless runner (row 1)" "—" "≥ 0.50" "—"
        row 2 "〃" "" "naive appendPlainText per line ($(grouped $naiveLines) lines): $(grouped "$naiveRate") lines/s" \
            "—" "≥ 10" "—"
        return
    fi
    local rate toHeadless toNaive
    rate=$(median "${form[@]}")
    toHeadless=$(ratio "$rate" "$HEADLESS_LINES_PER_S")
    toNaive=$(median_ratio "${form[*]}" "${naive[*]}")
    row 2 "$measure" "$(grouped "$rate") lines/s" "headless runner (row 1): $(grouped "$HEADLESS_LINES_PER_S") lines/s" \
        "$(fixed "$toHeadless" 2)" "≥ 0.50" "$(meets "$toHeadless" '>=' 0.5)"
    row 2 "〃" "" "naive appendPlainText per line ($(grouped $naiveLines) lines): $(grouped "$naiveRate") lines/s" \
        "$(fixed "$toNaive" 1)" "≥ 10" "$(meets "$toNaive" '>=' 10)"
}
