#!/usr/bin/env bash
# quorpel.exe under Wine writes byte for byte what the Linux quorpel writes, prints the same lines
# (less the carriage returns of a Windows console program) and exits with the same status: for
# every fixture, each whole and cut off at 60 %, in every mode.
# Usage: tool_matches_linux.sh LINUX_QUORPEL WINDOWS_QUORPEL FIXTURE_FOLDER WINE
set -euo pipefail
linux_tool=$1 windows_tool=$2 fixtures=$3 wine=$4
for f in "$linux_tool" "$windows_tool"; do
    [ -x "$f" ] || [ -f "$f" ] || { echo "missing program: $f (build the Linux suites first)"; exit 1; }
done
ls "$fixtures"/*.rm* >/dev/null 2>&1 || { echo "no fixtures in $fixtures (run the Linux tool tests first)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
winpath() { printf 'Z:%s' "${1//\//\\}"; }

inputs=()
for f in "$fixtures"/*.rm "$fixtures"/*.rmvb; do
    [ -e "$f" ] || continue
    inputs+=("$f")
    cut="$work/cut_$(basename "$f").tmp"
    head -c $(( $(stat -c %s "$f") * 6 / 10 )) "$f" >"$cut"
    inputs+=("$cut")
done

compared=0 failed=0
for input in "${inputs[@]}"; do
    for mode in "+u=y" "+u=q" "+u="; do
        name="$(basename "$input")$mode"
        set +e
        "$linux_tool" "$mode" "$input" -W "$work/linux.out" >"$work/linux.txt" 2>&1
        linux_status=$?
        "$wine" "$windows_tool" "$mode" "$(winpath "$input")" -W "$(winpath "$work/windows.out")" \
            >"$work/windows.txt" 2>&1
        windows_status=$?
        set -e
        # The paths differ between the two; the rest of each line must not.
        IN="$input" OUT="$work/linux.out" perl -pi -e 's/\Q$ENV{IN}\E/IN/g; s/\Q$ENV{OUT}\E/OUT/g' \
            "$work/linux.txt"
        IN="$(winpath "$input")" OUT="$(winpath "$work/windows.out")" \
            perl -pi -e 's/\Q$ENV{IN}\E/IN/g; s/\Q$ENV{OUT}\E/OUT/g' "$work/windows.txt"
        tr -d '\r' <"$work/windows.txt" >"$work/windows.lf"
        problem=""
        [ "$linux_status" = "$windows_status" ] || problem="exit $linux_status on Linux, $windows_status on Windows"
        cmp -s "$work/linux.txt" "$work/windows.lf" || problem="$problem; lines differ"
        if [ -e "$work/linux.out" ] || [ -e "$work/windows.out" ]; then
            cmp -s "$work/linux.out" "$work/windows.out" || problem="$problem; output files differ"
        fi
        compared=$((compared + 1))
        if [ -n "$problem" ]; then
            failed=$((failed + 1))
            echo "FAIL $name: $problem"
            diff "$work/linux.txt" "$work/windows.lf" || true
        fi
        rm -f "$work/linux.out" "$work/windows.out"
    done
done
leftovers=$(find "$work" -name '*quorpel-*' | wc -l)
[ "$leftovers" = 0 ] || { echo "FAIL temporary files left: $leftovers"; failed=$((failed + 1)); }
echo "$compared runs compared, $failed failed"
[ "$failed" = 0 ]
