#!/bin/sh
# Builds the Debian package from the build folder and checks what it installs and depends on.
# Arguments: the build folder, and 1 when the build has the tool.
set -eu
build=$1
tool_built=$2
fail() { echo "deb_test: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$work" -maxdepth 1 -name 'quorpel_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no quorpel_*.deb"

contents=$(dpkg-deb -c "$deb")
entries="./usr/lib/quorpel/quorpel-gui ./usr/share/applications/quorpel.desktop
./usr/share/icons/hicolor/scalable/apps/quorpel.svg"
[ "$tool_built" = 1 ] && entries="$entries ./usr/lib/quorpel/quorpel"
for entry in $entries; do
    printf '%s\n' "$contents" | grep -q " $entry\$" || fail "the package lacks $entry"
done
printf '%s\n' "$contents" | grep -q " ./usr/bin/quorpel-gui -> ../lib/quorpel/quorpel-gui\$" ||
    fail "the package lacks the launcher link"
if [ "$tool_built" = 1 ]; then
    printf '%s\n' "$contents" | grep -q " ./usr/bin/quorpel -> ../lib/quorpel/quorpel\$" ||
        fail "the package lacks the tool's link on the PATH"
fi
# The manual pages, found by man once installed, and the copyright file.
pages="quorpel-gui conrun"
[ "$tool_built" = 1 ] && pages="$pages quorpel"
printf '%s\n' "$contents" | grep -q " ./usr/share/doc/quorpel/copyright\$" ||
    fail "the package lacks its copyright file"
dpkg-deb -x "$deb" "$work/root"
head -n 1 "$work/root/usr/share/doc/quorpel/copyright" | grep -q '^Format: https://www.debian.org/' ||
    fail "the copyright file is not in Debian's format"
for page in $pages; do
    printf '%s\n' "$contents" | grep -q " ./usr/share/man/man1/$page.1.gz\$" ||
        fail "the package lacks the manual page of $page"
    found=$(MANPATH="$work/root/usr/share/man" man -w "$page") || fail "man finds no page for $page"
    [ "$found" = "$work/root/usr/share/man/man1/$page.1.gz" ] || fail "man finds $found for $page"
    MANPATH="$work/root/usr/share/man" MANWIDTH=80 man "$page" 2>"$work/man.err" |
        grep -q "^NAME" || fail "man $page shows no page"
    [ ! -s "$work/man.err" ] || fail "man $page: $(cat "$work/man.err")"
done
# "Open with Quorpel" for RealMedia files, the file handed to the window.
desktop=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/quorpel.desktop)
printf '%s\n' "$desktop" | grep -qx 'Exec=quorpel-gui %f' || fail "the desktop entry takes no file"
printf '%s\n' "$desktop" | grep -q '^MimeType=.*application/vnd.rn-realmedia;' ||
    fail "the desktop entry names no RealMedia type"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "no dependency on Qt's widgets"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
echo "1 passed, 0 failed"
