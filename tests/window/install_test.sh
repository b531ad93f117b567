#!/bin/sh
# Installs the build into a temporary prefix and checks the tree: the window and the tool side by
# side, a launcher on the PATH that leads to the window's real folder, and the desktop entry; then
# starts the installed window through the launcher (offscreen, taking a screenshot).
# Arguments: the build folder, and 1 when the build has the tool (else a stand-in takes its place).
set -eu
build=$1
tool_built=$2
fail() { echo "install_test: $*" >&2; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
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
grep -qx 'Exec=quorpel-gui' "$desktop" || fail "the desktop entry does not start quorpel-gui"
grep -qx 'Type=Application' "$desktop" || fail "the desktop entry is not an application"
grep -qx 'Icon=quorpel' "$desktop" || fail "the desktop entry names no icon"
[ -s "$prefix/share/icons/hicolor/scalable/apps/quorpel.svg" ] || fail "the icon is not installed"

shot=$prefix/shot.png
PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=offscreen QUORPEL_SCREENSHOT="$shot" quorpel-gui ||
    fail "the installed window did not start"
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "the installed window saved no PNG"
echo "1 passed, 0 failed"
