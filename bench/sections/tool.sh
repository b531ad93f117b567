# Row 4: quorpel's speed on a 1 GB input against cp (the I/O limit) and ffmpeg copying the same
# streams; repair over an existing OUTPUT, which quorpel flushes to the disk before replacing it,
# against cp plus sync; its peak memory on 100 MB and 1 GB. The same on 1 GB of small packets
# (about 7.6 million), where the cost per packet shows, against cp.

# Wall seconds of one command, after the writes of the one before have reached the disk.
timed() {
    sync
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || { echo "bench: failed: $*" >&2; exit 1; }
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}'
    rm -f "$OUT_FILE"
}

# Peak resident kilobytes of a command, the median of $ROUNDS runs: it varies by a few pages.
peak_kb() {
    local kb=() r
    for r in $(seq "$ROUNDS"); do
        /usr/bin/time -f '%M' -o "$OUT_DIR/peak" "$@" >/dev/null 2>&1
        rm -f "$OUT_FILE"
        kb+=("$(tail -1 "$OUT_DIR/peak")")
    done
    median "${kb[@]}"
}

copy_and_sync() {
    cp "$1" "$2" && sync "$2"
}

# quorpel replacing an OUTPUT that exists, which makes it flush the new file first.
replace() {
    echo "previous" >"$OUT_FILE" && sync "$OUT_FILE" && "$QUORPEL" "$@" -W "$OUT_FILE"
}

section_tool() {
    local input=$CACHE/in1g.rm small=$CACHE/in100m.rm
    OUT_FILE=$OUT_DIR/out.rm
    mkdir -p "$OUT_DIR"
    local mb
    mb=$(awk -v b="$(stat -L -c %s "$input")" 'BEGIN {print b / 1e6}')
    # r stands for repair, whose switch +u= has an empty value.
    local -A switch=([y]="+u=y" [q]="+u=q" [r]="+u=")
    local -A peer=([y]="-map 0:a" [q]="-map 0:v" [r]="-map 0")
    local -A name=([y]="audio" [q]="video" [r]="repair")
    local synced=() replaced=() r mode
    local -A cp=() tool=() ffmpeg=()
    for r in $(seq "$ROUNDS"); do
        synced+=("$(timed copy_and_sync "$input" "$OUT_FILE")")
        replaced+=("$(timed replace +u= "$input")")
        for mode in y q r; do
            # cp right before each run of the tool, so that the host's drift within a round does
            # not enter the ratio.
            cp[$mode]+=" $(timed cp "$input" "$OUT_FILE")"
            tool[$mode]+=" $(timed "$QUORPEL" "${switch[$mode]}" "$input" -W "$OUT_FILE")"
            # shellcheck disable=SC2086
            ffmpeg[$mode]+=" $(timed ffmpeg -v error -nostdin -y -i "$input" ${peer[$mode]} -c copy -f rm "$OUT_FILE")"
        done
    done
    for mode in y q r; do
        local seconds rate toCp cpRate
        seconds=$(median ${tool[$mode]})
        rate=$(ratio "$mb" "$seconds")
        # shellcheck disable=SC2086
        cpRate=$(ratio "$mb" "$(median ${cp[$mode]})")
        toCp=$(median_ratio "${cp[$mode]}" "${tool[$mode]}")
        row 4 "quorpel ${switch[$mode]} (${name[$mode]}), $(fixed "$mb" 0) MB input, new OUTPUT" "$(fixed "$rate" 0) MB/s" \
            "cp: $(fixed "$cpRate" 0) MB/s" "$(fixed "$toCp" 2)" "≥ 1.00" "$(meets "$toCp" '>=' 1)"
        row 4 "〃" "" "ffmpeg ${peer[$mode]} -c copy: $(fixed "$(ratio "$mb" "$(median ${ffmpeg[$mode]})")" 0) MB/s" \
            "$(fixed "$(median_ratio "${ffmpeg[$mode]}" "${tool[$mode]}")" 2)" "—" "—"
    done
    row 4 "quorpel +u= replacing an existing OUTPUT (flushed to the disk first)" \
        "$(fixed "$(ratio "$mb" "$(median "${replaced[@]}")")" 0) MB/s" \
        "cp + sync: $(fixed "$(ratio "$mb" "$(median "${synced[@]}")")" 0) MB/s" \
        "$(fixed "$(median_ratio "${synced[*]}" "${replaced[*]}")" 2)" "—" "—"
    for mode in y q r; do
        local kbSmall kbLarge
        kbSmall=$(peak_kb "$QUORPEL" "${switch[$mode]}" "$small" -W "$OUT_FILE")
        kbLarge=$(peak_kb "$QUORPEL" "${switch[$mode]}" "$input" -W "$OUT_FILE")
        local growth
        growth=$(ratio "$kbLarge" "$kbSmall")
        row 4 "quorpel ${switch[$mode]} peak resident memory, 100 MB → 1 GB input" \
            "$(fixed "$(ratio "$kbSmall" 1024)" 1) MB → $(fixed "$(ratio "$kbLarge" 1024)" 1) MB" \
            "its own 100 MB run" "$(fixed "$growth" 2)" "< 20 MB; 1 GB ≤ 100 MB (±5 %)" \
            "$(awk -v s="$kbSmall" -v l="$kbLarge" 'BEGIN {print (l < 20480 && s < 20480 && l <= s * 1.05) ? "yes" : "NO"}')"
    done
    small_packet_rows
}

# Every mode on the small-packet input, each against cp right before it, and its peak memory.
small_packet_rows() {
    local input=$CACHE/small1g.rm small=$CACHE/small100m.rm
    local mb
    mb=$(awk -v b="$(stat -L -c %s "$input")" 'BEGIN {print b / 1e6}')
    local -A switch=([y]="+u=y" [q]="+u=q" [r]="+u=")
    local -A name=([y]="audio" [q]="video" [r]="repair")
    local -A cp=() tool=()
    local mode
    for _ in $(seq "$ROUNDS"); do
        for mode in y q r; do
            cp[$mode]+=" $(timed cp "$input" "$OUT_FILE")"
            tool[$mode]+=" $(timed "$QUORPEL" "${switch[$mode]}" "$input" -W "$OUT_FILE")"
        done
    done
    for mode in y q r; do
        local toCp
        toCp=$(median_ratio "${cp[$mode]}" "${tool[$mode]}")
        # shellcheck disable=SC2086
        row 4 "quorpel ${switch[$mode]} (${name[$mode]}), $(fixed "$mb" 0) MB of 140-byte packets, new OUTPUT" \
            "$(fixed "$(ratio "$mb" "$(median ${tool[$mode]})")" 0) MB/s" \
            "cp: $(fixed "$(ratio "$mb" "$(median ${cp[$mode]})")" 0) MB/s" "$(fixed "$toCp" 2)" \
            "≥ 0.50 (within 2× of cp)" "$(meets "$toCp" '>=' 0.5)"
    done
    for mode in y q r; do
        local kbSmall kbLarge
        kbSmall=$(peak_kb "$QUORPEL" "${switch[$mode]}" "$small" -W "$OUT_FILE")
        kbLarge=$(peak_kb "$QUORPEL" "${switch[$mode]}" "$input" -W "$OUT_FILE")
        row 4 "quorpel ${switch[$mode]} peak resident memory, 100 MB → 1 GB of 140-byte packets" \
            "$(fixed "$(ratio "$kbSmall" 1024)" 1) MB → $(fixed "$(ratio "$kbLarge" 1024)" 1) MB" \
            "its own 100 MB run" "$(fixed "$(ratio "$kbLarge" "$kbSmall")" 2)" "< 20 MB; 1 GB ≤ 100 MB (±5 %)" \
            "$(awk -v s="$kbSmall" -v l="$kbLarge" 'BEGIN {print (l < 20480 && s < 20480 && l <= s * 1.05) ? "yes" : "NO"}')"
    done
}
