#!/bin/sh
# Without any display the window program says so in one line on standard error and exits with 1.
set -u
gui=$1
errors=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$gui" 2>&1 >/dev/null)
code=$?
fail() { echo "no_display_test: $*" >&2; exit 1; }
[ "$code" -eq 1 ] || fail "exit code $code, expected 1"
[ "$(printf '%s\n' "$errors" | wc -l)" -eq 1 ] || fail "expected one line, got: $errors"
printf '%s\n' "$errors" | grep -q "display" || fail "the line does not name the display: $errors"
echo "1 passed, 0 failed"
