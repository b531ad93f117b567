#!/bin/sh
# The window as the build tree holds it runs a whole job: it finds the tool beside itself, splits a
# file whose folder and name hold spaces, é, 日本 and Ω, and writes nothing else, whether the file
# is picked or named on the program's command line. The screenshot maker (the window with a hook
# that presses "GO" and ends with the job) stands in for a user.
# Arguments: the built screenshot maker, ffmpeg.
set -eu
gui=$1
ffmpeg=$2
fail() { echo "job_from_build_tree_test: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/My Vidéos 日本"
mkdir "$folder"
input="$folder/clip 日本 Ω.rmvb"
"$ffmpeg" -v error -f lavfi -i testsrc=size=176x144:rate=15 -f lavfi -i sine=frequency=880 \
    -t 2 -c:v rv20 -c:a ac3 -f rm "$input" </dev/null || fail "ffmpeg could not make the input"

QT_QPA_PLATFORM=offscreen QUORPEL_SCREENSHOT="$work/shot.png" QUORPEL_SCREENSHOT_INPUT="$input" \
    "$gui" </dev/null || fail "the window program failed"

output="$folder/clip 日本 Ω_audio.rm"
[ -s "$output" ] || fail "no output: $(ls "$folder")"
[ "$(ls "$folder" | wc -l)" -eq 2 ] || fail "other files were written: $(ls "$folder")"
tool="$(dirname "$gui")/quorpel"
"$tool" +u=y "$input" -W "$work/reference.rm" >/dev/null || fail "the tool beside the window failed"
cmp -s "$output" "$work/reference.rm" || fail "the window's output differs from the tool's"

# Named to the program, relative to where it starts, the file is taken as if picked.
rm "$output"
(cd "$folder" && QT_QPA_PLATFORM=offscreen QUORPEL_SCREENSHOT="$work/shot.png" QUORPEL_SCREENSHOT_GO=1 \
    "$gui" "clip 日本 Ω.rmvb" </dev/null) || fail "the window program failed on a named file"
cmp -s "$output" "$work/reference.rm" || fail "the named file's output differs: $(ls "$folder")"
echo "1 passed, 0 failed"
