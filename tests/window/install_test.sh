#!/bin/sh
# Installs the build into a temporary prefix and checks the tree: the window and the tool side by
# side, a launcher on the PATH that leads to the window's real folder, and the desktop entry; then
# starts the installed window through the launcher on a virtual display of its own and waits
# until the display shows it.
# Arguments: the build folder, and 1 when the build has the tool (else a stand-in takes its place).
set -eu
build=$1
tool_built=$2
fail() { echo "install_test: $*" >&2; exit 1; }

prefix=$(mktemp -d)
gui_pid=
xvfb_pid=
stop() {
    [ -z "$gui_pid" ] || { kill "$gui_pid" 2>/dev/null || true; wait "$gui_pid" 2>/dev/null || true; }
    [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
    rm -rf "$prefix"
}
trap stop EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

programs=$prefix/lib/quorpel
[ -x "$programs/quorpel-gui" ] || fail "no lib/quorpel/quorpel-gui"
if [ "$tool_built" = 1 ]; then
    [ -x "$programs/quorpel" ] || fail "the tool is not installed beside the window"
    "$programs/quorpel" --version | grep -q '^quorpel ' || fail "the installed tool does not run"
    PATH="$prefix/bin" quorpel --version | grep -q '^quorpel ' || fail "the tool is not on the PATH"
else
    printf '#!/bin/sh\n' >"$programs/quorpel"
    chmod +x "$programs/quorpel"
fi

launcher=$prefix/bin/quorpel-gui
[ -L "$launcher" ] || fail "bin/quorpel-gui is not a link"
real=$(readlink -f "$launcher")
[ "$real" = "$(readlink -f "$programs/quorpel-gui")" ] || fail "the launcher leads to $real"
# The window runs the tool found in its own real folder.
[ -x "$(dirname "$real")/quorpel" ] || fail "no tool beside $real"

desktop=$prefix/share/applications/quorpel.desktop
grep -qx 'Exec=quorpel-gui %f' "$desktop" || fail "the desktop entry does not start quorpel-gui on a file"
grep -qx 'MimeType=application/vnd.rn-realmedia;application/vnd.rn-realmedia-vbr;' "$desktop" ||
    fail "the desktop entry offers the window for no RealMedia file"
grep -qx 'Type=Application' "$desktop" || fail "the desktop entry is not an application"
grep -qx 'Icon=quorpel' "$desktop" || fail "the desktop entry names no icon"
[ -s "$prefix/share/icons/hicolor/scalable/apps/quorpel.svg" ] || fail "the icon is not installed"

# Xvfb picks a free display number itself and writes it to the file.
display_file=$prefix/display
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
tries=0
until [ -s "$display_file" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || fail "the virtual display did not start"
    sleep 0.1
done
export DISPLAY=":$(head -1 "$display_file")"
PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=xcb quorpel-gui </dev/null >"$prefix/gui.log" 2>&1 &
gui_pid=$!
tries=0
until xwininfo -root -tree 2>/dev/null | grep -q '"Quorpel Gui"'; do
    kill -0 "$gui_pid" 2>/dev/null || fail "the installed window ended: $(cat "$prefix/gui.log")"
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "the installed window did not show within a minute"
    sleep 0.1
done
echo "1 passed, 0 failed"
