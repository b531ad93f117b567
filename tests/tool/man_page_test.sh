#!/bin/sh
# A program's manual page renders without a warning and names every option and mode its --help
# gives, so the two cannot drift apart.
# Arguments: the program and its manual page (roff, as installed before gzip).
set -eu
program=$1
page=$2
fail() { echo "man_page_test: $*" >&2; exit 1; }

warnings=$(LC_ALL=C groff -man -ww -z "$page" 2>&1) || fail "groff failed on $page"
[ -z "$warnings" ] || fail "$page: $warnings"
# One long line per paragraph and no hyphenation, so every option stands whole.
text=$(LC_ALL=C groff -man -Tascii -rHY=0 -rLL=1000n -P-cbou "$page")
name=$(basename "$program")
printf '%s\n' "$text" | grep -qE "^ +$name - " || fail "$page is not the page of $name"

help=$("$program" --help) || fail "$program --help failed"
options=$(printf '%s\n' "$help" | grep -oE '(^|[ [|,])(--?[a-zA-Z][a-zA-Z-]*|\+u=[a-z]?)' |
    sed 's/^[ [|,]//' | sort -u)
[ -n "$options" ] || fail "no options in $program --help"
count=0
for option in $options; do
    printf '%s\n' "$text" | grep -qF -- "$option" || fail "$page lacks $option"
    count=$((count + 1))
done
# A status is a number, or a range such as 128+N.
for status in $(printf '%s\n' "$help" | grep -oE '^  [0-9]{3}(\+N)?|^  [0-9] ' | tr -d ' '); do
    pattern=$(printf '%s' "$status" | sed 's/+/[+]/')
    printf '%s\n' "$text" | grep -qE "^ +$pattern( |$)" || fail "$page lacks exit status $status"
done
version=$("$program" --version)
printf '%s\n' "$text" | grep -qF "Quorpel ${version#"$name "}" || fail "$page is not of $version"
echo "1 passed, 0 failed ($count options)"
