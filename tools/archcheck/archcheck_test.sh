#!/usr/bin/env bash
# archcheck_test.sh: archcheck.sh on small trees of its own, outside git. A
# tree true to its map passes; an include from a lower floor to a higher one,
# a folder the map leaves out and a source folder without a floor each fail
# with their line; a test may include above its floor.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/archcheck.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0

tree() {  # a fresh tree: floor 1 `low`, floor 2 `high`, each with a header and a source
  rm -rf "$tmp/t" && mkdir -p "$tmp/t/docs" "$tmp/t/low" "$tmp/t/high"
  cat >"$tmp/t/docs/ARCHITECTURE.md" <<'DOC'
# Map
## Floors
| floor | folders | what it may call |
|---|---|---|
| 1 | `low` | nothing |
| 2 | `high` | `low/` |
## Folders
`low/`, `high/`, `docs/`
DOC
  printf '#pragma once\n' >"$tmp/t/low/a.h"
  printf '#include "low/a.h"\n' >"$tmp/t/low/a.cpp"
  printf '#pragma once\n#include "low/a.h"\n' >"$tmp/t/high/b.h"
  printf '#include "high/b.h"\n' >"$tmp/t/high/b.cpp"
}
expect() {  # expect pass|fail [text the output must hold]
  local out rc=0
  out=$(bash "$check" "$tmp/t" 2>&1) || rc=$?
  if [[ $1 == pass && $rc -ne 0 ]] || [[ $1 == fail && $rc -eq 0 ]] ||
     [[ -n ${2:-} && $out != *"$2"* ]]; then
    echo "FAILED: $3: expected $1 ${2:+($2)}, got rc=$rc:"
    echo "$out"
    fails=1
  fi
}

tree
expect pass "" "a tree true to its map"

tree
printf '#include "high/b.h"\n' >>"$tmp/t/low/a.cpp"
expect fail "upward include: low/a.cpp:2 (floor 1) includes high/b.h (floor 2)" "a planted upward include"

tree
printf '#include "high/b.h"\n' >"$tmp/t/low/a_test.cpp"
expect pass "" "a test reaching above for its fixture"

tree
mkdir -p "$tmp/t/stray" && printf '#pragma once\n' >"$tmp/t/stray/c.h"
expect fail "folder not in docs/ARCHITECTURE.md: stray/" "a folder the map leaves out"

tree
mkdir -p "$tmp/t/stray" && printf '#pragma once\n' >"$tmp/t/stray/c.h"
printf '`stray/`\n' >>"$tmp/t/docs/ARCHITECTURE.md"
expect fail "folder without a floor: stray/" "a source folder without a floor"

tree
printf '`gone/`\n' >>"$tmp/t/docs/ARCHITECTURE.md"
expect fail "named but missing: gone/" "a folder the map names and the tree lacks"

(( fails )) && exit 1
echo "archcheck: every planted fault found"
