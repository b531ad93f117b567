#!/bin/sh
# The window program's own arguments, with no display at all: --help and -h print the usage and
# --version the version, each exiting 0; a wrong argument is refused with 2 and two lines on
# standard error, the second pointing to --help.
set -u
gui=$1
fail() { echo "program_arguments_test: $*" >&2; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$gui" "$@" 2>"$errors"; }
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

for help in --help -h; do
    out=$(run "$help") || fail "$help: exit code $?"
    printf '%s\n' "$out" | head -1 | grep -qx 'Usage: quorpel-gui \[FILE\]' ||
        fail "$help printed: $out"
    [ ! -s "$errors" ] || fail "$help wrote errors: $(cat "$errors")"
done
out=$(run --version) || fail "--version: exit code $?"
printf '%s\n' "$out" | grep -qx 'quorpel-gui [0-9][0-9.]*' || fail "--version printed: $out"

for wrong in "--bogus" "a.rm b.rm"; do
    # shellcheck disable=SC2086 # two words for two files
    out=$(run $wrong)
    code=$?
    [ "$code" -eq 2 ] || fail "$wrong: exit code $code, expected 2"
    [ -z "$out" ] || fail "$wrong printed: $out"
    [ "$(wc -l <"$errors")" -eq 2 ] || fail "$wrong: expected two lines, got: $(cat "$errors")"
    tail -1 "$errors" | grep -q -- '--help' || fail "$wrong: no pointer to --help"
done
echo "1 passed, 0 failed"
