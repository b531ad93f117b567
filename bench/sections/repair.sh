# Row 7: what a reader gets back of a damaged file. Over the tool tests' damage corpus (the same
# generator and seed, 8 copies of every kind of damage for each of the tests' ffmpeg-written
# files), ffmpeg reads each damaged copy directly and quorpel's repair of it. Frames are the
# packets ffmpeg's demuxer returns (-c copy -f framecrc), matched to the clean file's by size and
# CRC; errors are the lines `ffmpeg -v error` prints decoding every stream (an unreadable file
# counts one). One row per kind of damage and one for all.

REPAIR_PER_KIND=${REPAIR_PER_KIND:-8}

# The clean files: made with the commands of the tests' ffmpeg fixtures.
repair_clean_files() {
    local dir=$1
    mkdir -p "$dir"
    one() {
        local name=$1
        shift
        [ -s "$dir/$name" ] || ffmpeg -v error -y -nostdin "$@" -f rm "$dir/$name"
    }
    one rv10_ac3.rm -f lavfi -i testsrc=size=176x144:rate=15 -f lavfi -i sine -t 3 -c:v rv10 -c:a ac3
    one rv20_ac3.rmvb -f lavfi -i testsrc=size=176x144:rate=15 -f lavfi -i sine=frequency=880 \
        -t 3 -c:v rv20 -c:a ac3
    one rv10_only.rm -f lavfi -i testsrc=size=176x144:rate=15 -t 2 -c:v rv10
    one ac3_only.rm -f lavfi -i sine=frequency=660 -t 2 -c:a ac3
}

# "size crc" of every packet ffmpeg reads, one a line.
repair_frames() {
    { ffmpeg -v quiet -nostdin -i "$1" -map 0 -c copy -f framecrc - 2>/dev/null || true; } |
        awk -F', *' '!/^#/ && NF >= 6 {print $5, $6}'
}

repair_errors() {
    local out
    out=$(ffmpeg -v error -nostdin -i "$1" -map 0 -f null - 2>&1 >/dev/null) && [ -z "$out" ] &&
        { echo 0; return; }
    printf '%s\n' "$out" | awk 'NF {n++} END {print (n > 0) ? n : 1}'
}

# How many of the clean frames listed in $1 the frames listed in $2 hold (each counted once).
repair_matched() {
    awk 'NR == FNR {want[$0]++; next} want[$0] > 0 {want[$0]--; n++} END {print n + 0}' "$1" "$2"
}

section_repair() {
    local work=$OUT_DIR/repair
    rm -rf "$work"
    mkdir -p "$work"
    repair_clean_files "$CACHE/repair-clean"
    "$BIN/bench_damage_corpus" "$work/corpus" "$REPAIR_PER_KIND" "$CACHE"/repair-clean/*
    local -A cases=() frames=() direct=() repaired=() errDirect=() errRepaired=() refused=()
    local clean copy kind
    for clean in "$CACHE"/repair-clean/*; do
        local name
        name=$(basename "$clean")
        repair_frames "$clean" >"$work/clean.txt"
        local total
        total=$(wc -l <"$work/clean.txt")
        for copy in "$work/corpus/$name"/*.rm; do
            kind=$(basename "$copy" .rm)
            kind=${kind%-*}
            cases[$kind]=$((${cases[$kind]:-0} + 1))
            frames[$kind]=$((${frames[$kind]:-0} + total))
            repair_frames "$copy" >"$work/direct.txt"
            direct[$kind]=$((${direct[$kind]:-0} + $(repair_matched "$work/clean.txt" "$work/direct.txt")))
            local errors
            errors=$(repair_errors "$copy")
            if "$QUORPEL" +u= "$copy" -W "$work/repaired.rm" >/dev/null 2>&1; then
                repair_frames "$work/repaired.rm" >"$work/repaired.txt"
                repaired[$kind]=$((${repaired[$kind]:-0} + $(repair_matched "$work/clean.txt" "$work/repaired.txt")))
                errDirect[$kind]=$((${errDirect[$kind]:-0} + errors))
                errRepaired[$kind]=$((${errRepaired[$kind]:-0} + $(repair_errors "$work/repaired.rm")))
            else
                # Refused (exit 1): the reader gets nothing from the repair; errors are
                # compared over the copies repaired.
                refused[$kind]=$((${refused[$kind]:-0} + 1))
            fi
            rm -f "$work/repaired.rm"
        done
    done
    local all=0 allFrames=0 allDirect=0 allRepaired=0 allErrD=0 allErrR=0 allRefused=0
    for kind in $(printf '%s\n' "${!cases[@]}" | sort); do
        repair_row "$kind" "${cases[$kind]}" "${frames[$kind]}" "${direct[$kind]:-0}" \
            "${repaired[$kind]:-0}" "${errDirect[$kind]:-0}" "${errRepaired[$kind]:-0}" \
            "${refused[$kind]:-0}"
        all=$((all + cases[$kind]))
        allFrames=$((allFrames + frames[$kind]))
        allDirect=$((allDirect + ${direct[$kind]:-0}))
        allRepaired=$((allRepaired + ${repaired[$kind]:-0}))
        allErrD=$((allErrD + ${errDirect[$kind]:-0}))
        allErrR=$((allErrR + ${errRepaired[$kind]:-0}))
        allRefused=$((allRefused + ${refused[$kind]:-0}))
    done
    repair_row "all kinds" "$all" "$allFrames" "$allDirect" "$allRepaired" "$allErrD" "$allErrR" \
        "$allRefused"
}

# repair_row KIND CASES FRAMES DIRECT REPAIRED ERRORS_DIRECT ERRORS_REPAIRED REFUSED
repair_row() {
    local share shareDirect
    share=$(awk -v a="$5" -v b="$3" 'BEGIN {print 100 * a / b}')
    shareDirect=$(awk -v a="$4" -v b="$3" 'BEGIN {print 100 * a / b}')
    local refusedNote=""
    [ "$8" -gt 0 ] && refusedNote=", $8 refused"
    row 7 "frames of the clean file ffmpeg reads: $1 ($2 damaged copies)" \
        "quorpel +u= then ffmpeg: $(fixed "$share" 1) %, $7 errors$refusedNote" \
        "ffmpeg on the damaged file: $(fixed "$shareDirect" 1) %, $6 errors" \
        "$(fixed "$(ratio "$share" "$shareDirect")" 3)" "≥ 1" \
        "$(awk -v a="$5" -v b="$4" 'BEGIN {print (a >= b) ? "yes" : "NO"}')"
}
