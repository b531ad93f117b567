# Row 6: conrun's time and peak memory for 16 MB as one line without a line end, against the same
# 16 MB as 160,000 lines of 100 bytes; its peak memory for 10 million short lines. The children are
# the shell commands of the rows; conrun's output is thrown away.

# "seconds kilobytes" of one conrun run of a shell command: wall time, peak resident memory.
conrun_once() {
    local start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$OUT_DIR/conrun-peak" "$CONRUN" -- sh -c "$1" >/dev/null 2>&1 ||
        { echo "bench: conrun failed: $1" >&2; exit 1; }
    echo "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}') $(tail -1 "$OUT_DIR/conrun-peak")"
}

section_conrun() {
    mkdir -p "$OUT_DIR"
    local bytes=16000000 width=100
    local lines=$((bytes / width)) many=10000000
    local longLine="head -c $bytes /dev/zero | tr '\\0' x"
    local shortLines="yes $(printf 'x%.0s' $(seq $((width - 1)))) | head -n $lines"
    local longS=() longKb=() linesS=() linesKb=() r s kb
    for r in $(seq "$ROUNDS"); do
        read -r s kb < <(conrun_once "$longLine")
        longS+=("$s") longKb+=("$kb")
        read -r s kb < <(conrun_once "$shortLines")
        linesS+=("$s") linesKb+=("$kb")
    done
    local toLines peakKb peakLimitKb=$((3 * bytes / 1024))
    toLines=$(median_ratio "${longS[*]}" "${linesS[*]}")
    peakKb=$(median "${longKb[@]}")
    row 6 "conrun, 16 MB as one line without line end (shell: head -c \| tr)" \
        "$(fixed "$(median "${longS[@]}")" 2) s, peak $(fixed "$(ratio "$peakKb" 1024)" 1) MB" \
        "$(grouped $lines) lines of $width bytes (shell: yes \| head): $(fixed "$(median "${linesS[@]}")" 2) s, peak $(fixed "$(ratio "$(median "${linesKb[@]}")" 1024)" 1) MB" \
        "$(fixed "$toLines" 2)" "≤ 1.0; peak < 3 × 16 MB" \
        "$(awk -v t="$toLines" -v p="$peakKb" -v l="$peakLimitKb" 'BEGIN {print (t <= 1.0 && p < l) ? "yes" : "NO"}')"
    # One run: its peak varies by a few pages, its minute of time is not a figure of this row.
    read -r s kb < <(conrun_once "seq $many")
    row 6 "conrun, $(grouped $many) short lines (seq), peak resident memory" \
        "$(fixed "$(ratio "$kb" 1024)" 1) MB ($(fixed "$s" 0) s)" "—" "—" "< 20 MB" \
        "$(meets "$kb" '<' 20480)"
}
