#!/usr/bin/env bash
# The installer as a user's silent install would run it under Wine: into a folder of our choosing
# (with a space in its name), with a Start-menu entry and an entry in the list of programs, the
# user's PATH untouched unless asked; the installed tool converts a fixture exactly as the Linux
# tool does; the window is offered in "Open with" for .rm, .rmvb and .tmp, opens .rm on a double
# click but keeps another program's .rmvb, and never takes .tmp; the uninstaller then leaves
# nothing behind, on the PATH and in the file types neither.
# Usage: installer_test.sh SETUP LINUX_QUORPEL FIXTURE_FOLDER WINE
set -euo pipefail
setup=$1 linux_tool=$2 fixtures=$3 wine=$4
[ -f "$setup" ] || { echo "no installer at $setup: run scripts/package-windows first"; exit 1; }
[ -n "${WINEPREFIX:-}" ] || { echo "WINEPREFIX is not set"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
winpath() { printf 'Z:%s' "${1//\//\\}"; }
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorpel'
start_menu_entry() { find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name 'Quorpel.lnk' | head -1; }
fail() { echo "FAIL: $*"; exit 1; }

classes='HKLM\Software\Classes'
# The value's data, empty when it is not there.
reg_value() {
    { "$wine" reg query "$1" "$2" 2>/dev/null || true; } | tr -d '\r' | sed -n 's/.*REG_SZ *//p'
}
reg_has() { "$wine" reg query "$@" >/dev/null 2>&1; }
# Another program already opens .rmvb files.
"$wine" reg add "$classes\.rmvb" /ve /d Other.Player /f >/dev/null
restore_rmvb() { "$wine" reg delete "$classes\.rmvb" /f >/dev/null 2>&1 || true; }
trap 'restore_rmvb; rm -rf "$work"' EXIT

target="$work/Quorpel installed"
# /D= takes the rest of the command line as it stands, spaces and all: cmd hands it over
# unquoted, as a user typing it would.
"$wine" cmd /c "$(winpath "$setup") /S /D=$(winpath "$target")"
for f in quorpel-gui.exe quorpel.exe conrun.exe README.txt uninstall.exe; do
    [ -f "$target/$f" ] || fail "$f was not installed"
done
[ -n "$(start_menu_entry)" ] || fail "no Start-menu entry"
for ext in .rm .rmvb .tmp; do
    reg_has "$classes\\$ext\\OpenWithProgids" /v Quorpel.File ||
        fail "the window is not offered for $ext files"
done
opens=$(reg_value "$classes\Quorpel.File\shell\open\command" /ve)
[ "$opens" = "\"$(winpath "$target")\\quorpel-gui.exe\" \"%1\"" ] || fail "Open with runs: $opens"
[ "$(reg_value "$classes\.rm" /ve)" = Quorpel.File ] || fail "the window does not open .rm files"
[ "$(reg_value "$classes\.rmvb" /ve)" = Other.Player ] || fail "the .rmvb files' program was replaced"
[ "$(reg_value "$classes\.tmp" /ve)" != Quorpel.File ] || fail "the window took .tmp files"
"$wine" reg query "$key" >/dev/null 2>&1 || fail "no entry in the list of programs"
# The user's own PATH; empty while it has none.
user_path() {
    { "$wine" reg query 'HKCU\Environment' /v Path 2>/dev/null || true; } |
        tr -d '\r' | sed -n 's/.*REG_EXPAND_SZ *//p; s/.*REG_SZ *//p'
}
path_before=$(user_path)
on_path() { printf '%s' "$1" | tr ';' '\n' | grep -cxF "$(winpath "$target")" || true; }
[ "$(on_path "$path_before")" -eq 0 ] || fail "the PATH was changed unasked: $path_before"

# Asked for, the folder joins the user's PATH, once however often the installer runs.
# Each run from a copy of its own: Wine at times cannot start an installer whose last run is still
# going away ("Can't recognize").
for run in 1 2; do
    cp "$setup" "$work/setup-$run.exe"
    "$wine" cmd /c "$(winpath "$work/setup-$run.exe") /S /ADDTOPATH /D=$(winpath "$target")"
done
path_with=$(user_path)
[ "$(on_path "$path_with")" -eq 1 ] ||
    fail "the folder is not on the PATH once: $path_with"

"$linux_tool" +u=q "$fixtures/rv20_ac3.rmvb" -W "$work/linux.rmvb" >/dev/null
"$wine" "$target/quorpel.exe" +u=q "$(winpath "$fixtures/rv20_ac3.rmvb")" -W "$(winpath "$work/windows.rmvb")" >/dev/null
cmp "$work/linux.rmvb" "$work/windows.rmvb" || fail "the installed tool wrote other bytes"

start_menu_folder() { find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name Quorpel -type d; }
# The uninstaller runs a copy of itself from the temporary folder and returns at once; the copy
# removes the folder, the Start-menu entries and the registry entry one after the other.
"$wine" "$target/uninstall.exe" /S
for _ in $(seq 300); do
    [ ! -e "$target" ] && [ -z "$(start_menu_entry)" ] && [ -z "$(start_menu_folder)" ] &&
        ! "$wine" reg query "$key" >/dev/null 2>&1 && break
    sleep 0.1
done
[ ! -e "$target" ] || fail "the program folder is left: $(ls -A "$target")"
[ -z "$(start_menu_entry)" ] || fail "the Start-menu entry is left"
[ -z "$(start_menu_folder)" ] || fail "the Start-menu folder is left"
! "$wine" reg query "$key" >/dev/null 2>&1 || fail "the entry in the list of programs is left"
[ "$(user_path)" = "$path_before" ] || fail "the PATH kept the folder: $(user_path)"
for ext in .rm .rmvb .tmp; do
    ! reg_has "$classes\\$ext\\OpenWithProgids" /v Quorpel.File || fail "$ext still offers the window"
done
! reg_has "$classes\Quorpel.File" /ve || fail "the window's file type is left"
[ "$(reg_value "$classes\.rm" /ve)" != Quorpel.File ] || fail "the .rm files still open in the window"
[ "$(reg_value "$classes\.rmvb" /ve)" = Other.Player ] || fail "the .rmvb files lost their program"
echo "1 passed, 0 failed"
