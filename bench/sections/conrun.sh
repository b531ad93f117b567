# Row 6: conrun's time and peak memory for 16 MB as one line without a line end, against the same
# 16 MB as 160,000 lines of 100 bytes; its peak memory for 10 million short lines. Both 16 MB are
# files that `cat` prints, so that the two runs differ only in their lines (two different shell
# producers had set the figure); conrun's output is thrown away.

# "seconds kilobytes" of one conrun run of a shell command: wall time, peak resident memory.
conrun_once() {
    local start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$OUT_DIR/conrun-peak" "$CONRUN" -- sh -c "$1" >/dev/null 2>&1 ||
        { echo "bench: conrun failed: $1" >&2; exit 1; }
    echo "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}') $(tail -1 "$OUT_DIR/conrun-peak")"
}

section_conrun() {
    section_conrun_pipes
    local bytes=16000000 width=100
    local lines=$((bytes / width)) many=10000000
    local longFile=$OUT_DIR/one-line-16mb shortFile=$OUT_DIR/short-lines-16mb
    [ -s "$longFile" ] || head -c "$bytes" /dev/zero | tr '\0' x >"$longFile"
    # yes ends by SIGPIPE once head has enough.
    [ -s "$shortFile" ] || { yes "$(printf 'x%.0s' $(seq $((width - 1))))" || true; } | head -n "$lines" >"$shortFile"
    local longLine="cat $longFile" shortLines="cat $shortFile"
    local longS=() longKb=() linesS=() linesKb=() r s kb
    # A run takes about 15 ms: four pairs a round, so that a stray wake-up on the host sets no figure.
    for r in $(seq $((ROUNDS * 4))); do
        read -r s kb < <(conrun_once "$longLine")
        longS+=("$s") longKb+=("$kb")
        read -r s kb < <(conrun_once "$shortLines")
        linesS+=("$s") linesKb+=("$kb")
    done
    local toLines peakKb peakLimitKb=$((3 * bytes / 1024))
    toLines=$(median_ratio "${longS[*]}" "${linesS[*]}")
    peakKb=$(median "${longKb[@]}")
    row 6 "conrun, 16 MB as one line without line end (cat of a file)" \
        "$(fixed "$(median "${longS[@]}")" 2) s, peak $(fixed "$(ratio "$peakKb" 1024)" 1) MB" \
        "$(grouped $lines) lines of $width bytes (cat of a file): $(fixed "$(median "${linesS[@]}")" 2) s, peak $(fixed "$(ratio "$(median "${linesKb[@]}")" 1024)" 1) MB" \
        "$(fixed "$toLines" 2)" "≤ 1.0; peak < 3 × 16 MB" \
        "$(awk -v t="$toLines" -v p="$peakKb" -v l="$peakLimitKb" 'BEGIN {print (t <= 1.0 && p < l) ? "yes" : "NO"}')"
    # One run: its peak varies by a few pages, its minute of time is not a figure of this row.
    read -r s kb < <(conrun_once "seq $many")
    row 6 "conrun, $(grouped $many) short lines (seq), peak resident memory" \
        "$(fixed "$(ratio "$kb" 1024)" 1) MB ($(fixed "$s" 0) s)" "—" "—" "< 20 MB" \
        "$(meets "$kb" '<' 20480)"
}

# Rows 8-10: conrun as a pipe stage beside the plain tools: 10 million lines of standard input
# (seq) and 100 MB of 10-byte lines into wc through conrun, against the same through cat; 10
# million lines of output through conrun, against timeout. Peak: conrun's own resident memory.

# "seconds kilobytes" of one shell command line that runs its measured program under
# `$PEAK` (/usr/bin/time writing the peak into $OUT_DIR/peak); the output is thrown away.
piped_once() {
    local start=$EPOCHREALTIME
    PEAK="/usr/bin/time -f %M -o $OUT_DIR/peak" bash -c "$1" >/dev/null 2>&1 ||
        { echo "bench: failed: $1" >&2; exit 1; }
    echo "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}') $(tail -1 "$OUT_DIR/peak")"
}

# conrun_row NUMBER MEASURE PEER-NAME TARGET-RATIO MINE-COMMAND PEER-COMMAND
conrun_row() {
    local mine=() peer=() peaks=() r s kb
    for r in $(seq "$ROUNDS"); do
        read -r s kb < <(piped_once "$5")
        mine+=("$s") peaks+=("$kb")
        read -r s _ < <(piped_once "$6")
        peer+=("$s")
    done
    local times peakKb
    times=$(median_ratio "${mine[*]}" "${peer[*]}")
    peakKb=$(median "${peaks[@]}")
    row "$1" "$2" \
        "$(fixed "$(median "${mine[@]}")" 2) s, peak $(fixed "$(ratio "$peakKb" 1024)" 1) MB" \
        "$3: $(fixed "$(median "${peer[@]}")" 2) s" "$(fixed "$times" 2)" \
        "≤ $4; peak < 20 MB" \
        "$(awk -v t="$times" -v l="$4" -v p="$peakKb" 'BEGIN {print (t <= l && p < 20480) ? "yes" : "NO"}')"
}

section_conrun_pipes() {
    mkdir -p "$OUT_DIR"
    local tenBytes=$OUT_DIR/lines-of-10-bytes
    # yes ends by SIGPIPE once head has enough.
    [ -s "$tenBytes" ] || { yes 123456789 || true; } | head -c 100000000 >"$tenBytes"
    conrun_row 8 "conrun, standard input: seq 10000000 \| conrun -- wc -l" "cat" 3 \
        "seq 10000000 | \$PEAK $CONRUN -- wc -l" "seq 10000000 | \$PEAK cat | wc -l"
    conrun_row 9 "conrun, standard input: 100 MB of 10-byte lines into conrun -- wc -c" "cat" 3 \
        "\$PEAK $CONRUN -- wc -c <$tenBytes" "\$PEAK cat <$tenBytes | wc -c"
    conrun_row 10 "conrun, output: conrun -- seq 10000000" "timeout 100" 3 \
        "\$PEAK $CONRUN -- seq 10000000" "\$PEAK timeout 100 seq 10000000"
    section_conrun_starts
    section_conrun_idle
}

# Row 11: the whole of a short run, conrun's start and end included: the median of 100 `conrun --
# true` against 100 `timeout 5 true`, per round.
section_conrun_starts() {
    local runs=100 mine=() peer=() r
    for r in $(seq "$ROUNDS"); do
        mine+=("$(runs_median_ms "$runs" "$CONRUN" -- true)")
        peer+=("$(runs_median_ms "$runs" timeout 5 true)")
    done
    local ratio
    ratio=$(median_ratio "${mine[*]}" "${peer[*]}")
    row 11 "conrun -- true, whole run (median of $runs)" "$(fixed "$(median "${mine[@]}")" 2) ms" \
        "timeout 5 true: $(fixed "$(median "${peer[@]}")" 2) ms" "$(fixed "$ratio" 2)" "≤ 1.5" \
        "$(meets "$ratio" '<=' 1.5)"
}

# "milliseconds": the median wall time of COUNT runs of a command, output thrown away.
runs_median_ms() {
    local count=$1 times=() i start
    shift
    for i in $(seq "$count"); do
        start=$EPOCHREALTIME
        "$@" >/dev/null 2>&1 || { echo "bench: failed: $*" >&2; exit 1; }
        times+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print (b - a) * 1000}')")
    done
    median "${times[@]}"
}

# Row 12: CPU time of an idle run, `conrun -- sleep 5` (conrun and its child, by the kernel's
# account) against `timeout 5.5 sleep 5`.
section_conrun_idle() {
    local mine=() peer=() r
    for r in $(seq "$ROUNDS"); do
        mine+=("$("$BIN/bench_command_cpu" "$CONRUN" -- sleep 5)")
        peer+=("$("$BIN/bench_command_cpu" timeout 5.5 sleep 5)")
    done
    local cpu
    cpu=$(median "${mine[@]}")
    row 12 "Idle: conrun -- sleep 5, CPU time of conrun and its child" "$(fixed "$cpu" 1) ms" \
        "timeout 5.5 sleep 5: $(fixed "$(median "${peer[@]}")" 1) ms" \
        "$(fixed "$(median_ratio "${mine[*]}" "${peer[*]}")" 2)" "< 5 ms" "$(meets "$cpu" '<' 5)"
}
