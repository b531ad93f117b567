#!/usr/bin/env bash
# Runs a program of the window tests in the Wine prefix and on the virtual display that
# scripts/test-windows keeps for them, apart from every other suite's windows and consoles, which
# would take their keyboard focus. Without those (a suite run by hand), in the common ones.
# Usage: window_desktop.sh PROGRAM [ARGUMENT...]
if [ -n "${QUORPEL_WINDOW_WINEPREFIX:-}" ]; then export WINEPREFIX=$QUORPEL_WINDOW_WINEPREFIX; fi
if [ -n "${QUORPEL_WINDOW_DISPLAY:-}" ]; then export DISPLAY=$QUORPEL_WINDOW_DISPLAY; fi
exec "$@"
