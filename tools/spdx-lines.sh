#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source of the project names its licence on an SPDX line near its top. Lists the sources
# under SOURCE_DIR (the files git knows) that lack it and fails; with --add, gives them one: the
# first line, or the second after a "#!" line.
set -euo pipefail
add=false
if [ "${1:-}" = --add ]; then add=true; shift; fi
src=${1:?usage: spdx-lines.sh [--add] SOURCE_DIR}
tag='SPDX-License-Identifier: GPL-3.0-or-later'
missing=0
while IFS= read -r file; do
    head -n 3 "$src/$file" | grep -q "$tag" && continue
    case "$file" in
        *.cpp|*.h) line="// $tag" ;;
        *) line="# $tag" ;;
    esac
    if ! $add; then
        echo "spdx-lines: $file has no line \"$line\"" >&2
        missing=1
        continue
    fi
    if head -n 1 "$src/$file" | grep -q '^#!'; then
        sed -i "1a $line" "$src/$file"
    else
        sed -i "1i $line" "$src/$file"
    fi
done < <(git -C "$src" ls-files -- '*.cpp' '*.h' '*.cmake' '*CMakeLists.txt' '*.sh' '*.py' Makefile)
exit $missing
