#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# No function hard to follow: pmccabe's cyclomatic complexity at most 15 in the data path (meter/)
# and at most 20 anywhere else in the tree. Decoding rules belong in tables, not in chains of ifs.
set -euo pipefail
root=$1
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$root"
# pmccabe reads no nested namespace names (namespace kx::meter {); one name of its own keeps the
# braces balanced.
find app bench display fuzz link log meter tests tools -name '*.cpp' -o -name '*.h' | while read -r file; do
  mkdir -p "$work/$(dirname "$file")"
  sed -E '/^namespace [A-Za-z_:]+ \{/ s/::/__/g' "$file" > "$work/$file"
done
cd "$work"
# pmccabe stops short in a few files it cannot parse (C++20 forms); what it reads is checked.
find . -name "*.cpp" -o -name "*.h" | sort | xargs pmccabe 2>/dev/null > "$work/figures"
[ -s "$work/figures" ] || { echo "complexity: pmccabe read no function"; exit 1; }
awk -F'\t' '{ split($6, at, "(") ; limit = at[1] ~ /^\.\/meter\// ? 15 : 20 }
            $1 > limit { print "complexity " $1 " above " limit ": " $6; bad = 1 }
            END { exit bad }' "$work/figures"
