#!/usr/bin/env bash
# The window table's layout, label and resize rows at 144 dots per inch (150 %), in a Wine prefix
# of its own, so that the suites running beside it keep 96.
# Usage: window_dpi_test.sh WINDOW_TESTS WINE
set -euo pipefail
tests=$1 wine=$2
wineserver=$(dirname "$wine")/wineserver
prefix=$(mktemp -d)
export WINEPREFIX=$prefix
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
# A new setting reaches programs that start after the server that held the old one.
"$wineserver" -k
"$wineserver" -w
QUORPEL_EXPECTED_SCALE=150 "$wine" "$tests" \
    --gtest_filter='WindowTest.DrawsAt*:WindowTest.StartsWith*:WindowTest.TheLabel*:Controls/*:Sizes/*:RadioGroupTest.*'
