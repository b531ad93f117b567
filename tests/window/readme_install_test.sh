#!/bin/sh
# The README's Linux install steps run one after the other without a person: the build step opens
# no window that must be closed before cpack, and cpack reads the folder the build step writes.
# Argument: the source folder.
set -eu
source_dir=$1
fail() { echo "readme_install_test: $*" >&2; exit 1; }

bullet=$(sed -n '/^## Install/,/^## /p' "$source_dir/README.md" | sed -n '/^- \*\*Linux/,/^- \*\*/p')
[ -n "$bullet" ] || fail "README.md has no Linux install step"
commands=$(printf '%s\n' "$bullet" | tr '\n' ' ' | grep -oE '`[^`]+`' | tr -d '`')
build_step=$(printf '%s\n' "$commands" | head -n 1)
case "$build_step" in
scripts/*) ;;
*) fail "the first install step is not one of scripts/: '$build_step'" ;;
esac
script="$source_dir/$build_step"
[ -x "$script" ] || fail "$build_step is not an executable script"
# Neither the step nor a script it calls starts a program of the build.
for file in "$script" $(sed -n 's|^\(scripts/[a-z-]*\).*|\1|p' "$script"); do
    case "$file" in /*) ;; *) file="$source_dir/$file" ;; esac
    if grep -v '^ *#' "$file" | grep -qE '(^|[ ;&|])(exec +)?"?build/[^ ]*/bin/'; then
        fail "$file starts a program of the build"
    fi
done
preset=$(sed -n 's/.*cmake --build --preset \([a-z]*\).*/\1/p' "$script" | head -n 1)
[ -n "$preset" ] || fail "$build_step builds no preset"
cpack_step=$(printf '%s\n' "$commands" | grep '^cpack ') || fail "no cpack step"
printf '%s\n' "$cpack_step" | grep -q -- "--config build/$preset/CPackConfig.cmake" ||
    fail "cpack reads another folder than build/$preset: $cpack_step"
grep -q '"binaryDir": "${sourceDir}/build/${presetName}"' "$source_dir/CMakePresets.json" ||
    fail "the presets no longer build into build/PRESET"
echo "1 passed, 0 failed"
